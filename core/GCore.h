#pragma once
// GCore: the game core, one per process (GCore::get), on top of the services facade. It keeps the player's
// progress in the cloud storage "qo" with a transaction log (ProgressStorage): the keys below, the lives as
// log item 0 and the orb total also as log item 1, so that what two devices earned apart adds up when their
// saves meet. It builds the content managers (ships, artefacts, challenges), merges a conflicting save key by
// key (resolveTransactionsLogConflict), and applies the lives rules with the one-hour refill.
//
// Every setter that changes saved progress commits at once (unless told not to); nothing is written at
// pause or exit. Main thread only. Time is the engine's WallClock throughout.
//
// The run controller brackets every run with a start and an end: the core takes a life (arcade, challenge),
// banks a campaign run's orbs at pauses and zone changes and at the end, books the run's figures and
// achievements, and hands the game-over screen a result; after a campaign run that result is one
// end-of-run offer, picked by a fixed first-match chain. Around the progress it offers the screens the
// game's services: pages and presence, leaderboards, the sound setting, sharing, the Facebook login with
// its one-time reward, invites and friend requests, and the loader of the level pieces.

#include "core/AchievementsManager.h"
#include "core/ArtifactsManager.h"
#include "core/ChallengeManager.h"
#include "core/GameEndedResult.h"
#include "core/ProgressClock.h"
#include "core/QualityData.h"
#include "core/ResourceLoader.h"
#include "core/Ship.h"
#include "core/ShipsDataContainer.h"
#include "core/ShipsManager.h"
#include "services/BaseCore.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {
class CloudLogStorage2;
}

namespace core {

class GCore : public services::BaseCore {
public:
    // The page the player is on, set by the screens.
    enum class Pages : std::int32_t {
        Main = 0,
        Hangar = 1,
        Settings = 3,
        GameOver = 4,
        Achievements = 5,
        Leaderboard = 6,
        Gameplay = 7,
        Pause = 8,
        Artifacts = 9,
        Arcade = 10,
        Challenges = 11
    };

    // ProgressKeys.
    static constexpr const char* STORAGE_NAME = "qo";
    static constexpr const char* KEY_ORBS = "or";
    static constexpr const char* KEY_ZONE = "z";
    static constexpr const char* KEY_ARCADE_SCORE = "arc";
    static constexpr const char* KEY_RUNS_ENDED = "dth";
    static constexpr const char* KEY_SECONDS_PLAYED = "pti";
    static constexpr const char* KEY_SEGMENTS_PASSED = "sky";
    static constexpr const char* KEY_SHARE_ZONE_PREFIX = "sz_";
    static constexpr const char* KEY_CURRENT_SHIP = "cs";
    static constexpr const char* KEY_SOUND = "snd";
    static constexpr const char* KEY_LIVES_TIME = "ltm";
    static constexpr const char* KEY_NOTIFICATION = "notf";
    static constexpr const char* KEY_TUTORIAL = "t";
    static constexpr const char* KEY_INTRO = "in";
    static constexpr const char* KEY_ARTIFACTS_SEEN = "ris";
    static constexpr const char* KEY_ARCADE_SEEN = "ais";
    static constexpr const char* KEY_2X = "2x";
    static constexpr const char* KEY_ADS = "ads";
    static constexpr const char* KEY_SPECIAL_COUNT = "scc";
    static constexpr const char* KEY_UNLOCKED_CHALLENGES = "ucs";
    static constexpr const char* KEY_FRIEND_REQUESTS = "rst";
    // The build setting holding the progress storage's pass phrase.
    static constexpr const char* PASS_SETTING = "storage.progressPass";

    // Transaction-log items.
    static constexpr std::int32_t LIVES_ITEM = 0;
    static constexpr std::int32_t ORBS_ITEM = 1;

