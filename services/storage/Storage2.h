#pragma once
// Storage2: a named, persistent key-value document. The game reads and changes the map in memory and saves
// it with an explicit commit. A save writes the JSON text on the main thread (cheaper than a copy of the
// document); reading, decoding, encryption and file writing run on worker threads; every result is applied
// on the main thread, where every operation of this class is called.
//
// The commit protocol allows one save per storage in flight, folds every commit asked meanwhile into one
// follow-up save, and ignores the completion of a save that a newer one has overtaken. A failed write is
// reported as a failure and retried; a stored document that cannot be read is kept aside, never replaced.
//
// onPreEncryptDataWorkerThread is the one hook called on worker threads; a subclass that overrides it must
// call waitForWorkers() first thing in its destructor, so that no worker calls into a half-destroyed object.

#include "engine/Generation.h"
#include "engine/Value.h"
#include "engine/WallClock.h"
#include "services/bridge/GameLib.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

class Storage2 {
public:
    // The signed-in user a document belongs to, or none.
    using UserRef = std::optional<UserInfo>;
    // (stored text, changed): (none, false) after a failure, (text, false) when nothing needed writing,
    // (text, true) after a write. The text is the one the storage keeps, shared rather than copied.
    using SaveCallback = std::function<void(std::shared_ptr<const std::string> text, bool changed)>;

    Storage2(std::string name, std::optional<std::string> pass, bool isLegacyRW);
    virtual ~Storage2();
    Storage2(const Storage2&) = delete;
    Storage2& operator=(const Storage2&) = delete;

    // Configures and loads every storage given, in order, and calls cb once all have loaded (at once when
    // there are none).
    static void masterInit(const std::vector<Storage2*>& encSt, bool isCloudSyncAvailable,
                           bool hasCloudOnlyUserData, std::function<void()> cb);
    void baseInit(bool encrypt, bool isCloudSyncAvailable, bool hasCloudOnlyUserData);

    // --- Virtual operations -------------------------------------------------------------------------------
    // No save in flight, no commit pending and no load running.
    virtual bool canLoadData();
    virtual void onResume() {}
    // The first load; inited is set once it has been applied.
    virtual void init(std::function<void()> cb);
    virtual void loadStorageData(const UserRef& uInfo, std::function<void()> cb);
    virtual void saveData(const UserRef& uInfo, bool forced, bool resolve, std::int32_t commitIndex,
                          SaveCallback cb);
    // Worker thread: the plain JSON text of a save (nullptr when it could not be written), before
    // encryption; it lives until the hook returns.
    virtual void onPreEncryptDataWorkerThread(const UserRef& uInfo, const std::string* sData, bool doEncrypt,
                                              const std::optional<std::string>& pass,
                                              std::int32_t commitIndex);
    // Main thread: a load result has become the document.
    virtual void onNewDataLoaded(const UserRef& uInfo) { static_cast<void>(uInfo); }
    // Main thread: a save starts; runs before the document is written as text.
    virtual void onDataPreCommit() {}
    // The stored name and the password for a user.
    [[nodiscard]] virtual std::string getName(const UserRef& uInfo, const std::string& n, bool force) const;
    [[nodiscard]] virtual std::string getPassword(const UserRef& uInfo, const std::string& ps,
                                                  bool force) const;

    // --- Reading: each returns def while a load runs or before the document exists -----------------------
    // The stored value when the key is present (also when that value is null), else def.
    engine::Value get(std::string_view key, engine::Value def);
    // The typed reads. A stored value of another kind (or an integer too wide for 32 bits) is read as if
    // the key were absent, with one error line naming the storage and the key: a stored document is
    // outside data, and a throw here would stop whoever reads it (the start-up among them) on every launch.
    // toInt of the value (def when absent).
    std::int32_t get(std::string_view key, std::int32_t def);
    // toLong of the value (def when absent): both integer widths are accepted.
    std::int64_t get(std::string_view key, std::int64_t def);
    // The value when it is a bool, else def.
    bool get(std::string_view key, bool def);
    // A text default would silently pick the bool reader; pass an engine::Value instead.
    void get(std::string_view key, const char* def) = delete;
    // A 64-bit integer narrowed with an overflow check (engine::OverflowError), a 32-bit integer as it is;
    // anything else, null included, is an engine::TypeError.
    static std::int32_t toInt(const engine::Value& o);
    // Either integer width as 64 bits; anything else, null included, is an engine::TypeError.
    static std::int64_t toLong(const engine::Value& o);

    // --- Writing: each is ignored while a load runs or before the document exists -------------------------
    Storage2& set(std::string_view key, engine::Value value);
    // The value, and under key + "-t" the time stamp of now (a 32-bit integer).
    Storage2& setTimedValue(std::string_view key, engine::Value value);
    Storage2& set(std::string_view key, engine::Value value, bool timed);

    // --- Saving -------------------------------------------------------------------------------------------
    // Asks for a save under the commit protocol. Throws "Storage not inited (<name>)" before the first load.
    void commit();
    // Starts a save at once, also while another save or a load runs; the earlier save's completion is then
    // ignored.
    void forceCommit(bool resolve);

