#pragma once
// BaseCore: the services facade, one per process. Constructed for the running player, it picks the native
// backend, starts the main-thread object, becomes active and opens the misc storage "msk". initCore then
// runs the start-up chain of native requests (hardware, platform variant, game-services availability,
// cloud availability and the load of every registered storage, connected display), loads the archive of
// the game's first scene, starts the game-services sign-in or the cloud storages' first load, and calls
// the game's done callback exactly once, when the cloud storages have delivered their first data and the
// scene archive has finished.
//
// It also holds the storages registry, the sign-in state with leaderboards and achievements, alerts, the
// rate prompt, the Facebook facade and the app's active state. Main thread only. The game core derives
// from it and overrides some of its virtual operations.

#include "engine/RuntimeInfo.h"
#include "services/FBRequestHandler.h"
#include "services/InitialSceneLoader.h"
#include "services/MarketInfo.h"
#include "services/assets/SceneArchiveLoader.h"
#include "services/bridge/BaseComp.h"
#include "services/bridge/GameLibTypes.h"
#include "services/bridge/MiscTypes.h"
#include "services/bridge/NComm.h"
#include "services/storage/BaseStorageProvider.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

class Ads;
class AssetBundleManager;
class CloudStorage2;
class GameLib;
class Misc;
class Social;
class Storage2;
class Store;

class BaseCore {
public:
    static constexpr std::string_view MISC_STORAGE_NAME = "msk";
    static constexpr std::string_view PREF_INITIAL_GAMES_LOGIN = "__intglog";
    static constexpr std::string_view PREF_RATED_V = "__rtd_v";
    static constexpr std::string_view PREF_RATED_T = "__rtd_t";
    static constexpr int RATE_MIN_TIME_DAYS = 21;

    // MarketInfo::marketType values. MARKET_NONE is the page of a platform without a store.
    static constexpr std::int32_t MARKET_NONE = 0;
    static constexpr std::int32_t MARKET_APPLE = 1;
    static constexpr std::int32_t MARKET_GOOGLE_PLAY = 2;
    static constexpr std::int32_t MARKET_AMAZON = 3;
    static constexpr std::int32_t MARKET_WINDOWS = 5;
    static constexpr std::int32_t MARKET_FACEBOOK = 6;
    static constexpr std::int32_t MARKET_SAMSUNG = 7;
    static constexpr std::int32_t MARKET_TIZEN = 9;

    enum class LoginStatus : std::int32_t { Signed = 0, NotSigned = 1, Error = 2 };
    enum class GameService : std::int32_t {
        None = 0,
        Play = 1,
        GameCenter = 2,
        GameCircle = 3,
        XBox = 4,
        Facebook = 5,
        Samsung = 6
    };

    using Text = std::optional<std::string>;
    using DoneCB = std::function<void()>;
    using BoolCB = std::function<void(bool value)>;
    using SceneLoaderCB = std::function<std::optional<InitialSceneLoader>()>;
    // (percent, no error) while the archive loads; (-1, error) when it failed.
    using SceneProgressCB = std::function<void(int percent, const Text& error)>;
    using GenericAlertCB = std::function<void(const std::string& title, const std::string& message,
                                              const std::optional<std::string>& image)>;
    using ShowScoresCB = std::function<void(const std::string& leaderboardId)>;
    using ShowAchievementsCB = std::function<void()>;
    using ScoresResultCB = std::function<void(bool ok, bool hasMore, const std::optional<Score>& localScore,
                                              const std::optional<std::vector<Score>>& scores)>;
    using AchievementsListCB = std::function<void(const std::optional<UserInfo>& user,
                                                  const std::optional<std::vector<Achievement>>& list)>;
    using AchievementImageCB = std::function<void(const std::string& id, std::optional<std::string> bytes)>;
    using AchievementCB = std::function<void(const Achievement& achievement)>;
    using FBLoginCB = std::function<void(const FBLoginData& login)>;
    using FBInviteCB = std::function<void(bool ok, const Text& error)>;
    using SceneArchiveLoaderFactory = std::function<std::unique_ptr<SceneArchiveLoader>(BaseCore& core)>;
    using FBRequestManagerFactory =
        std::function<std::unique_ptr<FBRequestHandler>(BaseCore& core, Misc& misc)>;