    // Lives.
    static constexpr std::int32_t FULL_LIVES = 5;
    static constexpr std::int32_t LIVES_REFILL_SECONDS = 3600;
    static constexpr std::int32_t LIVES_REFILL_EARLY_SECONDS = 2;
    static constexpr std::int32_t LIVES_NOTIFICATION_SECONDS = 3630;
    static constexpr std::int32_t AD_LIVES = 10;
    static constexpr const char* NOTIFICATION_TITLE = "Quorvel";

    // Below this orb total the arcade counts as seen (it is not unlocked yet).
    static constexpr std::int32_t ARCADE_SEEN_ORBS = 3000;
    // The artefact section opens when the special-section count is above this.
    static constexpr std::int64_t ARTIFACTS_SPECIAL_COUNT = 2;

    using ShipCB = std::function<void(const Ship& ship)>;
    using Duration = ProgressClock::Duration;

    // The game core, made on the first call for the player this program is.
    static GCore& get();
    // Ends the game core (tests; a process keeps its core to the end).
    static void destroyInstance();
    // Whether the game core has been made (and not ended): for what runs while a scene is taken down.
    [[nodiscard]] static bool exists();

    explicit GCore(const engine::RuntimeInfo& runtime);
    ~GCore() override;

    // --- Storage and start-up ----------------------------------------------------------------------------
    [[nodiscard]] services::CloudLogStorage2& getTransactionsLog() const;
    using BaseCore::initCore;
    // The start-up chain, then the rewarded-ads answer (and a preload), the package version request, the
    // game's initCB, the notification permission request.
    void initCore(DoneCB initCB) override;
    [[nodiscard]] const std::optional<std::string>& getBuildVersion() const { return buildVersion; }
    [[nodiscard]] bool areRewardAdsAvailable() const { return rewardAdsAvailable; }

    // --- Progress accessors ------------------------------------------------------------------------------
    std::int32_t getOrbs();
    // Adds to the orb total (saturating), submits the total to the main leaderboard; commits when asked.
    void addOrbs(std::int32_t orbs, bool commit);
    std::int32_t getCurrentZone();
    // Only raises: banks the run's orbs not yet added, then "z" = zone, commit.
    void setCurrentZone(std::int32_t zone, std::int32_t orbsCollected);
    // "cs" checked against the catalogue; the default ship when none is available.
    std::string getCurrentShip();
    void setCurrentShip(const std::string& ship);
    bool hasCompletedTutorial();
    void setHasCompletedTutorial();
    bool hasWatchedIntro();
    void setHasWatchedIntro();
    [[nodiscard]] bool mustClearIntroAssetBundle() const { return clearIntroAssetBundle; }
    std::int32_t getArcadeScore();
    bool setArcadeScore(std::int32_t newScore, bool commit);
    bool arcadeSeen();
    bool getSoundState();
    // "scc", 0 when absent.
    std::int64_t getSpecialCount();
    engine::Map getUnlockedChallenges();
    bool isChallengeUnlocked(const std::string& id);
    void challengeUnlocked(const std::string& id, bool commit);
    void onChallengeUnlocked(const std::optional<std::string>& newChallengeId);
    bool hasNewChallenge();
    [[nodiscard]] bool startWith2xMultiplier() const { return true; }
    [[nodiscard]] bool hasAds() const { return false; }

