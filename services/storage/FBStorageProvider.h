#pragma once
// FBStorageProvider: keeps a second copy of a cloud storage's document on the maker's web service, under
// the player's Facebook user, so that progress follows the Facebook account from device to device. The
// storage hands it every committed change (encrypted with the Facebook user's password) and merges what it
// delivers like any other conflicting version.
//
// It follows the Facebook login of the misc component, loads the copy whenever the Facebook user changes
// and posts a save for every new copy with the version it was made from. The service answers a save with
// "o" (accepted, with the new version) or "c" (refused: the server's copy and version, which go to the
// storage to be merged and come back with the next commit). Completed friend-request types the service
// adds under "r" go to the misc component.
//
// Replies are dropped when they belong to an older load or save (generations) or to another Facebook user;
// a Facebook user change retires every request of the session before it, also when the same user comes
// back. The completed request types of a reply overtaken within the same user's requests (a newer copy,
// or a login of the same user again) are still handed on, since the service reports a type once.
//
// Failures are asked again on main-thread timers in scaled game time (RequestRetry): a load after
// LOAD_RETRY_SECONDS, a save after SAVE_RETRY_SECONDS; a reply that arrives but is unusable is counted and
// asked again at most MAX_COUNTED_RETRIES times per Facebook user.
//
// Every operation runs on the main thread; only the decoding of a reply runs on a worker thread.

#include "engine/Generation.h"
#include "services/storage/BaseStorageProvider.h"
#include "services/storage/FBStorageReply.h"
#include "services/storage/RequestRetry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace services {

class BaseCore;
struct FBLoginData;

class FBStorageProvider : public BaseStorageProvider {
public:
    static constexpr double LOAD_RETRY_SECONDS = 60;
    static constexpr double SAVE_RETRY_SECONDS = 10;
    static constexpr std::int32_t MAX_COUNTED_RETRIES = 5;
    // The setting that holds the web service's host (and port, when not the default one).
    static constexpr const char* HOST_SETTING = "web.host";
    // The host the build's settings name; empty when the setting is absent or empty.
    static std::string configuredHost();

    // The host of the build's settings; an absent or empty setting leaves the provider without a service.
    FBStorageProvider();
    // host: the web service's host (with ":port" when needed); empty: no service, nothing is ever sent.
    explicit FBStorageProvider(std::string host);
    ~FBStorageProvider() override = default;

    void init(BaseCore& core, DataCallback onDataUpdated, std::string storageName) override;
    [[nodiscard]] std::optional<std::string> getData() const override { return sData; }
    [[nodiscard]] bool isAvailable() const override { return fbUser.has_value() && initialDataLoaded; }
    [[nodiscard]] std::optional<UserInfo> getCryptUser() const override { return fbUser; }
    // Takes the copy and posts it (the user argument is not used: the copy belongs to the Facebook user).
    void setNewData(const std::optional<UserInfo>& uInfo, std::string data) override;
    // After a user change of the storage the Facebook copy is offered again, to be merged into the new
    // user's document.
    void setMainUser(std::optional<UserInfo> user, bool hasDataChange) override;

    // The Facebook login result (also the replay of the last one at registration).
    void onFBLogin(const FBLoginData& login);
    // Starts over for another Facebook user, or for none.
    void onFBUserChanged(const std::optional<std::string>& uId);

    [[nodiscard]] const std::optional<UserInfo>& getFBUser() const { return fbUser; }
    [[nodiscard]] const std::optional<std::string>& getAppId() const { return appId; }
    [[nodiscard]] std::int32_t getLastDataVersion() const { return lastDataVersion; }
    [[nodiscard]] std::int32_t countedLoadFailures() const { return loadRetry.counted(); }
    [[nodiscard]] std::int32_t countedSaveFailures() const { return saveRetry.counted(); }

private:
    using Reply = FBStorageReply;

    void loadServerData(const UserInfo& uInfo);
    void retryLoad(const UserInfo& uInfo, RequestRetry::Failure failure);
    // Takes the server's copy and version (a load reply, or a save refused with "c").
    void storageManageServerData(const Reply& reply);
    void saveServerData(const UserInfo& uInfo);
    void retrySave(const UserInfo& uInfo, RequestRetry::Failure failure);
    void storageManageClientData(Reply reply, const UserInfo& uInfo);
    void onRequestsCompleted(const std::string& requestsCompleted);
    [[nodiscard]] bool isUserOK(const UserInfo& uInfo) const { return fbUser && fbUser->id == uInfo.id; }

    // Posts body to the storage endpoint; onReply gets the outcome on the main thread (never once the
    // provider has ended): transportFailed for an error, an HTTP error status, no answer in time, an empty
    // body or a request the bridge cannot send; otherwise the decoded reply.
    struct Outcome {
        bool transportFailed = false;
        Reply::Decoded decoded;
    };
    void post(std::string body, std::function<void(Outcome)> onReply);
    // False (logged once) when no host is set.
    bool hasService();

    std::string host;
    BaseCore* core = nullptr;
    std::optional<UserInfo> fbUser;
    std::optional<std::string> appId;
    bool initialDataLoaded = false;
    std::optional<std::string> sData;
    engine::Generation dataLoadIndex;
    RequestRetry loadRetry{LOAD_RETRY_SECONDS, MAX_COUNTED_RETRIES};
    std::int32_t lastDataVersion = 0;
    engine::Generation dataSaveIndex;
    RequestRetry saveRetry{SAVE_RETRY_SECONDS, MAX_COUNTED_RETRIES};
    bool reportedNoService = false;
    // Replies, timers and the login callback outlive nothing: they hold this weakly.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace services
