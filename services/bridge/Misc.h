#pragma once
// Misc: the platform component for everything of the device that is not game services, ads or the store:
// alerts, the platform variant, hardware capabilities, the app version, local notifications, packaged data
// and on-demand resources, the native rate dialog, vibration, a connected display, the begin and end of
// the platform's own screens, and the Facebook sub-protocol.
//
// Every request stores its callbacks before it is sent, because the local backend answers inside send.
// Reply data is outside input: a reply that does not decode answers its caller with the reply's failure
// value (logged once), and an event that does not decode is dropped with one log line.

#include "services/MarketInfo.h"
#include "services/bridge/BaseComp.h"
#include "services/bridge/GameLibTypes.h"
#include "services/bridge/MiscTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {

class Misc : public BaseComp {
public:
    // Store and games variants.
    static constexpr std::int32_t PLATFORM_VARIANT_NONE = 0;
    static constexpr std::int32_t PLATFORM_VARIANT_PLAY = 1;
    static constexpr std::int32_t PLATFORM_VARIANT_AMAZON = 2;
    static constexpr std::int32_t PLATFORM_VARIANT_APPWORLD = 3;
    static constexpr std::int32_t PLATFORM_VARIANT_FACEBOOK = 4;
    static constexpr std::int32_t PLATFORM_VARIANT_SAMSUNG = 5;

    static constexpr std::int32_t VIBRATE_TYPE_LIGHT = 1;
    static constexpr std::int32_t VIBRATE_TYPE_MEDIUM = 2;
    static constexpr std::int32_t VIBRATE_TYPE_HEAVY = 3;
    static constexpr std::int32_t VIBRATE_TYPE_SELECTION = 4;
    static constexpr std::int32_t VIBRATE_TYPE_NOTIFICATION_ERROR = 5;
    static constexpr std::int32_t VIBRATE_TYPE_NOTIFICATION_SUCCESS = 6;
    static constexpr std::int32_t VIBRATE_TYPE_NOTIFICATION_WARNING = 7;

    // Commands, game to native.
    static constexpr std::int32_t MISC_UPGRADED = 1;
    static constexpr std::int32_t MISC_ALERT = 2;
    static constexpr std::int32_t MISC_GET_PLATFORM_VARIANT = 3;
    static constexpr std::int32_t MISC_PLATFORM_HARDWARE = 4;
    static constexpr std::int32_t MISC_TOAST = 5;
    static constexpr std::int32_t MISC_GET_PACKAGE_VERSION = 6;
    static constexpr std::int32_t MISC_OPEN_URL = 7;
    static constexpr std::int32_t MISC_SCHEDULE_NOTIFICATION = 8;
    static constexpr std::int32_t MISC_STOP_NOTIFICATION = 9;
    static constexpr std::int32_t MISC_LOAD_ASSET_DATA = 10;
    static constexpr std::int32_t MISC_LOAD_ON_DEMAND_ASSET = 11;
    static constexpr std::int32_t MISC_UNLOAD_ON_DEMAND_ASSET = 12;
    static constexpr std::int32_t MISC_FB_COMMAND = 13;
    static constexpr std::int32_t MISC_RATE_AVAILABLE = 14;
    static constexpr std::int32_t MISC_NATIVE_RATE = 15;
    static constexpr std::int32_t MISC_VIBRATE = 16;
    static constexpr std::int32_t MISC_CONNECTED_DISPLAY_INFO = 17;
    static constexpr std::int32_t MISC_ASK_NOTIFICATION_PERM = 18;

    // Replies, native to game.
    static constexpr std::int32_t R_MISC_UPGRADED = 1;
    static constexpr std::int32_t R_MISC_ACTIVITY = 2;
    static constexpr std::int32_t R_MISC_ALERT = 3;
    static constexpr std::int32_t R_MISC_GET_PLATFORM_VARIANT = 4;
    static constexpr std::int32_t R_MISC_PLATFORM_HARDWARE = 5;
    static constexpr std::int32_t R_MISC_GET_PACKAGE_VERSION = 6;
    static constexpr std::int32_t R_MISC_LOAD_ASSET_DATA = 7;
    static constexpr std::int32_t R_MISC_LOAD_ON_DEMAND_ASSET = 8;
    static constexpr std::int32_t R_MISC_FB_COMMAND = 9;
    static constexpr std::int32_t R_MISC_RATE_AVAILABLE = 10;
    static constexpr std::int32_t R_MISC_CONNECTED_DISPLAY_INFO = 11;