    // --- Runs --------------------------------------------------------------------------------------------
    using GameEndedCB = std::function<void(const GameEndedResult& result)>;
    using ArcadeEndedCB = std::function<void(const ArcadeEndedResult& result)>;
    using ChallengeEndedCB = std::function<void(const ChallengeEndedResult& result)>;
    // Starting while a run is on throws std::logic_error "Game has already started! WTF?"; ending while none
    // is throws "Game has not been started! WTF?". Nothing changes in either case.
    // A campaign run: remembers the starting zone, holds back Facebook prompts.
    void onGameStarted();
    // An arcade run: takes a life (committed), holds back Facebook prompts.
    void onGameStartedArcade();
    // A challenge run of challengeId: takes a life (committed), holds back Facebook prompts.
    void onGameStartedChallenge(const std::string& challengeId);
    // Banks the campaign run's orbs collected since the last banking (committed); nothing outside a
    // campaign run.
    void onGamePaused(std::int32_t orbsCollected);
    // The end of a campaign run: books the run (orbs with the multiplier applied, play time in seconds,
    // the multiplier level reached, segments completed), then hands endGameCB the end-of-run offer, now or
    // once the rating answer has come. arcadeUnlocked: this run unlocked the arcade mode; newChallengeId:
    // a challenge this run unlocked.
    void onGameEnded(std::int32_t orbsCollected, GameEndedCB endGameCB, float playTime,
                     std::int32_t multiplier, std::int32_t segmentsPassed, bool arcadeUnlocked,
                     const std::optional<std::string>& newChallengeId);
    // A campaign run left for the mini-game: books the run, no offer; Facebook prompts stay held back.
    void onGameEnded(std::int32_t orbsCollected, float playTime, std::int32_t multiplier,
                     std::int32_t segmentsPassed);
    // The best arcade score (committed when beaten), the arcade leaderboard, then cb.
    void onGameEndedArcade(std::int32_t arcadeScore, ArcadeEndedCB endedArcadeCB);
    // A completed challenge is recorded (a timed reward when livesReward is 0) and gives back the run's
    // life plus livesReward; then cb.
    void onGameEndedChallenge(bool challengeCompleted, std::int32_t livesReward,
                              ChallengeEndedCB endedChallengeCB);
    [[nodiscard]] bool isGameStarted() const { return hasGameStarted; }
    [[nodiscard]] bool isArcadeRun() const { return hasGameStarted && isInArcadeMode; }
    [[nodiscard]] bool isChallengeRun() const { return hasGameStarted && inChallengeMode; }
    // The special-section count "scc": 2 means the hidden mini-game's pick-up is to be placed; above 2 the
    // mini-game was entered.
    [[nodiscard]] bool mustEnterSpecial() { return getSpecialCount() == 2; }
    [[nodiscard]] bool hasEnteredSpecial() { return getSpecialCount() > 2; }
    // The mini-game starts: count + 1 (committed), then the eye achievement.
    void enteredSpecial();
    // The share offers made in the saved zone ("sz_" + zone); always 0 above zone 4.
    std::int32_t getSharingZoneCount();
    // The Facebook share page of a score (the orb total, the saved zone, the current ship, the Facebook
    // user); needs a logged-in Facebook user.
    std::string getScoreShareUrl(std::int32_t score);
    // The end-of-run counters (memory only, 0 with every process).
    [[nodiscard]] std::int32_t getGamesWithoutRewardAds() const { return gamesWithoutRewardAds; }

    // --- Achievements ------------------------------------------------------------------------------------
    AchievementsManager& getAchievementsManager() { return *achievementsManager; }
    // Reports to the game service (and Facebook with an fbId), ignoring the outcome.
    void reportAchievement(const std::string& id, const Text& fbId, std::int32_t progress);
    // The level: 15 segments in a row without a scratch.
    void report15SegmentsNoScratch() { achievementsManager->report15SegmentsNoScratch(); }

    // --- Leaderboards ------------------------------------------------------------------------------------
    // std::logic_error "Core not initialized" before start-up completed.
    void showMainLeaderboard();
    void showArcadeLeaderboard();
    void showMiniGameLeaderboard();
    void submitMiniGameScore(std::int32_t score);
    // The board identifiers of this platform (view makes no difference). "Platform not implemented: " +
    // platform on ThirdParty outside the Facebook store.
    std::string getMainLeaderboardId(bool view = false) const;
    // The identifier of board ("main", "arcade", "minigame") on a platform with that store variant.
    static std::string leaderboardIdOf(services::NComm::Platform platform, std::int32_t storeVariant,
                                       const char* board);
    std::string getArcadeLeaderboardId(bool view = false) const;
    std::string getMiniGameLeaderboardId(bool view = false) const;

