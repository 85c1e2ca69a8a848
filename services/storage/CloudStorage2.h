#pragma once
// CloudStorage2: a named storage bound to the user signed in to the platform's game services. It keeps one
// document per user (a user-bound stored name and password), loads it when the user changes, keeps it in
// sync with the platform's saved games (GameLib) and with its storage providers, resolves conflicting
// versions through the owner's merge callback, and carries the document kept without a user over to the
// first signed-in user.
//
// Every continuation that arrives later (load done, timers, saved-games data, decoded conflicts, save
// completion, push reply) first passes the checkpoint checkInNewUserOrNotSame: a queued user change starts
// there, and work started for another user is dropped.

#include "services/storage/BaseStorageProvider.h"
#include "services/storage/Storage2.h"

#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace services {

class BaseCore;

// One batch of conflicting versions: stored texts (encrypted documents) and the user whose password
// decrypts them (none: the storage's current user).
struct ConflictData {
    ConflictData(std::vector<std::string> texts, Storage2::UserRef user)
        : dataList(std::move(texts)), cryptUser(std::move(user)) {}
    ConflictData(std::string text, Storage2::UserRef user)
        : dataList{std::move(text)}, cryptUser(std::move(user)) {}

    std::vector<std::string> dataList;
    Storage2::UserRef cryptUser;
};

// The batches that arrive while one is resolved, first in, first out. Once a real batch (one from the
// platform's conflict report) has been queued, every batch taken from the queue is treated as real.
struct PendingConflicts {
    std::deque<ConflictData> conflicts;
    bool hasRealConflicts = false;
};

class CloudStorage2 : public Storage2 {
public:
    static constexpr std::size_t PASS_LEN = 3;
    static constexpr float DEFAULT_RELOAD_SECONDS = 30;
    static constexpr const char* PREF_MIGRATED = "__mgrt__wq2741--";
    // The saved games are asked again this often until the first data for a new user arrives.
    static constexpr double FIRST_DATA_SECONDS = 15;
    // Each retry of a failed saved-games load waits this much longer than the previous one.
    static constexpr float RELOAD_GROWTH = 1.15f;
    static constexpr double RESUME_WAIT_SECONDS = 1;

    using DataUpdatedCallback = std::function<void(CloudStorage2& storage, bool userChanged)>;
    using HasConflictCallback = std::function<void(CloudStorage2& storage, engine::Map newData)>;
    using InitialDataLoadCallback = std::function<void(CloudStorage2& storage)>;
    using Providers = std::vector<std::shared_ptr<BaseStorageProvider>>;

    CloudStorage2(std::string name, std::optional<std::string> pass, bool isLegacyRW, BaseCore& core,
                  DataUpdatedCallback onDataUpdated, HasConflictCallback onHasConflictCB,
                  InitialDataLoadCallback onInitialDataLoad, Providers providers);
    ~CloudStorage2() override;

    using Storage2::getName;

    // Binds the storage to a user, or to none.
    void setUser(const UserRef& uInfo);

    void onResume() override;
    bool canLoadData() override;
    void loadStorageData(const UserRef& uInfo, std::function<void()> cb) override;
    void saveData(const UserRef& uInfo, bool forced, bool resolve, std::int32_t commitIndex,
                  SaveCallback cb) override;
    void onPreEncryptDataWorkerThread(const UserRef& uInfo, const std::string* sData, bool doEncrypt,
                                      const std::optional<std::string>& pass,
                                      std::int32_t commitIndex) override;
    // With a user and (force, legacy mode or cloud sync): bName + "_u" + the user id with "/", "\" and ":"
    // replaced by "_" and ";" removed. Otherwise bName.
    [[nodiscard]] std::string getName(const UserRef& uInfo, const std::string& bName,
                                      bool force) const override;
    // The per-user password: p without its first k characters followed by the last k characters of the
    // user id, k = min(id length, PASS_LEN); p itself without a user, or when not forced and the user's data
    // is cloud-only or neither legacy mode nor cloud sync applies.
    [[nodiscard]] std::string getPassword(const UserRef& uInfo, const std::string& p,
                                          bool force) const override;

    // Data from a provider, decrypted with the provider user's password.
    void onStorageData(std::optional<std::string> sData, const UserRef& decryptUser);
    // Data from the saved games (or a provider, through the form above).
    void onStorageData(std::optional<std::string> sData, bool isOK, const std::optional<std::string>& userId,
                       std::int32_t dataIndex, const UserRef& decryptUser, bool updateTimeoutIndexes);
    void onConflict(ConflictData conflictDataContainer, bool isRealConflict,
                    const std::optional<std::string>& userId);