    // A facade that is not started: no backend, no main-thread object, no storages, inactive. For code
    // that only needs a facade to hand to its collaborators (and its tests).
    BaseCore();
    // The facade of the player runtime describes; see the constructor's steps in BaseCore.cpp.
    explicit BaseCore(const engine::RuntimeInfo& runtime);
    virtual ~BaseCore();
    BaseCore(const BaseCore&) = delete;
    BaseCore& operator=(const BaseCore&) = delete;

    // The backend kind of a player: macOS -> OSX; Windows desktop, browser and Samsung TV -> ThirdParty;
    // iPhone and Apple TV -> iOS; Android -> Android; the Windows Store players -> WSA; Tizen -> Tizen;
    // everything else (editors, Linux) -> Other.
    static NComm::Platform platformOf(engine::RuntimePlatform runtime);

    // --- Start-up ---------------------------------------------------------------------------------------
    // Starts the chain; a second call throws "initCore already called".
    virtual void initCore(DoneCB done);
    // Keeps the loader and progress callbacks (not on platform Other, where no scene archive is loaded)
    // and calls initCore(done).
    virtual void initCore(DoneCB done, SceneLoaderCB loaderCallback, SceneProgressCB progressCallback);
    // Starts, or after a failure starts again, the load of the first scene's archive. Throws "Initial Scene
    // loading is already in progress" while one runs and "No scene bundle requests in initCore callback"
    // without a request.
    void startInitialSceneLoad();
    // The device queries of the chain are done.
    [[nodiscard]] bool isCoreInitialized() const { return coreInited; }

    // --- Platform identity (valid once the chain step that sets it has replied) -------------------------
    [[nodiscard]] NComm::Platform getPlatform() const { return platform; }
    [[nodiscard]] std::int32_t getStoreVariant() const { return storeVariant; }
    [[nodiscard]] std::int32_t getGamesVariant() const { return gamesVariant; }
    [[nodiscard]] const std::optional<ConnectedDisplayInfo>& getConnectedDisplayInfo() const {
        return connectedDisplayInfo;
    }
    [[nodiscard]] const std::optional<PlatformCapabilities>& getPlatformCapabilities() const { return pCap; }
    // Platform Other only: the build target whose development archives are read. The desktop program sets
    // it (a development setting) before initCore; nothing else does.
    [[nodiscard]] const std::optional<std::string>& getEditorTargetPlatform() const {
        return editorTargetPlatform;
    }
    void setEditorTargetPlatform(std::optional<std::string> target) {
        editorTargetPlatform = std::move(target);
    }
    // False before the hardware step.
    [[nodiscard]] bool isPlatformTV() const { return pCap && pCap->isTV; }
    [[nodiscard]] bool isPlatformWatch() const { return pCap && pCap->isWatch; }
    [[nodiscard]] bool isPlatformConsole() const;
    // True when the engine runs as a browser player on ThirdParty (never on the desktop build).
    [[nodiscard]] bool isPlatformWeb() const { return platform == NComm::Platform::ThirdParty && webPlayer; }
    [[nodiscard]] bool isPlatformStandalone() const;
    [[nodiscard]] bool isPlatformFacebook() const;
    [[nodiscard]] bool isVariantAmazon(std::int32_t variant) const;

    // --- Components of the bridge (created on first request); std::logic_error before the bridge exists --
    GameLib& getGameLib();
    Store& getStore();
    Social& getSocial();
    Misc& getMisc();
    Ads& getAds();

    // The component the game supplies for NComm::COMP_CUST; the game supplies none.
    virtual std::unique_ptr<BaseComp> getCustomComponent(std::int32_t comp, NComm& bridge);

    // --- Scene archive ----------------------------------------------------------------------------------
    // The loader of the first scene's archive, made on first use; the first use once the game's request
    // exists copies its variant, language and country to the loader's defaults.
    SceneArchiveLoader& getSceneArchiveLoader();
    // Installs a loader instead of the default one (before it is first used).
    void setSceneArchiveLoader(std::unique_ptr<SceneArchiveLoader> loader);
    // The asset-archive manager of the default loader (made on first use, like the loader). Throws
    // std::logic_error when a loader of another kind was installed.
    AssetBundleManager& getAssetBundleManager();
    // How the default loader is made; the default factory makes an AssetBundleSceneLoader.
    static void setSceneArchiveLoaderFactory(SceneArchiveLoaderFactory factory);