    // --- Pages and presence --------------------------------------------------------------------------------
    // The page the player is on (set by the screen that gains focus); its side effect, then the presence
    // when signed in to the game service. std::invalid_argument "Unknown page: " + value for another value.
    void setPage(Pages page);
    void setPage(Pages page, std::string info);
    [[nodiscard]] const std::string& getCurrentPageInfo() const { return currentPageInfo; }
    // The presence identifier of a page ("main", "hangar", ...); "Unknown page: " for another value.
    static const char* presenceOf(Pages page);

    // --- Sound ---------------------------------------------------------------------------------------------
    // Flips "snd" (a timed value), commits, tells the sound callback. "Core not initialized" before
    // start-up completed.
    void toggleSound();
    // The callback hears the sound state now, after cloud data changed, and around rewarded ads.
    void setSoundCallback(BoolCB cb);

    // --- Share, store page, vibration ---------------------------------------------------------------------
    // The native share sheet with the game's text and store page. "Core not initialized" before start-up.
    void share();
    // The anchor rectangle of the share sheet on a platform with a screen of that size: x, y in portrait,
    // x, y in landscape, width, height.
    static std::array<std::int32_t, 6> shareAnchor(services::NComm::Platform platform, std::int32_t width,
                                                   std::int32_t height);
    // The shorter screen side divided by the longer.
    [[nodiscard]] static float getScreenRatio();
    // The app's store page (protocol "quorvel" and the build's store ids).
    [[nodiscard]] services::MarketInfo getMarketInfo() const;
    void vibrateLight();
    // False on Other with the Facebook games variant.
    [[nodiscard]] bool hasGameServices() const override;

    // --- Facebook ------------------------------------------------------------------------------------------
    using FBAskReqCB = std::function<void(const services::FBRequestData& request, std::int32_t prize)>;
    using PrizeCB = std::function<void(std::int32_t prize)>;
    using ResultCB = std::function<void(bool ok, const Text& error)>;
    // The game's Facebook callbacks; binds the friend-request manager once.
    void setFBCallbacks(DoneCB fbAskLogin, FBAskReqCB fbAskReq, ShipCB fbShipUnlocked, PrizeCB onFBPrice);
    // The player accepted the login prompt.
    void onFBLoginAsked() { fbLogin(true, false); }
    [[nodiscard]] bool settingsHasFBLogin() const { return isFBBackendAvailable(); }
    bool settingsIsFBLoggedIn() { return isFBLoggedIn(false, false); }
    // The login of the settings screen, with the one-time reward; cb(logged in, no error).
    void settingsFBLogin(ResultCB cb);
    // The Facebook login reward of the saved zone.
    std::int32_t getFBRewardOrbs();
    // "fbo" of the misc storage: the login reward was given on this device.
    bool fbLoginOrbsGiven();
    void setFBLoginOrbsGiven();
    // Shares the game page; the outcome is ignored.
    void fbShare();
    // Shares the score page of an entry above 0; nothing (and cb is not called) otherwise.
    void fbShare(const services::Score& score, BoolCB cb);
    using BaseCore::fbShare;
    // The share pages: https://<web.host>/fb_services/fb_share.php?...; the score page needs a Facebook user.
    std::string getGameShareUrl();
    // Invites friends; any error reaches cb as "error_invite".
    void fbInvite(const std::string& title, const std::string& message, FBInviteCB cb) override;
    // The friend-request kinds: friends needed, orbs each must collect, prize ("fb_3_500", "fb_6_100").
    static std::int32_t getFBReqFriendsCount(const std::string& kind);
    static std::int32_t getFBReqFriendsCollectOrbs(const std::string& kind);
    static std::int32_t getFBReqFriendsPrize(const std::string& kind);

    // --- Level pieces and quality ------------------------------------------------------------------------
    // The loader of the archive "prefabs", made (and its archive load started) at the first call.
    ResourceLoader& getResourceLoader();
    // From the archive manifest's quality tag.
    QualityData getQualityData();

