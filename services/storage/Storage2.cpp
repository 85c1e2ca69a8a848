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
#include <cmath>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace services {

namespace {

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

Storage2::~Storage2() {
    waitForWorkers();
}

void Storage2::masterInit(const std::vector<Storage2*>& encSt, bool isCloudSyncAvailable,
                          bool hasCloudOnlyUserData, std::function<void()> cb) {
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

void Storage2::baseInit(bool encrypt, bool cloudSync, bool cloudOnlyUserData) {
    doEncrypt = encrypt;
    isCloudSyncAvailable = cloudSync;
    hasCloudOnlyUserData = cloudOnlyUserData;
    prefsName = "st_" + name;
    path = engine::files::dataFolder().string() + "/";
}

bool Storage2::canLoadData() {
    return !inCommit && !needsToCommit && !inDataLoad;
}

void Storage2::init(std::function<void()> cb) {
    loadStorageData(std::nullopt, [this, cb = std::move(cb)] {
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

std::optional<std::string> Storage2::documentPassword(const UserRef& uInfo, bool force) const {
    if (!doEncrypt || !pass) {
        return std::nullopt;
    }
    return getPassword(uInfo, *pass, force);
}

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
    const std::uint64_t ticket = StorageFiles::nextTicket();
    auto finish = std::make_shared<std::function<void(StorageFiles::LoadResult)>>(
        [this, load, uInfo, ticket, cb = std::move(cb)](StorageFiles::LoadResult result) {
            if (loadIndex.isCurrent(load)) {
                if (result.kind == StorageFiles::LoadResult::Kind::Loaded) {
                    applySerialized(ticket, std::move(result.text));
                    setData(uInfo, std::move(*result.document));
                } else {
                    applySerialized(ticket, std::nullopt);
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
    const std::optional<std::string> password =
        decryptUser ? documentPassword(decryptUser, true) : documentPassword(uInfo, false);
    return StorageDocument::decode(*sData, password);
}

void Storage2::setData(const UserRef& uInfo, engine::Map d) {
    inDataLoad = false;
    hasSetData = true;
    data = std::move(d);
    forgetEntryTexts();
    onNewDataLoaded(uInfo);
}

void Storage2::applySerialized(std::uint64_t ticket, std::optional<std::string> text) {
    // Results of overlapping saves may come back out of order; the newest one started decides.
    if (ticket < serializedTicket) {
        return;
    }
    serializedTicket = ticket;
    serializedData = std::move(text);
}

void Storage2::saveData(const UserRef& uInfo, bool forced, bool resolve, std::int32_t index,
                        SaveCallback cb) {
    static_cast<void>(forced);
    static_cast<void>(resolve);
    onDataPreCommit();
    auto done = std::make_shared<SaveCallback>(std::move(cb));
    if (!data) {
        engine::Log::warning("Storage {}: nothing to save before its document exists", name);
        postMain([done] { (*done)(std::nullopt, false); });
        return;
    }
    // The text is written here, so the game may go on changing the document meanwhile: only the entries
    // set since the last save are written again, which takes less time than copying the document for the
    // worker would, and the worker frees one string, not a document of small allocations.
    std::optional<std::string> text;
    try {
        text = documentText();
    } catch (const std::exception& e) {
        engine::Log::error("Storage {}: the document cannot be written as JSON: {}", name, e.what());
    }
    const std::uint64_t ticket = StorageFiles::nextTicket();
    const std::optional<std::string> password = documentPassword(uInfo, false);
    const bool cloudOnly = uInfo && isCloudSyncAvailable && hasCloudOnlyUserData;
    const std::optional<std::string> lastSerialized = cloudOnly ? serializedData : std::nullopt;
    const std::string n = getName(uInfo, prefsName, false);
    const std::string filePath = getStoragePath(uInfo, n);

    auto fail = [this, ticket, done] {
        applySerialized(ticket, std::nullopt);
        (*done)(std::nullopt, false);
    };
    runWorker(
        [this, uInfo, index, text = std::move(text), ticket, password, encrypt = doEncrypt, cloudOnly,
         lastSerialized, n, filePath, done, fail]() mutable {
            onPreEncryptDataWorkerThread(uInfo, text, encrypt, pass, index);
            if (!text) {
                postMain(fail);
                return;
            }
            if (password) {
                try {
                    text = Crypt::encrypt(*text, *password);
                } catch (const std::exception& e) {
                    engine::Log::error("Storage {}: the document cannot be encrypted: {}", name, e.what());
                    postMain(fail);
                    return;
                }
            }
            if (cloudOnly) {
                // Nothing is stored locally for such a user; the cloud storage pushes the text.
                const bool changed = text != lastSerialized;
                postMain([this, ticket, done, text = *text, changed] {
                    applySerialized(ticket, text);
                    (*done)(text, changed);
                });
                return;
            }
            std::string error;
            switch (StorageFiles::write(filePath, ticket, *text, isLegacyRW, n, &error)) {
                case StorageFiles::WriteOutcome::Written:
                    postMain([this, ticket, done, text = *text] {
                        applySerialized(ticket, text);
                        writeRetryIndex.raise();
                        writeRetrySeconds = WRITE_RETRY_SECONDS;
                        (*done)(text, true);
                    });
                    return;
                case StorageFiles::WriteOutcome::Unchanged:
                    postMain([this, ticket, done, text = *text] {
                        applySerialized(ticket, text);
                        (*done)(text, false);
                    });
                    return;
                case StorageFiles::WriteOutcome::Overtaken:
                    // A newer save settled the file; this one is stale and its completion is ignored.
                    postMain([done, text = *text] { (*done)(text, false); });
                    return;
                case StorageFiles::WriteOutcome::Failed:
                    engine::Log::error("Storage {}: saving {} failed ({}); it is tried again", name, filePath,
                                       error);
                    postMain([this, fail] {
                        fail();
                        armWriteRetry();
                    });
                    return;
            }
        },
        [this, fail](const std::string&) { postMain(fail); });
}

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

void Storage2::onPreEncryptDataWorkerThread(const UserRef&, const std::optional<std::string>&, bool,
                                            const std::optional<std::string>&, std::int32_t) {}

std::string Storage2::getName(const UserRef&, const std::string& n, bool) const {
    return n;
}

std::string Storage2::getPassword(const UserRef&, const std::string& ps, bool) const {
    return ps;
}

std::string Storage2::getStoragePath(const UserRef&, const std::string& n) const {
    return path + n;
}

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
    markChanged(key);
    if (timed) {
        const std::string stamp = std::string(key) + "-t";
        data->set(stamp, engine::Value(timeStampAt(engine::WallClock::now())));
        markChanged(stamp);
    }
    return *this;
}

void Storage2::markChanged(std::string_view key) {
    // The entry's place in the map's order: the map keeps its entries in one array. Entries new since the
    // last save lie past the texts and are written anyway.
    const engine::Value* value = data->find(key);
    if (value == nullptr || entryChanged.empty()) {
        return;
    }
    const auto offset =
        reinterpret_cast<const char*>(value) - reinterpret_cast<const char*>(&data->begin()->second);
    const auto position =
        static_cast<std::size_t>(offset / static_cast<std::ptrdiff_t>(sizeof(engine::Map::Entry)));
    if (position < entryChanged.size()) {
        entryChanged[position] = true;
    }
}

void Storage2::forgetEntryTexts() {
    entryTexts.clear();
    entryChanged.clear();
}

std::string Storage2::documentText() {
    const engine::Map& document = *data;
    entryTexts.resize(document.size());
    entryChanged.resize(document.size(), true);
    std::size_t bytes = 2;
    std::size_t i = 0;
    for (const auto& [key, value] : document) {
        if (entryChanged[i]) {
            // The writer's own form of the entry: a map of it alone, without the braces.
            std::string alone = engine::json::write(engine::Map{{key, value}});
            entryTexts[i].assign(alone, 1, alone.size() - 2);
            entryChanged[i] = false;
        }
        bytes += entryTexts[i].size() + 1;
        ++i;
    }
    std::string text;
    text.reserve(bytes);
    text += '{';
    for (std::size_t k = 0; k < entryTexts.size(); ++k) {
        if (k > 0) {
            text += ',';
        }
        text += entryTexts[k];
    }
    text += '}';
    return text;
}

std::int32_t Storage2::timeStampAt(engine::WallClock::TimePoint t) {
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
    reference.tm_mon = 9;
    reference.tm_mday = 1;
    const std::time_t referenceReading = timegm(&reference);
    const double elapsed = static_cast<double>(localReading - referenceReading) + fraction;
    return static_cast<std::int32_t>(std::nearbyint(elapsed));
}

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
             [this, index](std::optional<std::string>, bool) { onCommitDone(index); });
}

void Storage2::forceCommit(bool resolve) {
    checkInited(false);
    inCommit = true;
    needsToCommit = false;
    const std::int32_t index = commitIndex.raise();
    saveData(std::nullopt, true, resolve, index,
             [this, index](std::optional<std::string>, bool) { onCommitDone(index); });
}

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

void Storage2::postMain(std::function<void()> action) const {
    std::weak_ptr<int> alive = aliveToken;
    ThreadBehaviour::run([alive, action = std::move(action)] {
        if (alive.lock()) {
            action();
        }
    });
}

void Storage2::afterSeconds(double seconds, std::function<void()> cb) const {
    std::weak_ptr<int> alive = aliveToken;
    ThreadBehaviour::waitForSeconds(seconds, [alive, cb = std::move(cb)] {
        if (alive.lock()) {
            cb();
        }
    });
}

}  // namespace services