    // --- Storages registry ------------------------------------------------------------------------------
    // A local storage; a name already registered throws "Storage already exists: " + name.
    Storage2& initStorage(const std::string& name, const std::optional<std::string>& passPhrase,
                          bool isLegacyRW);
    // A cloud storage (a transaction-log storage with useTransactionsLog), registered in both registries
    // and replacing a local storage of the same name; a cloud name already registered throws "Cloud
    // Storage already exists: " + name. Register storages before initCore, so that the chain loads them.
    CloudStorage2& initCloudStorage(const std::string& name, const std::optional<std::string>& passPhrase,
                                    bool useTransactionsLog,
                                    std::vector<std::shared_ptr<BaseStorageProvider>> providers,
                                    bool isLegacyRW);
    // std::out_of_range "Unknown storage: " + name.
    Storage2& getStorage(std::string_view name) const;
    Storage2& getMiscStorage() const { return getStorage(MISC_STORAGE_NAME); }

    // --- Activity and back action -----------------------------------------------------------------------
    // Foreground (true) or background (false); acts only on a change: onResume or onPause, then the bridge.
    void setActiveState(bool active);
    [[nodiscard]] bool isActive() const { return isLv; }
    [[nodiscard]] bool isBackActionEnabled() const { return backActionEnabled; }
    void setBackActionEnabled(bool enabled) { backActionEnabled = enabled; }
    // The platform's own screens begin (true) and end (false).
    void setActivityCallback(BoolCB cb);

    // --- Alerts -----------------------------------------------------------------------------------------
    void setGenericAlertCB(GenericAlertCB cb) { genericAlertCB = std::move(cb); }
    // With the game's presenter: the presenter gets (title, message, no image); the buttons are not used and
    // cb is never called. Without one: the native alert.
    void showAlert(const std::string& title, const std::string& message, const Text& okButton,
                   const Text& cancelButton, BoolCB cb);

    // --- Rate and store page ----------------------------------------------------------------------------
    void isRateAvailable(BoolCB cb);
    void rate(const MarketInfo& marketInfo);
    // The app's page in this platform's store. A platform without a store (Other, ThirdParty outside
    // Facebook) gets a MARKET_NONE page named by the protocol, which the platform's components ignore.
    [[nodiscard]] MarketInfo getMarketInfo(const std::string& protocol, const std::string& iOSId,
                                           const std::string& OSXId, const std::string& androidId,
                                           const std::string& fbId, const std::string& fbNamespace,
                                           const std::string& tizenId, const std::string& uwpMarketId) const;
    [[nodiscard]] virtual bool platformHasShareCapability() const;

    // --- Facebook ---------------------------------------------------------------------------------------
    // Throws "Core not initialized" before the chain's device queries are done.
    [[nodiscard]] bool isFBBackendAvailable() const;
    [[nodiscard]] bool isFBRequestsAvailable() const;
    bool isFBLoggedIn(bool checkFriendsPerm, bool checkPublishPerm);
    std::optional<UserInfo> getFBUserProfile();
    void fbLogin(bool needsFriendsPerm, bool needsPublishPerm);
    virtual void fbInvite(const std::string& title, const std::string& message, FBInviteCB callback);
    void fbShare(const std::string& url, BoolCB callback);
    void fbShare(const Achievement& achievement, BoolCB callback);
    // Registers the native Facebook listeners once; with suppressReqCallbacks (and an ask-login callback)
    // ask-login and request callbacks start suppressed.
    void setFBLoginCB(FBLoginCB loginCallback, DoneCB askLoginCallback, bool suppressReqCallbacks);
    // While suppressed, ask-login, request data and completed requests are parked; releasing delivers them
    // in that order.
    void suppressFBAskLoginAndRequestData(bool suppress);
    [[nodiscard]] bool isFBAskLoginAndRequestDataSuppressed() const { return fbAskReqCallbackSuppressed; }
    // The friend-request manager, made on first use: by the factory when one is set (tests), else an
    // FBRequestManager with this facade and the Misc component (FBRequestManager::of gives it typed).
    FBRequestHandler& getFBRequestManager();
    static void setFBRequestManagerFactory(FBRequestManagerFactory factory);

    // --- Web requests (storage providers, friend requests) ----------------------------------------------
    void wwwRequest(const std::string& url, std::optional<std::string> postData,
                    std::optional<engine::HttpHeaders> headers, NComm::WWWResult onResult);
    void wwwRequest(const std::string& url, engine::HttpForm form, NComm::WWWResult onResult);