    // --- Lives ---------------------------------------------------------------------------------------------
    std::int32_t getLives(bool& refilled);
    std::int32_t getLives();
    void setLives(std::int32_t value, bool commit);
    // Refill start + 1 hour - now; negative once due; zero while no refill start is set.
    Duration getLivesRemainingTime();
    void setLivesRefilledLabel(std::string localizedLabel) { livesRefilledLabel = std::move(localizedLabel); }
    [[nodiscard]] const std::string& getLivesRefilledLabel() const { return livesRefilledLabel; }
    [[nodiscard]] std::int32_t getAdLives() const { return AD_LIVES; }
    [[nodiscard]] bool canWatchAdForLives() const { return rewardAdsAvailable; }
    void watchAdForLives(BoolCB cb);
    void cancelAdForLives() { shipRewardAdCB = nullptr; }
    void onFoundLife();

    // --- Managers and the ship catalogue ---------------------------------------------------------------
    ArtifactsManager& getArtifactsManager() { return *artifactsManager; }
    ChallengeManager& getChallengeManager() { return *challengeManager; }
    ShipsDataContainer& getShipsDataContainer() { return *shipsDataContainer; }
    // The catalogue; std::logic_error before the metadata hand-over.
    ShipsManager& getShipsManager();
    Ship* getShipById(const std::string& id) { return getShipsManager().getShipById(id); }
    std::vector<Ship*> getNextShips() { return getShipsManager().getNextShips(); }
    Ship* getUnseenShip() { return getShipsManager().getUnseenShip(); }
    Ship* getFirstUnlockableShip() { return getShipsManager().getFirstUnlockableShip(); }
    [[nodiscard]] bool hasShipCatalogue() const { return shipsManager != nullptr; }
    // The first call builds the catalogue; later calls change nothing.
    void setShipsAndArtifactsMetaData(const engine::Map& shipsData, const std::string& defaultShipId,
                                      const engine::Map& artifactsData);
    void setUpdateDataCB(DoneCB cb) { updateDataCB = std::move(cb); }
    // Request kinds friends have completed: each names a ship that becomes available (one commit).
    // Kinds that arrive before the catalogue exists are held until the hand-over.
    void onFBRequestTypesCompleted(const std::vector<std::string>& types);
    void setFBShipUnlockedCB(ShipCB cb) { fbShipUnlockedCB = std::move(cb); }
    [[nodiscard]] Pages getCurrentPage() const { return currentPage; }

    // --- Merge ---------------------------------------------------------------------------------------------
    // Merges another version of the progress (its log items already merged by the storage) into ctl, key by
    // key; a key of the wrong type is skipped with a log line and the rest merged. Does not commit.
    void resolveTransactionsLogConflict(services::CloudLogStorage2& ctl, engine::Map newData);

protected:
    // The page's side effect and presence again.
    void onResume() override;
    // After the base handling: the presence when signed in, the achievements unless they come later.
    void onGSLoginStatus(LoginStatus status, bool willLoadAchievementsLater) override;
    // The game's own notice only on the Facebook games variant (elsewhere the platform shows one).
    void onReportAchievement(services::Achievement achievement) override;
    // The storage's data-changed event: the sound callback, then the data-updated callback when no run is on.
    void onProgressDataChanged(bool userChanged);
    // The bookkeeping both campaign ends share; runs nothing and throws when no run is on.
    void gameEndedInternal(std::int32_t orbsCollected, float playTime, std::int32_t multiplier,
                           std::int32_t segmentsPassed);
    // The end-of-run offer: rules 1 to 6, then getGameEndedResult2 for 7 to 9.
    void getGameEndedResult(std::int32_t orbsCollected, bool arcadeUnlocked,
                            const std::optional<std::string>& newChallengeId, const GameEndedCB& endGameCB);
    void getGameEndedResult2(std::int32_t currentZone, const GameEndedCB& endGameCB);
    GameEndedResult makeRewardVideoResult(std::int32_t additionalOrbs);
    GameEndedResult makeRateResult();
    GameEndedResult makeShareZoneResult();
    GameEndedResult makeFBLoginResult(std::int32_t currentZone);
    void incrSpecial();
    void incrSharingZoneCount();
    // Holds back (true) or releases Facebook prompts and request data.
    void suppressFBPrompts(bool suppress);
    // A run start: throws while one is on; the pending ship or lives ad is forgotten.
    void beginRun();
    void scheduleLivesNotification(std::int32_t scheduleInSeconds);
    // The core's reward-ad starter for ships and lives: completion(false) at once without rewarded ads.
    void showShipRewardAd(Ship::Completion completion);
    // The resume work of the game core (the facade's own part runs first).
    void resumed();
    void requireCoreInitialized() const;
    std::string shareServiceUrl();
    void onPageSet();
    void initFBLoginCallback();
    void initFBReqManager();
    void onReqTargetReached(const std::string& kind);
    void sendFriendRequest(const std::string& kind, std::int32_t friends, std::int32_t prize,
                           std::function<void(const std::optional<std::string>&)> endCB);
    // The friend-request starter of Facebook ships.
    void askFriendsForShip(const std::string& kind,
                           std::function<void(const std::optional<std::string>&)> endCB);
    // The main leaderboard hears every new orb total.
    void submitOrbTotal(std::int32_t total);