    // --- Checks and accessors -----------------------------------------------------------------------------
    // Throws "Storage not inited (<name>)" unless inited, or canPostponeCheck and the check is postponed.
    void checkInited(bool canPostponeCheck) const;
    void setPostponeCheckInited(bool state) { postponeCheckInit = state; }
    [[nodiscard]] const std::string& getName() const { return name; }
    [[nodiscard]] const std::optional<engine::Map>& getData() const { return data; }
    [[nodiscard]] bool hasData() const { return hasSetData; }
    [[nodiscard]] bool hasCloudSync() const { return isCloudSyncAvailable; }
    [[nodiscard]] bool hasCloudOnlyData() const { return hasCloudOnlyUserData; }
    [[nodiscard]] bool useLegacyAPI() const { return isLegacyRW; }
    [[nodiscard]] bool isInited() const { return inited; }
    [[nodiscard]] bool hasWrongCommitIndex(std::int32_t index) const { return !commitIndex.isCurrent(index); }
    void clearInCommitFlag() { inCommit = false; }
    void clearNeedsToCommitFlag() { needsToCommit = false; }
    [[nodiscard]] std::string getStoragePath(const UserRef& uInfo, const std::string& n) const;
    // Applies a load result (main thread).
    void setData(const UserRef& uInfo, engine::Map d);
    // The document of a stored text, decrypted with decryptUser's password when given (forced), else
    // uInfo's; none when it cannot be read.
    std::optional<engine::Map> decryptData(const UserRef& uInfo, const std::optional<std::string>& sData,
                                           const UserRef& decryptUser) const;
    static engine::Map deepCopyDict(const engine::Map& d) { return d; }
    static engine::List deepCopyList(const engine::List& d) { return d; }

    // The stamp of a timed value taken at time t: seconds from 2017-10-01 00:00 to t, both on the local
    // clock, rounded to the nearest whole number (halves to the even one).
    static std::int32_t timeStampAt(engine::WallClock::TimePoint t);

    // Blocks until no worker task of this storage runs (destructors, tests).
    void waitForWorkers();

    // The first retry of a failed write comes after this many seconds; each further one after twice the
    // previous delay, at most WRITE_RETRY_MAX_SECONDS.
    static constexpr double WRITE_RETRY_SECONDS = 2;
    static constexpr double WRITE_RETRY_MAX_SECONDS = 60;

protected:
    // Runs work on a new worker thread. An exception it throws is logged and passed to onFailure (on the
    // worker thread) so that the caller can still post its result.
    void runWorker(std::function<void()> work, std::function<void(const std::string&)> onFailure);
    // Queues action for the main thread; it is dropped when this storage is gone by then.
    void postMain(std::function<void()> action) const;
    // Runs cb after seconds of scaled game time, unless this storage is gone by then.
    void afterSeconds(double seconds, std::function<void()> cb) const;
    // The password of the stored documents of a user, or none when they are not encrypted.
    [[nodiscard]] std::optional<std::string> documentPassword(const UserRef& uInfo, bool force) const;
    static std::optional<std::string> userIdOf(const UserRef& uInfo);

    std::optional<engine::Map> data;
    std::shared_ptr<const std::string> serializedData;
    const std::string name;
    const std::optional<std::string> pass;
    bool inited = false;
    bool doEncrypt = false;
    const bool isLegacyRW;
    std::string path;
    std::string prefsName;
    bool inCommit = false;
    bool needsToCommit = false;
    bool inDataLoad = false;
    bool isCloudSyncAvailable = false;
    bool hasCloudOnlyUserData = false;
    bool hasSetData = false;
    engine::Generation commitIndex;
    bool postponeCheckInit = false;

private:
    void onCommitDone(std::int32_t index);
    // The document's JSON text (what engine::json::write makes of it): the last one with the entries set
    // since written anew.
    std::shared_ptr<const std::string> documentText();
    // documentText() in the text itself, when no save holds it and every changed entry keeps its length.
    bool rewriteInPlace(const engine::Map& document);
    void markChanged(std::string_view key);
    void forgetEntryTexts();

    // The last document text and where each entry of data ("key":value, in the document's order) lies in
    // it, so that a save writes only the entries set since the one before; forgotten when data is replaced
    // as a whole. A save's worker shares the text; the one before it is kept to be written over once no
    // save holds it, so that a commit seldom needs new memory for it.
    struct EntrySpan {
        std::size_t start = 0;
        std::size_t length = 0;
    };
    std::shared_ptr<std::string> lastText;
    std::shared_ptr<std::string> spareText;
    std::vector<EntrySpan> entrySpans;
    std::vector<bool> entryChanged;
    // The positions below entrySpans.size() whose entryChanged is set, in the order they were set.
    std::vector<std::size_t> changedPositions;
    std::string entryScratch;

    // The typed value under key, or def when it is absent or fails read (which is then logged).
    template <typename T, typename Read>
    T typed(std::string_view key, T def, Read read);
    void applySerialized(std::uint64_t ticket, std::shared_ptr<const std::string> text);
    void armWriteRetry();

    // Loads overtaken by a newer one are not applied.
    engine::Generation loadIndex;
    // The ticket of the save or load whose stored text serializedData holds.
    std::uint64_t serializedTicket = 0;
    engine::Generation writeRetryIndex;
    double writeRetrySeconds = WRITE_RETRY_SECONDS;

    // Posted actions and timers hold a weak reference to it, so that they do nothing once the storage is
    // gone.
    std::shared_ptr<int> aliveToken = std::make_shared<int>(0);
    struct WorkerCount {
        std::mutex lock;
        std::condition_variable idle;
        int running = 0;
    };
    std::shared_ptr<WorkerCount> workerCount = std::make_shared<WorkerCount>();
};

}  // namespace services