    // Facebook sub-commands: arg1 of MISC_FB_COMMAND and of R_MISC_FB_COMMAND.
    static constexpr std::int32_t FB_REQUEST = 1;
    static constexpr std::int32_t FB_INIT_LOGIN = 2;
    static constexpr std::int32_t FB_LOGIN = 3;
    static constexpr std::int32_t FB_SHARE = 4;
    static constexpr std::int32_t FB_LOGIN_ASK = 5;
    static constexpr std::int32_t FB_REQUEST_DATA = 6;
    static constexpr std::int32_t FB_REQUEST_DELETE = 7;
    static constexpr std::int32_t FB_REPORT_ACHIEVEMENT = 8;
    static constexpr std::int32_t FB_SET_SCORE = 9;
    static constexpr std::int32_t FB_REQUESTS_COMPLETED = 10;

    enum class FB_REQ_TYPE : std::int32_t { NONE = 0, ASKFOR = 1, SEND = 2, TURN = 3 };
    enum class FB_REQ_FILTER : std::int32_t { NONE = 0, APP_NON_USERS = 1, APP_USERS = 2 };

    using BoolCB = std::function<void(bool value)>;
    using VariantCB = std::function<void(std::int32_t storeVariant, std::int32_t gamesVariant)>;
    using HardwareCB = std::function<void(const PlatformCapabilities& capabilities)>;
    using TextCB = std::function<void(std::optional<std::string> text)>;
    // Text, or bytes for binary assets; nullopt when there is none.
    using AssetDataCB = std::function<void(std::optional<std::string> value)>;
    using ProgressCB = std::function<void(std::int32_t percent)>;
    using FinishedCB = std::function<void(std::optional<std::string> path, std::optional<std::string> error)>;
    using RateAvailableCB = std::function<void(bool isAvailable, bool isNative, bool isOneTime)>;
    using DisplayCB = std::function<void(std::optional<ConnectedDisplayInfo> display)>;
    // Facebook.
    using FBLoginCB = std::function<void(const FBLoginData& login)>;
    using AskLoginCB = std::function<void()>;
    using FBRequestDataCB = std::function<void(const std::vector<FBRequestData>& requests)>;
    using FBRequestsCompletedCB = std::function<void(const std::string& requestsCompleted)>;
    // (request id, recipients, error): the first two on success, the error (when known) on failure.
    using FBRequestCB = std::function<void(std::optional<std::string> requestId,
                                           std::optional<std::vector<std::string>> recipients,
                                           std::optional<std::string> error)>;

    Misc(std::int32_t id, NComm& bridge) : BaseComp(id, bridge) {}

    void showAlert(const std::string& title, const std::string& msg, const std::optional<std::string>& okBut,
                   const std::optional<std::string>& cancelBut, BoolCB okPressed);
    void getPlatformVariant(VariantCB cb);
    void getPlatformHardware(HardwareCB cb);
    void getPackageVersion(TextCB cb);
    void scheduleNotification(const std::string& title, const std::string& desc,
                              const std::optional<std::string>& param, std::int32_t startAfterInSeconds,
                              std::int32_t repeatInSeconds);
    void stopNotification();
    void loadAssetData(const std::string& name, bool isText, AssetDataCB cb);
    void loadOnDemandAsset(const std::string& tag, bool isPatch, ProgressCB progress, FinishedCB onFinished);
    void unloadOnDemandAsset(const std::string& tag, bool isPatch);
    void isRateAvailable(RateAvailableCB cb);
    void nativeRate(const MarketInfo& mi);
    void vibrate(std::int32_t vibrateDurationWithAmplitude, std::int32_t amplitudePer,
                 std::int32_t vibrateDurationNoAmplitude, std::int32_t vibrateType);
    void getConnectedDisplayInfo(DisplayCB cb);
    void askNotificationPermission();

