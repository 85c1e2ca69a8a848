/*
 * Keeps a key/value document in memory, reads it from a file at the start and writes it back on
 * commit, encrypted when a password applies. Loads and saves gather their inputs on the main
 * thread, do the file and cipher work through runWorker and return through postMain. baseInit must
 * come before init, and init must finish before a commit is allowed. Commits made during a running
 * one are folded into a single follow-up, while generations and tickets keep overtaken results
 * from replacing newer state. The last written text is kept with the place of each entry, so a
 * save rewrites little.
 */
#include "services/storage/Storage2.h"

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "services/bridge/BGTask.h"
#include "services/bridge/ThreadBehaviour.h"
#include "services/storage/Crypt.h"
#include "services/storage/StorageDocument.h"
#include "services/storage/StorageFiles.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace services {

namespace {

// Call it only inside a catch handler: the bare throw rethrows the exception being handled, and
// without one it ends the program.
std::string describeCurrentException() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

Storage2::Storage2(std::string storageName, std::optional<std::string> passPhrase, bool legacyRW)
    : name(std::move(storageName)), pass(std::move(passPhrase)), isLegacyRW(legacyRW) {}

// Worker tasks use the storage through this, so its members must stay until the last task has
// ended. Actions still queued for the main thread are not waited for; postMain drops them.
Storage2::~Storage2() {
    waitForWorkers();
}

void Storage2::masterInit(const std::vector<Storage2*>& encSt, bool isCloudSyncAvailable,
                          bool hasCloudOnlyUserData, std::function<void()> cb) {
    // With no storages no completion would ever arrive to finish the countdown, so cb is called
    // here.
    if (encSt.empty()) {
        cb();
        return;
    }
    struct Countdown {
        std::size_t finished = 0;
        std::size_t total = 0;
        std::function<void()> cb;
    };
    auto countdown = std::make_shared<Countdown>();
    // The total is set before the first init, so a storage that completes early cannot end the
    // countdown. With three storages, cb runs on the third completion. Each one must live until
    // its load returns, because the completion of a destroyed storage is dropped and never
    // counted.
    countdown->total = encSt.size();
    countdown->cb = std::move(cb);
    for (Storage2* storage : encSt) {
        storage->baseInit(true, isCloudSyncAvailable, hasCloudOnlyUserData);
        storage->init([countdown] {
            if (++countdown->finished == countdown->total) {
                countdown->cb();
            }
        });
    }
}

// Sets what init needs to find and decode the file. A storage named "main" gets the file name
// "st_main", joined to the data folder by getStoragePath.
void Storage2::baseInit(bool encrypt, bool cloudSync, bool cloudOnlyUserData) {
    doEncrypt = encrypt;
    isCloudSyncAvailable = cloudSync;
    hasCloudOnlyUserData = cloudOnlyUserData;
    prefsName = "st_" + name;
    path = engine::files::dataFolder().string() + "/";
}

// A load replaces the document, so it has to wait while a commit is running or queued, or while
// another load is under way.
bool Storage2::canLoadData() {
    return !inCommit && !needsToCommit && !inDataLoad;
}

void Storage2::init(std::function<void()> cb) {
    loadStorageData(std::nullopt, [this, cb = std::move(cb)] {
        // Set before cb runs, so that cb may already commit. It is also set when the file could
        // not be read; the document is then an empty map.
        inited = true;
        cb();
    });
}

std::optional<std::string> Storage2::userIdOf(const UserRef& uInfo) {
    if (!uInfo) {
        return std::nullopt;
    }
    return uInfo->id;
}

// No password means that the text is stored and read as plain JSON. That is the case when
// encryption is off or the storage was made without a pass phrase.
std::optional<std::string> Storage2::documentPassword(const UserRef& uInfo, bool force) const {
    if (!doEncrypt || !pass) {
        return std::nullopt;
    }
    return getPassword(uInfo, *pass, force);
}

// Reads the user's file on a worker and puts the decoded document in place on the main thread.
// Between the two, inDataLoad makes get return defaults and set drop its values. For a user whose
// data is kept in the cloud only, there is no file to read: the document becomes empty and cb runs
// before this returns.
void Storage2::loadStorageData(const UserRef& uInfo, std::function<void()> cb) {
    hasSetData = false;
    if (uInfo && isCloudSyncAvailable && hasCloudOnlyUserData) {
        // Such a user's data lives only in the platform's saved games.
        data = engine::Map();
        forgetEntryTexts();
        cb();
        return;
    }
    inDataLoad = true;
    const std::int32_t load = loadIndex.raise();
    const std::string n = getName(uInfo, prefsName, false);
    const std::string filePath = getStoragePath(uInfo, n);
    const std::optional<std::string> password = documentPassword(uInfo, false);
    // Drawn when the load starts, so that a save started later has the newer ticket and its text
    // is not replaced when this load's result arrives after it.
    const std::uint64_t ticket = StorageFiles::nextTicket();
    auto finish = std::make_shared<std::function<void(StorageFiles::LoadResult)>>(
        [this, load, uInfo, ticket, cb = std::move(cb)](StorageFiles::LoadResult result) {
            // A load overtaken by a newer one leaves the document alone, but its cb still runs
            // below, so a caller waiting for it is not left hanging.
            if (loadIndex.isCurrent(load)) {
                if (result.kind == StorageFiles::LoadResult::Kind::Loaded) {
                    applySerialized(ticket, std::make_shared<const std::string>(std::move(result.text)));
                    setData(uInfo, std::move(*result.document));
                } else {
                    // Without a readable file the storage starts from an empty document, and the
                    // null text says that the stored content is not known.
                    applySerialized(ticket, nullptr);
                    setData(uInfo, engine::Map());
                }
            }
            cb();
        });
    runWorker(
        [this, filePath, n, password, finish] {
            StorageFiles::LoadResult result = StorageFiles::load(
                filePath, isLegacyRW, n, [&password](const std::string& text, std::string* why) {
                    return StorageDocument::decode(text, password, why);
                });
            postMain([finish, result = std::move(result)]() mutable { (*finish)(std::move(result)); });
        },
        [this, finish](const std::string& failure) {
            // A task that throws or never starts is reported as an unreadable file. Otherwise
            // finish would not run, inDataLoad would stay set and later changes would be dropped.
            StorageFiles::LoadResult result;
            result.kind = StorageFiles::LoadResult::Kind::Unreadable;
            result.why = failure;
            postMain([finish, result = std::move(result)]() mutable { (*finish)(std::move(result)); });
        });
}

std::optional<engine::Map> Storage2::decryptData(const UserRef& uInfo,
                                                 const std::optional<std::string>& sData,
                                                 const UserRef& decryptUser) const {
    if (!sData) {
        return std::nullopt;
    }
    // When decryptUser is given, the text is opened with that user's password, asked for with
    // force; otherwise the password of uInfo is used, as in a normal load.
    const std::optional<std::string> password =
        decryptUser ? documentPassword(decryptUser, true) : documentPassword(uInfo, false);
    return StorageDocument::decode(*sData, password);
}

// Ends the load before onNewDataLoaded is called, so that code run from there can already read and
// change the new document. The entry places describe the old map and must go with it, which makes
// the next save write each entry.
void Storage2::setData(const UserRef& uInfo, engine::Map d) {
    inDataLoad = false;
    hasSetData = true;
    data = std::move(d);
    forgetEntryTexts();
    onNewDataLoaded(uInfo);
}

// A null text means that the stored content is unknown, for example after a failed save. If
// tickets 7 and 8 are running and 8 returns first, the later result of 7 is ignored.
void Storage2::applySerialized(std::uint64_t ticket, std::shared_ptr<const std::string> text) {
    // Results of overlapping saves may come back out of order; the newest one started decides.
    if (ticket < serializedTicket) {
        return;
    }
    serializedTicket = ticket;
    serializedData = std::move(text);
}

// Writes the document as text on the main thread, then encrypts and stores it on a worker.
// Whatever the outcome, cb is handed to postMain with the stored text, or null on failure, and a
// flag that tells whether the content changed.
void Storage2::saveData(const UserRef& uInfo, bool forced, bool resolve, std::int32_t index,
                        SaveCallback cb) {
    static_cast<void>(forced);
    static_cast<void>(resolve);
    // Runs before the text is written, so entries set by this hook still get into this save.
    onDataPreCommit();
    auto done = std::make_shared<SaveCallback>(std::move(cb));
    if (!data) {
        engine::Log::warning("Storage {}: nothing to save before its document exists", name);
        postMain([done] { (*done)(nullptr, false); });
        return;
    }
    // The text is written here, so the game may go on changing the document meanwhile: only the entries
    // set since the last save are written again, which takes less time than copying the document for the
    // worker would, and the worker shares the text instead of a document of small allocations.
    std::shared_ptr<const std::string> text;
    try {
        text = documentText();
    } catch (const std::exception& e) {
        engine::Log::error("Storage {}: the document cannot be written as JSON: {}", name, e.what());
    }
    // Taken on the main thread right after the text, so tickets rise in the order in which the
    // texts were written, whichever worker finishes first.
    const std::uint64_t ticket = StorageFiles::nextTicket();
    std::optional<std::string> password = documentPassword(uInfo, false);
    const bool cloudOnly = uInfo && isCloudSyncAvailable && hasCloudOnlyUserData;
    // serializedData belongs to the main thread, so the worker gets its own reference to compare
    // with.
    std::shared_ptr<const std::string> lastSerialized = cloudOnly ? serializedData : nullptr;
    std::string n = getName(uInfo, prefsName, false);
    std::string filePath = getStoragePath(uInfo, n);

    auto fail = [this, ticket, done] {
        applySerialized(ticket, nullptr);
        (*done)(nullptr, false);
    };
    runWorker(
        [this, uInfo, index, plain = std::move(text), ticket, password = std::move(password),
         encrypt = doEncrypt, cloudOnly, lastSerialized = std::move(lastSerialized), n = std::move(n),
         filePath = std::move(filePath), done, fail]() mutable {
            // The hook is called even when the text could not be written; it then gets a null
            // pointer.
            onPreEncryptDataWorkerThread(uInfo, plain.get(), encrypt, pass, index);
            if (!plain) {
                postMain(fail);
                return;
            }
            std::shared_ptr<const std::string> stored;
            if (password) {
                try {
                    stored = std::make_shared<const std::string>(Crypt::encryptUtf8(*plain, *password));
                } catch (const std::exception& e) {
                    engine::Log::error("Storage {}: the document cannot be encrypted: {}", name, e.what());
                    postMain(fail);
                    return;
                }
                // The plain text goes back to the main thread's keeping as soon as it is not needed.
                plain.reset();
            } else {
                // Without a password the stored text is the same string that lastText holds. Once
                // serializedData refers to it too, the next save finds a second owner and writes a
                // new text instead of changing this one in place.
                stored = std::move(plain);
            }
            if (cloudOnly) {
                // Nothing is stored locally for such a user; the cloud storage pushes the text.
                const bool changed = !lastSerialized || *stored != *lastSerialized;
                // With no earlier text to compare with, as on the first save or after a failed
                // one, the content counts as changed.
                postMain([this, ticket, done, stored = std::move(stored), changed] {
                    applySerialized(ticket, stored);
                    (*done)(stored, changed);
                });
                return;
            }
            std::string error;
            switch (StorageFiles::write(filePath, ticket, stored, isLegacyRW, n, &error)) {
                case StorageFiles::WriteOutcome::Written:
                    postMain([this, ticket, done, stored = std::move(stored)] {
                        applySerialized(ticket, stored);
                        // The file is up to date, so a retry still waiting on its timer is retired
                        // and the delay goes back to its starting value.
                        writeRetryIndex.raise();
                        writeRetrySeconds = WRITE_RETRY_SECONDS;
                        (*done)(stored, true);
                    });
                    return;
                case StorageFiles::WriteOutcome::Unchanged:
                    postMain([this, ticket, done, stored = std::move(stored)] {
                        applySerialized(ticket, stored);
                        (*done)(stored, false);
                    });
                    return;
                case StorageFiles::WriteOutcome::Overtaken:
                    // A newer save settled the file; this one is stale and its completion is ignored.
                    postMain([done, stored = std::move(stored)] { (*done)(stored, false); });
                    return;
                case StorageFiles::WriteOutcome::Failed:
                    engine::Log::error("Storage {}: saving {} failed ({}); it is tried again", name, filePath,
                                       error);
                    postMain([this, fail] {
                        // Reporting comes first: it ends the running commit, so the retry's own
                        // commit does not have to queue behind it.
                        fail();
                        armWriteRetry();
                    });
                    return;
            }
        },
        [this, fail](const std::string&) { postMain(fail); });
}

// Waits with a delay that doubles after each failure up to WRITE_RETRY_MAX_SECONDS: a start of d
// gives d, 2d, 4d and so on. Raising the generation leaves only the newest timer in force. The
// retry commits the document as it is by then, not the text that failed.
void Storage2::armWriteRetry() {
    const std::int32_t retry = writeRetryIndex.raise();
    const double delay = writeRetrySeconds;
    writeRetrySeconds = std::min(writeRetrySeconds * 2, WRITE_RETRY_MAX_SECONDS);
    afterSeconds(delay, [this, retry] {
        if (writeRetryIndex.isCurrent(retry)) {
            commit();
        }
    });
}

// Does nothing here. It is called on the worker thread while the main thread may go on changing
// the document, so the text passed in is what to read.
void Storage2::onPreEncryptDataWorkerThread(const UserRef&, const std::string*, bool,
                                            const std::optional<std::string>&, std::int32_t) {}

// Here the name, the password and the path are the same for each user; the user argument has no
// effect on them.
std::string Storage2::getName(const UserRef&, const std::string& n, bool) const {
    return n;
}

std::string Storage2::getPassword(const UserRef&, const std::string& ps, bool) const {
    return ps;
}

std::string Storage2::getStoragePath(const UserRef&, const std::string& n) const {
    return path + n;
}

// get and set pass true and are let through early when postponeCheckInit is set; they then return
// the default or drop the value. Commits pass false and always need a finished init.
void Storage2::checkInited(bool canPostponeCheck) const {
    if (!inited && !(canPostponeCheck && postponeCheckInit)) {
        throw std::logic_error("Storage not inited (" + name + ")");
    }
}

engine::Value Storage2::get(std::string_view key, engine::Value def) {
    checkInited(true);
    if (inDataLoad || !data) {
        return def;
    }
    if (const engine::Value* value = data->find(key)) {
        return *value;
    }
    return def;
}

// The default travels through get as a Value, so an absent key reads back as def. A value that
// read cannot convert throws, is logged and gives def as well, so one bad entry does not stop the
// caller.
template <typename T, typename Read>
T Storage2::typed(std::string_view key, T def, Read read) {
    const engine::Value value = get(key, engine::Value(def));
    try {
        return read(value);
    } catch (const std::exception& e) {
        engine::Log::error("Storage {}: '{}' is unusable ({}); it is read as absent", name, key, e.what());
        return def;
    }
}

std::int32_t Storage2::get(std::string_view key, std::int32_t def) {
    return typed(key, def, [](const engine::Value& value) { return toInt(value); });
}

std::int64_t Storage2::get(std::string_view key, std::int64_t def) {
    return typed(key, def, [](const engine::Value& value) { return toLong(value); });
}

bool Storage2::get(std::string_view key, bool def) {
    return typed(key, def, [](const engine::Value& value) { return value.asBool(); });
}

std::int32_t Storage2::toInt(const engine::Value& o) {
    return o.toInt();
}

std::int64_t Storage2::toLong(const engine::Value& o) {
    return o.toLong();
}

Storage2& Storage2::set(std::string_view key, engine::Value value) {
    return set(key, std::move(value), false);
}

Storage2& Storage2::setTimedValue(std::string_view key, engine::Value value) {
    return set(key, std::move(value), true);
}

Storage2& Storage2::set(std::string_view key, engine::Value value, bool timed) {
    checkInited(true);
    if (inDataLoad) {
        return *this;
    }
    if (!data) {
        engine::Log::warning("Storage {}: '{}' set before the document exists is dropped", name, key);
        return *this;
    }
    data->set(key, std::move(value));
    // Marked after the value is set, because the mark is found through the entry's address in the
    // map, which a new key gets only then.
    markChanged(key);
    if (timed) {
        // A timed "coins" also sets "coins-t" to the current time stamp. It is an entry of its own
        // and needs its own mark.
        const std::string stamp = std::string(key) + "-t";
        data->set(stamp, engine::Value(timeStampAt(engine::WallClock::now())));
        markChanged(stamp);
    }
    return *this;
}

void Storage2::markChanged(std::string_view key) {
    // The entry's place in the map's order: the map keeps its entries in one array. Entries new since the
    // last save lie past the known ones and are written anyway.
    const engine::Value* value = data->find(key);
    if (value == nullptr || entrySpans.empty()) {
        return;
    }
    // Both pointers aim at the value part of an entry, so the key part cancels out and the
    // distance is a whole number of entries. With entries of 64 bytes, an offset of 192 is
    // position 3.
    const auto offset =
        reinterpret_cast<const char*>(value) - reinterpret_cast<const char*>(&data->begin()->second);
    const auto position =
        static_cast<std::size_t>(offset / static_cast<std::ptrdiff_t>(sizeof(engine::Map::Entry)));
    // The flag keeps a position from being listed twice when an entry is set repeatedly between
    // saves.
    if (position < entrySpans.size() && !entryChanged[position]) {
        entryChanged[position] = true;
        changedPositions.push_back(position);
    }
}

void Storage2::forgetEntryTexts() {
    entrySpans.clear();
    entryChanged.clear();
    changedPositions.clear();
}

namespace {

// A text no save holds any more may be written over; the fence pairs with the release of the worker's
// last reference, so that its reads come before the writes.
bool ownedHere(const std::shared_ptr<std::string>& text) {
    if (!text || text.use_count() != 1) {
        return false;
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
}

}  // namespace

// Changes lastText directly, the cheapest way to save. It works only while no save holds that
// text, no entry was added and each changed entry keeps its length: a value going from 3 to 5
// fits, from 9 to 10 does not, since the entries behind it would have to move.
bool Storage2::rewriteInPlace(const engine::Map& document) {
    if (!ownedHere(lastText) || entrySpans.size() != document.size()) {
        return false;
    }
    const auto entries = document.begin();
    for (const std::size_t position : changedPositions) {
        const auto& [key, value] = entries[static_cast<std::ptrdiff_t>(position)];
        engine::json::writeEntry(entryScratch, key, value);
        if (entryScratch.size() != entrySpans[position].length) {
            return false;  // the entries rewritten so far stay marked and are written again
        }
        lastText->replace(entrySpans[position].start, entryScratch.size(), entryScratch);
        // Cleared at once: if a later entry forces a full write, this one is copied from lastText,
        // which already has its new content.
        entryChanged[position] = false;
    }
    changedPositions.clear();
    return true;
}

// Returns the document as one JSON object, by patching the last text when possible and otherwise
// by building a new one. The caller shares the result with the storage, and holding it is what
// keeps later saves from overwriting it.
std::shared_ptr<const std::string> Storage2::documentText() {
    const engine::Map& document = *data;
    if (entrySpans.size() > document.size() || !lastText) {
        forgetEntryTexts();
    }
    if (!entrySpans.empty() && rewriteInPlace(document)) {
        return lastText;
    }
    // Written anew: runs of unchanged entries copied from the last text, the others written.
    std::shared_ptr<std::string> text =
        ownedHere(spareText) ? std::move(spareText) : std::make_shared<std::string>();
    text->clear();
    const std::size_t known = entrySpans.size();
    // Leaves room for growth: a last text of 8000 bytes reserves 9000, and a first text of 10
    // entries reserves 320.
    text->reserve(known > 0 ? lastText->size() + lastText->size() / 8 : document.size() * 32);
    // Entries added since the last save get their flag here as changed; the known ones keep
    // theirs.
    entryChanged.resize(document.size(), true);
    std::vector<EntrySpan> spans(document.size());
    *text += '{';
    std::size_t i = 0;
    for (auto entry = document.begin(); i < document.size();) {
        if (i > 0) {
            *text += ',';
        }
        // Finds the longest run of unchanged entries and copies it in one piece, with the commas
        // between them. Of five entries with only number 2 changed, 0 to 1 and 3 to 4 are copied
        // and 2 is written.
        if (i < known && !entryChanged[i]) {
            std::size_t end = i + 1;
            while (end < known && !entryChanged[end]) {
                ++end;
            }
            const std::size_t from = entrySpans[i].start;
            const std::size_t to = entrySpans[end - 1].start + entrySpans[end - 1].length;
            const std::size_t at = text->size();
            text->append(*lastText, from, to - from);
            for (std::size_t k = i; k < end; ++k) {
                // Moves each place by the shift of its run: a run taken from 20 and put at 23
                // turns a start of 31 into 34.
                spans[k] = {entrySpans[k].start - from + at, entrySpans[k].length};
            }
            entry += static_cast<std::ptrdiff_t>(end - i);
            i = end;
            continue;
        }
        engine::json::writeEntry(entryScratch, entry->first, entry->second);
        spans[i] = {text->size(), entryScratch.size()};
        *text += entryScratch;
        ++entry;
        ++i;
    }
    *text += '}';
    // The new places and text take over only once the whole text is written. If writing an entry
    // throws, the old pair still matches.
    entrySpans = std::move(spans);
    std::fill(entryChanged.begin(), entryChanged.end(), false);
    changedPositions.clear();
    // The replaced text becomes the spare, whose memory the next full write reuses once no save
    // holds it.
    spareText = std::move(lastText);
    lastText = std::move(text);
    return lastText;
}

// Gives the seconds from 1 October 2017, 00:00, to t as read on the local clock, rounded to the
// nearest whole number. For 2 October 2017, 00:00:10.7 local time, that is 86410.7, returned as
// 86411.
std::int32_t Storage2::timeStampAt(engine::WallClock::TimePoint t) {
    // Rounded down rather than towards zero, so the fraction is not negative for times before 1970
    // either.
    const auto whole = std::chrono::floor<std::chrono::seconds>(t);
    const double fraction = std::chrono::duration<double>(t - whole).count();
    const std::time_t seconds = static_cast<std::time_t>(whole.time_since_epoch().count());
    std::tm local{};
    localtime_r(&seconds, &local);
    // The local wall-clock reading counted as if it were UTC: differences of such readings are what the
    // local clock shows between the two moments.
    const std::time_t localReading = timegm(&local);
    std::tm reference{};
    reference.tm_year = 2017 - 1900;
    // Months count from 0, so 9 is October.
    reference.tm_mon = 9;
    reference.tm_mday = 1;
    const std::time_t referenceReading = timegm(&reference);
    const double elapsed = static_cast<double>(localReading - referenceReading) + fraction;
    return static_cast<std::int32_t>(std::nearbyint(elapsed));
}

// Starts a save, or asks for one more when a save is already running. Three calls during one save
// lead to a single further save, which writes the document as it is then.
void Storage2::commit() {
    checkInited(false);
    if (inDataLoad) {
        // Dropped, not deferred: the load replaces the document anyway.
        needsToCommit = false;
        return;
    }
    if (inCommit) {
        needsToCommit = true;
        return;
    }
    inCommit = true;
    const std::int32_t index = commitIndex.raise();
    saveData(std::nullopt, false, false, index,
             [this, index](const std::shared_ptr<const std::string>&, bool) { onCommitDone(index); });
}

// Does not wait for a running commit. The raised index makes the overtaken commit's completion
// count for nothing, so only this one clears inCommit. A queued commit is cancelled, since this
// save takes the current document anyway.
void Storage2::forceCommit(bool resolve) {
    checkInited(false);
    inCommit = true;
    needsToCommit = false;
    const std::int32_t index = commitIndex.raise();
    saveData(std::nullopt, true, resolve, index,
             [this, index](const std::shared_ptr<const std::string>&, bool) { onCommitDone(index); });
}

// Failed saves arrive here as well, so a failure does not block later commits. needsToCommit is
// cleared before the call, or the follow-up would ask for another one without end.
void Storage2::onCommitDone(std::int32_t index) {
    if (!commitIndex.isCurrent(index)) {
        return;
    }
    inCommit = false;
    if (needsToCommit) {
        needsToCommit = false;
        commit();
    }
}

void Storage2::runWorker(std::function<void()> work, std::function<void(const std::string&)> onFailure) {
    // Shared with the task, because the last step of finished may still be using the lock after
    // the waiting destructor has gone on.
    std::shared_ptr<WorkerCount> count = workerCount;
    {
        std::lock_guard guard(count->lock);
        ++count->running;
    }
    const auto finished = [count] {
        std::lock_guard guard(count->lock);
        if (--count->running == 0) {
            count->idle.notify_all();
        }
    };
    const auto fail = [storageName = name, onFailure = std::move(onFailure)](const std::string& what) {
        engine::Log::error("Storage {}: worker task failed: {}", storageName, what);
        // An exception from the report is caught here so that finished is still reached and the
        // count comes down.
        try {
            onFailure(what);
        } catch (...) {
            engine::Log::error("Storage {}: reporting a failed task failed: {}", storageName,
                               describeCurrentException());
        }
    };
    auto body = [finished, fail, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            fail(describeCurrentException());
        }
        // Comes after the work and any failure report, since both may use the storage; the count
        // must not reach zero before they are done.
        finished();
    };
    // Without a thread the task never runs: report it as failed, or the save would stay in flight for ever
    // and the storage's end would wait for it.
    BGTask::Run(std::move(body), [finished, fail](const std::string& why) {
        fail(why);
        finished();
    });
}

void Storage2::waitForWorkers() {
    std::unique_lock guard(workerCount->lock);
    workerCount->idle.wait(guard, [this] { return workerCount->running == 0; });
}

// The token is checked when the action runs, not when it is posted, so an action may use this
// without keeping the storage alive.
void Storage2::postMain(std::function<void()> action) const {
    std::weak_ptr<int> alive = aliveToken;
    ThreadBehaviour::run([alive, action = std::move(action)] {
        if (alive.lock()) {
            action();
        }
    });
}

// A timer can fire long after it was set, so it makes the same check as postMain.
void Storage2::afterSeconds(double seconds, std::function<void()> cb) const {
    std::weak_ptr<int> alive = aliveToken;
    ThreadBehaviour::waitForSeconds(seconds, [alive, cb = std::move(cb)] {
        if (alive.lock()) {
            cb();
        }
    });
}

}  // namespace services