    // True means "stop": a queued user change has started, or uInfo1 and the other user differ.
    bool checkInNewUserOrNotSame(const UserRef& uInfo1, const std::optional<std::string>& userId);
    bool checkInNewUserOrNotSame(const UserRef& uInfo1, const UserRef& uInfo2);
    // Both absent, or both present with equal ids.
    static bool isSameUser(const UserRef& uInfo1, const std::optional<std::string>& userId);

    // --- Merge operations on one key of the local document (used by the owner's conflict merge) ----------
    // Another device's version is outside data, and so may be the local document (a version taken as it
    // was): a value of the wrong type on either side skips the key (logged) and the merge goes on.
    // Takes value when the local key is absent or null.
    void mergeOther(std::string_view key, const engine::Value& value);
    // Sets acceptedState when the other value equals it, whatever the local value.
    void mergeBool(std::string_view key, const engine::Value& value, bool acceptedState);
    // Keeps the larger of the two 32-bit values (an absent local value counts as 0).
    void mergeBiggerInt(std::string_view key, const engine::Value& value);
    // Takes the other value when its stamp is at least 1 and newer than the local one, or when it has no
    // stamp and the local stamp is 0; the taken value is stamped now.
    void mergeTimedValue(std::string_view key, const engine::Map& newData);

    [[nodiscard]] const UserRef& getCurrentUser() const { return currentUser; }
    [[nodiscard]] bool isInUserChange() const { return inUserChange; }
    [[nodiscard]] bool isInConflict() const { return inConflict; }
    [[nodiscard]] bool hasReceivedFirstData() const { return receivedFirstDataForUser; }

protected:
    void setUserStep2(const UserRef& uInfo);
    void setUserChangeFirstDataRequestTimeout(const UserRef& uInfo);
    void setProvidersMainUser(const UserRef& uInfo, bool hasDataChange);
    void onConflictStep2(std::vector<engine::Map> conflicts, bool isRealConflict, const UserRef& uInfo);
    void onFinishConflictCheck(const UserRef& uInfo, bool hasNewData);
    bool checkHasPendingConflicts(const UserRef& uInfo, bool forceRealConflictsFromResolve);
    void sendDataUpdatedEventFromUserChanged();
    void sendDataUpdatedEventFromDataResult(const UserRef& uInfo, bool hasNewData);
    void sendInitialDataLoadEvent();

private:
    // What a save's worker thread needs of one provider, taken on the main thread when the save starts.
    struct ProviderCopy {
        std::shared_ptr<BaseStorageProvider> provider;
        std::optional<std::string> password;
        std::optional<std::string> data;
        // The provider user the password belongs to: a copy made for another one is not handed over.
        std::optional<std::string> cryptUserId;
    };
    void resumeParkedSave();
    std::weak_ptr<int> lifetime() const { return cloudAlive; }

    GameLib& gLib;
    DataUpdatedCallback onDataUpdated;
    HasConflictCallback onHasConflictCB;
    InitialDataLoadCallback onInitialDataLoad;
    Providers providers;
    bool hasInitialUserSet = false;
    UserRef currentUser;
    UserRef newUser;
    bool newUserSet = false;
    bool inUserChange = false;
    engine::Generation setUserTimeoutIndex;
    bool receivedFirstDataForUser = false;
    engine::Generation onDataNotReceivedRetryIndex;
    float onDataNotReceivedReloadSeconds = DEFAULT_RELOAD_SECONDS;
    std::int32_t currentDataIndex = 0;
    bool inConflict = false;
    std::optional<PendingConflicts> pendingConflicts;
    std::optional<engine::Map> oldData;

    // A save asked while a batch was resolved and held back, or one whose end gave way to a queued batch;
    // it is started when the batch ends without a forced save (which would otherwise have written it).
    std::optional<std::int32_t> parkedCommitIndex;
    // A resolving save failed before it could push; the next push carries the resolve flag.
    bool resolvePushOwed = false;
    std::mutex providerCopiesLock;
    std::unordered_map<std::int32_t, std::vector<ProviderCopy>> providerCopies;
    // GameLib and provider callbacks outlive nothing: they hold this weakly.
    std::shared_ptr<int> cloudAlive = std::make_shared<int>(0);
};

}  // namespace services