    // The platform's own screens: cb(true) when the first begins, cb(false) when the last ends.
    void setActivityCB(BoolCB cb) { activityCB = std::move(cb); }

    // Facebook. addFBLoginCB delivers parked events to the callbacks it is given, replays the last login
    // result to cb, and on its first call asks the platform for its silent login.
    void addFBLoginCB(FBLoginCB cb, AskLoginCB askFBLoginCB, FBRequestDataCB fbReqDataCB,
                      FBRequestsCompletedCB fbReqCompletedCB);
    // Throws std::invalid_argument when both permissions are asked for.
    void fbLogin(bool needsFriendsPerm, bool needsPublishPerm);
    // Throws std::invalid_argument without a URL unless all three open-graph values are given.
    void fbShare(const std::optional<std::string>& url, const std::optional<std::string>& actionType,
                 const std::optional<std::string>& openGraphObjectKey,
                 const std::optional<std::string>& openGraphObjectId, BoolCB cb);
    // Without a login that has a user id and the friends permission, answers cb with
    // "Facebook requests are not available" at once and sends nothing.
    void fbRequest(const std::optional<std::string>& title, FB_REQ_TYPE type,
                   const std::optional<std::string>& message, const std::optional<std::string>& objectId,
                   FB_REQ_FILTER filter, const std::optional<std::vector<std::string>>& recipients,
                   const std::optional<std::string>& data, FBRequestCB cb);
    void fbDeleteRequests(const std::vector<std::string>& requestIds);
    void fbReportAchievement(const std::optional<std::string>& achievementId);
    void fbSetScore(std::int32_t score);
    // The general form every Facebook request takes.
    void sendFB(std::int32_t reqId, std::int32_t command, std::int32_t arg, const engine::Map* data);

    [[nodiscard]] bool isFBLoggedIn(bool checkFriendsPerm, bool checkPublishPerm) const;
    // The Facebook user (id, name, photo address) when logged in.
    [[nodiscard]] std::optional<UserInfo> getFBUserProfile() const;
    [[nodiscard]] std::optional<std::string> getFBAppId() const;
    [[nodiscard]] const std::optional<FBLoginData>& getLastFBLoginData() const { return lastFBLoginData; }
    // Completed requests the web service reported, delivered like the platform's own event.
    void internalReportFBRequestsCompleted(const std::string& requestsCompleted);

    void handleCommand(std::int32_t command, std::int32_t reqId, std::int32_t arg1, std::int32_t arg2,
                       const engine::Map* data) override;

private:
    void onActivity(bool begins);
    void onLoadAssetData(std::int32_t reqId, std::int32_t arg1, const engine::Map* data);
    void onOnDemandAsset(std::int32_t reqId, std::int32_t arg1, std::int32_t arg2, const engine::Map* data);
    void onDisplayInfo(std::int32_t reqId, bool ok, const engine::Map* data);
    void onFBCommand(std::int32_t reqId, std::int32_t subCommand, bool ok, const engine::Map* data);
    void onFBRequestsCompleted(const std::string& requestsCompleted);

    BoolCB activityCB;
    std::int32_t activityCalled = 0;
    std::unique_ptr<std::map<std::int32_t, ProgressCB>> onDemandProgressCB;
    std::optional<FBLoginData> lastFBLoginData;
    std::unique_ptr<std::vector<FBLoginCB>> fbLoginCB;
    AskLoginCB askFBLoginCB;
    FBRequestDataCB fbReqDataCB;
    FBRequestsCompletedCB fbReqCompletedCB;
    bool tmpAskLogin = false;
    std::optional<std::vector<FBRequestData>> tmpReqData;
    std::optional<std::string> tmpReqCompleted;
};

}  // namespace services