    // Fields of the runs, the end-of-run offer, pages and Facebook.
    bool rewardAdsAvailable = false;
    BoolCB soundsCB;
    Pages currentPage = Pages::Main;
    std::string currentPageInfo;
    DoneCB updateDataCB;
    BoolCB rewardAdFinishCB;
    bool shipsAlreadySet = false;
    std::optional<std::string> buildVersion;
    std::int32_t startZone = 0;
    std::int32_t orbsSavedOnPause = 0;
    bool hasGameStarted = false;
    std::string defaultShip;
    BoolCB shipRewardAdCB;
    ShipCB fbShipUnlockedCB;
    bool clearIntroAssetBundle = false;
    bool isInArcadeMode = false;
    bool inChallengeMode = false;
    std::string startChallengeId;
    std::string livesRefilledLabel = "Lives refilled!";
    std::int32_t gamesWithoutRewardAds = 0;
    std::int32_t ratingGamesEndedCount = 0;
    std::int32_t sharingZoneGamesEndedCount = 0;
    std::int32_t fbLoginGamesEndedCount = 0;
    // The end-of-run Facebook login's completion, fed by the login handling.
    BoolCB fbLoginCB;
    // A friend-request prize won during a run, shown at the next campaign run end.
    std::int32_t suppressedPrize = 0;
    PrizeCB onFBPriceCB;
    DoneCB fbAskLoginCB;
    FBAskReqCB fbAskReqCB;
    bool fbCallbacksInited = false;
    BoolCB fbRequestLoginCB;
    BoolCB settingsFBLoginCB;

private:
    bool hasLivesStartTime();
    ProgressClock::TimePoint getLivesStartTime();
    void setLivesStartTime(bool clear);
    // The refill hour starts again now (stored with its notification) and the storage commits.
    void restartLivesHour();
    // The pending ad is shown when one is loaded; otherwise one is loaded and shown on arrival.
    void showOrLoadRewardAd();
    void onRewardAdLoaded(bool loaded);
    void onRewardAdShown(bool visible, bool completed);
    void unlockShipsByFriends(const std::vector<std::string>& types);
    void mergeUnlockedChallenges(const engine::Value& value);
    void mergeFriendRequests(const engine::Map& other);
    void mergeBiggerLong(services::CloudLogStorage2& ctl, const std::string& key, const engine::Value& value);
    // Log item and "or" name one total: after a merge both hold the larger.
    void reconcileOrbTotal(services::CloudLogStorage2& ctl);

    services::CloudLogStorage2* progress = nullptr;
    std::unique_ptr<AchievementsManager> achievementsManager;
    std::unique_ptr<ResourceLoader> resourceLoader;
    std::unique_ptr<ShipsDataContainer> shipsDataContainer;
    std::unique_ptr<ShipsManager> shipsManager;
    std::unique_ptr<ArtifactsManager> artifactsManager;
    std::unique_ptr<ChallengeManager> challengeManager;
    std::vector<std::string> heldFriendUnlocks;
};

}  // namespace core