    // --- Game services ----------------------------------------------------------------------------------
    // Asks for sign-in during start-up with the photo size (forced to none on iOS and OSX).
    void setShouldInitGameServices(std::int32_t photoSize);
    [[nodiscard]] virtual bool hasGameServices() const;
    void initGameServices(std::int32_t photoSize);
    void gamesServicesLogin();
    void gamesServicesLogout();
    // Signs in or out; callback runs at the next sign-in status. Ignored while a toggle is pending.
    void gamesServicesToggleLogin(DoneCB callback);
    [[nodiscard]] bool isLoggedInGameServices() const { return lastLoginStatus == LoginStatus::Signed; }
    [[nodiscard]] LoginStatus getLoginStatus() const { return lastLoginStatus; }
    [[nodiscard]] bool canTryLoginOnLoginError() const;
    void gamesServicesSetPresence(bool activeInTitle, const std::string& presenceId,
                                  const std::vector<std::string>& tokens);
    std::optional<UserInfo> getGameServicesUserProfile();
    void setGamesServicesLoginStatusCB(BoolCB callback) { gamesServicesLoginStatusCB = std::move(callback); }

    void showScores(const std::string& leaderboardId);
    virtual void showAchievements(BoolCB callback);
    void setShowScoresAchievementsCallback(ShowScoresCB showScores, ShowAchievementsCB showAchievements);
    void getScores(const std::string& leaderboardId, bool friends, std::int32_t skip, std::int32_t limit,
                   ScoresResultCB callback);
    void getAchievements(AchievementsListCB listCallback, AchievementImageCB imageCallback);
    void cancelGetAchievementsImages();
    // The cache of the signed-in user's achievements by id, or none before it is loaded.
    [[nodiscard]] const std::optional<std::map<std::string, Achievement>>& getAchievements() const {
        return achievements;
    }
    void submitScore(const std::string& leaderboardId, std::int32_t score);
    bool reportAchievement(const std::string& achievementId, const Text& fbAchievementId,
                           std::int32_t progress, bool useLegacyAPI, BoolCB callback);
    void setReportAchievementCB(AchievementCB callback) { reportAchievementCB = std::move(callback); }
    virtual void onReportAchievement(Achievement achievement);
    [[nodiscard]] virtual std::string getWSAAchievementsEventPrefix() const;

    // Settings-screen queries.
    [[nodiscard]] bool showScoresFriendsButton() const { return platform == NComm::Platform::WSA; }
    [[nodiscard]] bool gamesServicesSingleLeaderboardsAndAchievementsButton() const;
    [[nodiscard]] bool mustShowGamesServicesLoginLogoutButtons() const;
    [[nodiscard]] GameService getGamesServiceType() const;

protected:
    virtual void onResume();
    virtual void onPause() {}
    virtual void onCloudStorageDataUpdated(CloudStorage2& storage, bool userChanged);
    virtual void onCloudStorageHasConflict(CloudStorage2& storage, engine::Map newData);
    // Portrait, no automatic rotation to landscape, no sleep (a watch during start-up).
    virtual void onSetWatchOrientation();
    virtual void onGSUserForcedSignIn(const UserInfo& user);
    virtual void onGSUserForcedSignOut(const UserInfo& user);
    virtual void onGSShowError();
    virtual void onGSLoginStatus(LoginStatus status, bool willLoadAchievementsLater);
    virtual void callGamesServicesLoginStatusCB(LoginStatus status);

    // Every cloud storage is bound to user.
    void setCloudStorageUserInfo(const std::optional<UserInfo>& user);
    // Marks the first automatic sign-in as used; true when it had not been.
    bool checkInitialGamesServicesLogin();

    NComm::Platform platform = NComm::Platform::Other;
    // The engine's browser-player flag.
    bool webPlayer = false;
    std::optional<std::string> editorTargetPlatform;

private:
    // Chain steps, each sent from the previous reply.
    void requestPlatformHardware(DoneCB done);
    void requestPlatformVariant(DoneCB done);
    void requestGameServicesAvailable(DoneCB done);
    void requestCloudStorageAvailable(DoneCB done);
    void requestConnectedDisplay(DoneCB done);
    void onCoreInited(DoneCB done);
    void startCloudStorageInitialLoad(DoneCB done, const std::optional<UserInfo>& user);
    void onInitialCloudStorageDataLoad();
    // The storage half of the finally-inited rule is met.
    void meetStorageHalf(DoneCB callback);
    // The scene half: the archive finished.
    void callCoreInitAfterInitialSceneLoad();
    void onCoreFinallyInited(const DoneCB& done);
    // Runs the own work of a start-up step. The steps run inside native replies, whose errors the bridge
    // only logs, so an error here would leave the chain waiting for ever: it is logged instead, and false
    // tells the step to go on without what the work would have given.
    static bool guardStartUp(std::string_view step, const std::function<void()>& work);

    void onLoginStatusEvent(std::int32_t status, bool forced, const std::optional<UserInfo>& previousUser,
                            bool userInitiated);
    void initGamesLogin2(bool check);
    [[nodiscard]] bool hasPendingDisplay() const { return showLeaderboardId || tryShowAchievementsCB; }
    void showGameServicesAlert(const std::string& title, const std::string& message);

    void rateByElapsedTime(const BoolCB& cb);
    void runFBRequestData(const std::vector<FBRequestData>& list);
    void onFBRequestsCompleted(const std::string& text);

    Storage2& registerStorage(std::unique_ptr<Storage2> storage);
    template <typename Fn>
    auto whileAlive(Fn fn) const;

    NComm* nComm = nullptr;
    bool inCoreInit = false;
    LoginStatus lastLoginStatus = LoginStatus::NotSigned;
    std::optional<std::string> showLeaderboardId;
    BoolCB tryShowAchievementsCB;
    std::optional<PlatformCapabilities> pCap;
    bool isConsole = false;
    std::int32_t storeVariant = 0;
    std::int32_t gamesVariant = 0;
    // Games variant AMAZON on Android: the signed-in user's data lives only in the saved games.
    bool hasCloudOnlyUserData = false;
    bool hGameServices = false;
    std::optional<std::map<std::string, Achievement>> achievements;
    std::optional<std::string> achievementsUserId;
    ShowScoresCB showScoresCB;
    ShowAchievementsCB showAchievementsCB;
    bool doInitGameServices = false;
    std::int32_t gameServicesPhotoSize = 0;
    DoneCB coreInitCallback;
    bool coreInitCallbackCalled = false;
    int checkInitialStorageLoadNum = 0;
    BoolCB gamesServicesLoginStatusCB;
    bool isLv = false;
    bool doInitialGamesServicesLogin = true;
    DoneCB toggleLoginCB;
    GenericAlertCB genericAlertCB;
    bool backActionEnabled = true;
    // Every storage made here stays alive with the facade, also one that a cloud storage of the same name
    // replaced in the registry, so that references handed out never dangle.
    std::vector<std::unique_ptr<Storage2>> ownedStorages;
    std::map<std::string, Storage2*, std::less<>> encStorage;
    std::map<std::string, CloudStorage2*, std::less<>> cloudEncStorage;
    bool coreInited = false;
    AchievementCB reportAchievementCB;
    SceneLoaderCB initialSceneLoaderCB;
    SceneProgressCB initialSceneLoaderProgress;
    bool iSceneDefaultsSet = false;
    std::optional<InitialSceneLoader> iSceneLoader;
    bool iSceneDone = false;
    DoneCB iSceneCoreCB;
    bool initialSceneIsLoading = false;
    std::unique_ptr<SceneArchiveLoader> assetBundleManager;
    FBLoginCB fbLoginCB;
    bool fbLoginCBAdded = false;
    bool fbAskReqCallbackSuppressed = false;
    DoneCB onFBAskLoginCB;
    std::optional<std::vector<FBRequestData>> fbReqData;
    bool hasFBAskLogin = false;
    std::optional<std::string> fbReqCompletedData;
    bool rateAvailable = false;
    bool rateNative = false;
    std::optional<std::string> rateVersion;
    std::unique_ptr<FBRequestHandler> fbReqManager;
    BoolCB fbInternalLoginCB;
    std::optional<ConnectedDisplayInfo> connectedDisplayInfo;
    // The main-thread object was bound to this facade by the constructor.
    bool boundThreadBehaviour = false;

    // Listeners and replies handed to the bridge's components, which outlive the facade in tests, hold
    // this weakly and do nothing once the facade is gone.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace services
