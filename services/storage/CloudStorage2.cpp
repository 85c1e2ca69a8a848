#include "services/storage/CloudStorage2.h"

#include "engine/Log.h"
#include "services/BaseCore.h"
#include "services/bridge/ThreadBehaviour.h"
#include "services/storage/Crypt.h"
#include "services/storage/StorageDocument.h"

#include <algorithm>

namespace services {

CloudStorage2::CloudStorage2(std::string storageName, std::optional<std::string> passPhrase, bool legacyRW,
                             BaseCore& core, DataUpdatedCallback dataUpdated, HasConflictCallback hasConflict,
                             InitialDataLoadCallback initialDataLoad, Providers storageProviders)
    : Storage2(std::move(storageName), std::move(passPhrase), legacyRW),
      gLib(core.getGameLib()),
      onDataUpdated(std::move(dataUpdated)),
      onHasConflictCB(std::move(hasConflict)),
      onInitialDataLoad(std::move(initialDataLoad)),
      providers(std::move(storageProviders)) {
    std::weak_ptr<int> alive = cloudAlive;
    for (const std::shared_ptr<BaseStorageProvider>& provider : this->providers) {
        provider->init(
            core,
            [this, alive](std::optional<std::string> sData, std::optional<UserInfo> providerUser) {
                if (alive.lock()) {
                    onStorageData(std::move(sData), providerUser);
                }
            },
            getName());
    }
    gLib.setSavedGameCB(
        getName(),
        [this, alive](const StorageData& record) {
            if (alive.lock()) {
                onStorageData(record.sData, record.isOK, record.userId, record.index, std::nullopt, true);
            }
        },
        [this, alive](const std::optional<std::vector<std::string>>& texts, const std::string& userId) {
            if (alive.lock()) {
                onConflict(ConflictData(texts.value_or(std::vector<std::string>{}), std::nullopt), true,
                           userId);
            }
        });
}

CloudStorage2::~CloudStorage2() {
    waitForWorkers();
}

// --- Users
// ---------------------------------------------------------------------------------------------------

bool CloudStorage2::isSameUser(const UserRef& uInfo1, const std::optional<std::string>& userId) {
    if (!uInfo1 || !userId) {
        return !uInfo1 && !userId;
    }
    return uInfo1->id == *userId;
}

bool CloudStorage2::checkInNewUserOrNotSame(const UserRef& uInfo1, const std::optional<std::string>& userId) {
    if (newUserSet) {
        inUserChange = false;
        UserRef queued = std::move(newUser);
        newUser.reset();
        newUserSet = false;
        setUser(queued);
        if (!inUserChange) {
            // The queued user needed no load of its own (the document does not follow the user here), so
            // the change that was running ends now, for that user; else its first-data event never came.
            setUserStep2(currentUser);
        }
        return true;
    }
    return !isSameUser(uInfo1, userId);
}

bool CloudStorage2::checkInNewUserOrNotSame(const UserRef& uInfo1, const UserRef& uInfo2) {
    return checkInNewUserOrNotSame(uInfo1, userIdOf(uInfo2));
}

void CloudStorage2::setUser(const UserRef& uInfo) {
    if (hasInitialUserSet && isSameUser(currentUser, userIdOf(uInfo))) {
        newUser.reset();
        newUserSet = false;
        return;
    }
    if (inUserChange) {
        newUser = uInfo;
        newUserSet = true;
        return;
    }
    if (hasInitialUserSet && !isLegacyRW && !isCloudSyncAvailable) {
        // The document does not depend on the user in this mode.
        currentUser = uInfo;
        setProvidersMainUser(uInfo, false);
        return;
    }
    onDataNotReceivedRetryIndex.raise();
    setUserTimeoutIndex.raise();
    onDataNotReceivedReloadSeconds = DEFAULT_RELOAD_SECONDS;
    oldData.reset();
    if ((isLegacyRW || isCloudSyncAvailable) && !currentUser && uInfo && data && !inDataLoad &&
        !get(PREF_MIGRATED, false)) {
        // Saved under no user, so the document kept without a user now carries the flag.
        set(PREF_MIGRATED, true);
        oldData = data;
        commit();
    }
    hasInitialUserSet = true;
    inUserChange = true;
    receivedFirstDataForUser = false;
    inConflict = false;
    pendingConflicts.reset();
    // A save of the previous user may still run; the storage files keep the two apart.
    inCommit = false;
    needsToCommit = false;
    parkedCommitIndex.reset();
    resolvePushOwed = false;
    currentUser = uInfo;
    loadStorageData(uInfo, [this, uInfo] {
        if (checkInNewUserOrNotSame(currentUser, uInfo)) {
            return;
        }
        setUserStep2(uInfo);
    });
}

void CloudStorage2::setUserStep2(const UserRef& uInfo) {
    if (isCloudSyncAvailable && uInfo) {
        if (!onInitialDataLoad && hasSetData && onDataUpdated) {
            onDataUpdated(*this, true);
        }
        setUserChangeFirstDataRequestTimeout(uInfo);
    } else {
        sendDataUpdatedEventFromUserChanged();
    }
    setProvidersMainUser(uInfo, true);
}

void CloudStorage2::setUserChangeFirstDataRequestTimeout(const UserRef& uInfo) {
    const std::int32_t timeout = setUserTimeoutIndex.raise();
    afterSeconds(FIRST_DATA_SECONDS, [this, timeout, uInfo] {
        if (checkInNewUserOrNotSame(currentUser, uInfo) || !setUserTimeoutIndex.isCurrent(timeout)) {
            return;
        }
        if (onInitialDataLoad) {
            sendDataUpdatedEventFromUserChanged();
        }
        setUserChangeFirstDataRequestTimeout(uInfo);
    });
    gLib.loadStorageData(getName(), uInfo->id, isLegacyRW, false);
}

void CloudStorage2::setProvidersMainUser(const UserRef& uInfo, bool hasDataChange) {
    for (const std::shared_ptr<BaseStorageProvider>& provider : providers) {
        provider->setMainUser(uInfo, hasDataChange);
    }
}

// --- Events
// --------------------------------------------------------------------------------------------------

void CloudStorage2::sendInitialDataLoadEvent() {
    if (onInitialDataLoad) {
        InitialDataLoadCallback once = std::move(onInitialDataLoad);
        onInitialDataLoad = nullptr;
        once(*this);
    }
}

void CloudStorage2::sendDataUpdatedEventFromUserChanged() {
    inUserChange = false;
    if (onInitialDataLoad) {
        sendInitialDataLoadEvent();
    } else if (onDataUpdated) {
        onDataUpdated(*this, true);
    }
}

void CloudStorage2::sendDataUpdatedEventFromDataResult(const UserRef& uInfo, bool hasNewData) {
    inUserChange = false;
    if (checkInNewUserOrNotSame(currentUser, uInfo)) {
        return;
    }
    receivedFirstDataForUser = true;
    if (onInitialDataLoad) {
        sendInitialDataLoadEvent();
    } else if (hasNewData && onDataUpdated) {
        onDataUpdated(*this, false);
    }
}

// --- Loads and saved-games data
// ------------------------------------------------------------------------------

bool CloudStorage2::canLoadData() {
    return Storage2::canLoadData() && !inUserChange && !inConflict && receivedFirstDataForUser &&
           isCloudSyncAvailable && currentUser;
}

void CloudStorage2::loadStorageData(const UserRef& uInfo, std::function<void()> cb) {
    static_cast<void>(uInfo);
    if (!isCloudSyncAvailable || hasInitialUserSet) {
        Storage2::loadStorageData(currentUser, std::move(cb));
        return;
    }
    // A cloud-synced storage loads nothing before its first user arrives.
    cb();
}

void CloudStorage2::onResume() {
    if (!canLoadData()) {
        return;
    }
    afterSeconds(RESUME_WAIT_SECONDS, [this] {
        if (canLoadData()) {
            gLib.loadStorageData(getName(), currentUser->id, isLegacyRW, true);
        }
    });
}

void CloudStorage2::onStorageData(std::optional<std::string> sData, const UserRef& decryptUser) {
    if (!hasInitialUserSet) {
        return;
    }
    onStorageData(std::move(sData), true, userIdOf(currentUser), currentDataIndex, decryptUser, false);
}

void CloudStorage2::onStorageData(std::optional<std::string> sData, bool isOK,
                                  const std::optional<std::string>& userId, std::int32_t dataIndex,
                                  const UserRef& decryptUser, bool updateTimeoutIndexes) {
    if (checkInNewUserOrNotSame(currentUser, userId)) {
        return;
    }
    if (updateTimeoutIndexes) {
        setUserTimeoutIndex.raise();
        onDataNotReceivedRetryIndex.raise();
    }
    currentDataIndex = dataIndex;
    if (isOK && !sData) {
        // The user has no saved data.
        bool newData = false;
        if (oldData) {
            engine::Map carried = std::move(*oldData);
            oldData.reset();
            setData(currentUser, std::move(carried));
            newData = true;
        } else if (!hasSetData) {
            setData(currentUser, engine::Map());
            newData = true;
        }
        sendDataUpdatedEventFromDataResult(currentUser, newData);
        return;
    }
    if (isOK) {
        // Every saved text goes through the conflict path, also when it equals the local document.
        oldData.reset();
        onConflict(ConflictData(std::move(*sData), decryptUser), false, userId);
        return;
    }
    if (inUserChange) {
        if (!hasSetData) {
            setData(currentUser, engine::Map());
        }
        sendDataUpdatedEventFromUserChanged();
    }
    if (!receivedFirstDataForUser) {
        const std::int32_t retry = onDataNotReceivedRetryIndex.current();
        const float delay = onDataNotReceivedReloadSeconds;
        onDataNotReceivedReloadSeconds = delay * RELOAD_GROWTH;
        afterSeconds(delay, [this, retry, userId] {
            if (checkInNewUserOrNotSame(currentUser, userId)) {
                return;
            }
            if (onDataNotReceivedRetryIndex.isCurrent(retry) && userId) {
                gLib.loadStorageData(getName(), *userId, isLegacyRW, false);
            }
        });
    }
}

// --- Conflicts
// -----------------------------------------------------------------------------------------------

void CloudStorage2::onConflict(ConflictData conflictDataContainer, bool isRealConflict,
                               const std::optional<std::string>& userId) {
    if (checkInNewUserOrNotSame(currentUser, userId)) {
        return;
    }
    if (inConflict) {
        if (!pendingConflicts) {
            pendingConflicts.emplace();
        }
        pendingConflicts->conflicts.push_back(std::move(conflictDataContainer));
        if (isRealConflict) {
            pendingConflicts->hasRealConflicts = true;
        }
        return;
    }
    setUserTimeoutIndex.raise();
    onDataNotReceivedRetryIndex.raise();
    inConflict = true;
    const UserRef u = currentUser;
    const std::optional<std::string> password = conflictDataContainer.cryptUser
                                                    ? documentPassword(conflictDataContainer.cryptUser, true)
                                                    : documentPassword(u, false);
    auto finish = std::make_shared<std::function<void(std::vector<engine::Map>)>>(
        [this, isRealConflict, u](std::vector<engine::Map> conflicts) {
            if (checkInNewUserOrNotSame(currentUser, u)) {
                return;
            }
            if (conflicts.empty()) {
                onFinishConflictCheck(u, false);
            } else {
                onConflictStep2(std::move(conflicts), isRealConflict, u);
            }
        });
    runWorker(
        [this, texts = std::move(conflictDataContainer.dataList), password, finish] {
            std::vector<engine::Map> conflicts;
            for (const std::string& text : texts) {
                std::string why;
                if (std::optional<engine::Map> version = StorageDocument::decode(text, password, &why)) {
                    conflicts.push_back(std::move(*version));
                } else {
                    engine::Log::warning("Storage {}: a conflicting version is dropped: {}", getName(), why);
                }
            }
            postMain(
                [finish, conflicts = std::move(conflicts)]() mutable { (*finish)(std::move(conflicts)); });
        },
        [this, finish](const std::string&) { postMain([finish] { (*finish)({}); }); });
}

void CloudStorage2::onConflictStep2(std::vector<engine::Map> conflicts, bool isRealConflict,
                                    const UserRef& uInfo) {
    std::size_t first = 0;
    if (!hasSetData) {
        setData(uInfo, std::move(conflicts.front()));
        if (conflicts.size() == 1) {
            onFinishConflictCheck(uInfo, true);
            return;
        }
        first = 1;
    }
    for (std::size_t i = first; i < conflicts.size(); ++i) {
        postponeCheckInit = true;
        try {
            if (onHasConflictCB) {
                onHasConflictCB(*this, std::move(conflicts[i]));
            }
        } catch (const std::exception& e) {
            engine::Log::error("Storage {}: merging a conflicting version failed: {}", getName(), e.what());
        }
        postponeCheckInit = false;
    }
    if (!checkHasPendingConflicts(uInfo, false)) {
        forceCommit(isRealConflict);
    }
}

bool CloudStorage2::checkHasPendingConflicts(const UserRef& uInfo, bool forceRealConflictsFromResolve) {
    if (!pendingConflicts || pendingConflicts->conflicts.empty()) {
        return false;
    }
    inConflict = false;
    ConflictData batch = std::move(pendingConflicts->conflicts.front());
    pendingConflicts->conflicts.pop_front();
    onConflict(std::move(batch), forceRealConflictsFromResolve || pendingConflicts->hasRealConflicts,
               userIdOf(uInfo));
    return true;
}

void CloudStorage2::onFinishConflictCheck(const UserRef& uInfo, bool hasNewData) {
    if (checkHasPendingConflicts(uInfo, false)) {
        return;
    }
    inConflict = false;
    resumeParkedSave();
    sendDataUpdatedEventFromDataResult(uInfo, hasNewData);
}

void CloudStorage2::resumeParkedSave() {
    if (!parkedCommitIndex) {
        return;
    }
    const std::int32_t parked = *parkedCommitIndex;
    parkedCommitIndex.reset();
    // A forced save since then has overtaken it and written its changes.
    if (!inCommit || hasWrongCommitIndex(parked)) {
        return;
    }
    inCommit = false;
    needsToCommit = false;
    commit();
}

// --- Saves
// ---------------------------------------------------------------------------------------------------

void CloudStorage2::saveData(const UserRef& uInfo, bool forced, bool resolve, std::int32_t index,
                             SaveCallback cb) {
    static_cast<void>(uInfo);
    if (!forced && inConflict) {
        // Held back: the batch's forced save writes the whole document, or the batch's end starts this one.
        parkedCommitIndex = index;
        return;
    }
    if (forced) {
        parkedCommitIndex.reset();
    }
    const UserRef u = currentUser;
    {
        // Providers are main-thread objects; the save's worker thread gets what it needs of them now.
        std::vector<ProviderCopy> copies;
        for (const std::shared_ptr<BaseStorageProvider>& provider : providers) {
            if (provider->isAvailable()) {
                const std::optional<UserInfo> cryptUser = provider->getCryptUser();
                copies.push_back({provider, documentPassword(cryptUser, true), provider->getData(),
                                  cryptUser ? std::optional<std::string>(cryptUser->id) : std::nullopt});
            }
        }
        std::lock_guard guard(providerCopiesLock);
        providerCopies[index] = std::move(copies);
    }
    auto done = std::make_shared<SaveCallback>(std::move(cb));
    Storage2::saveData(
        u, false, false, index,
        [this, forced, resolve, index, u, done](std::shared_ptr<const std::string> text, bool changed) {
            if (hasWrongCommitIndex(index) || checkInNewUserOrNotSame(currentUser, u)) {
                return;
            }
            if (checkHasPendingConflicts(u, resolve)) {
                parkedCommitIndex = index;
                return;
            }
            if (receivedFirstDataForUser || forced) {
                const bool pushResolve = resolve || resolvePushOwed;
                if (changed || pushResolve) {
                    if (u && isCloudSyncAvailable) {
                        if (!text) {
                            // The save failed; its retry pushes with the resolve flag.
                            resolvePushOwed = pushResolve;
                            onFinishConflictCheck(u, forced);
                            (*done)(text, changed);
                            return;
                        }
                        resolvePushOwed = false;
                        std::weak_ptr<int> alive = lifetime();
                        gLib.setStorageData(
                            getName(), *text, pushResolve, currentDataIndex, u->id, isLegacyRW,
                            [this, alive, u, forced, index, done, text, changed](bool ok) {
                                if (!alive.lock()) {
                                    return;
                                }
                                if (!ok) {
                                    engine::Log::warning(
                                        "Storage {}: the saved games refused the document; the "
                                        "next changed commit pushes it again",
                                        getName());
                                }
                                if (checkInNewUserOrNotSame(currentUser, u)) {
                                    return;
                                }
                                if (checkHasPendingConflicts(u, false)) {
                                    parkedCommitIndex = index;
                                    return;
                                }
                                onFinishConflictCheck(u, forced);
                                (*done)(text, changed);
                            });
                        return;
                    }
                    onFinishConflictCheck(u, forced);
                } else {
                    onFinishConflictCheck(u, false);
                }
            }
            (*done)(text, changed);
        });
}

void CloudStorage2::onPreEncryptDataWorkerThread(const UserRef& uInfo, const std::string* sData, bool,
                                                 const std::optional<std::string>&, std::int32_t index) {
    std::vector<ProviderCopy> copies;
    {
        std::lock_guard guard(providerCopiesLock);
        auto found = providerCopies.find(index);
        if (found == providerCopies.end()) {
            return;
        }
        copies = std::move(found->second);
        providerCopies.erase(found);
    }
    if (!sData) {
        return;
    }
    for (ProviderCopy& copy : copies) {
        std::string text;
        try {
            text = copy.password ? Crypt::encrypt(*sData, *copy.password) : *sData;
        } catch (const std::exception& e) {
            engine::Log::warning("Storage {}: no provider copy for this save: {}", getName(), e.what());
            continue;
        }
        if (copy.data && *copy.data == text) {
            continue;
        }
        postMain([this, provider = copy.provider, uInfo, index, cryptUserId = std::move(copy.cryptUserId),
                  text = std::move(text)]() mutable {
            // The provider may have moved to another user while the copy was encrypted.
            if (provider->isAvailable() && !hasWrongCommitIndex(index) &&
                isSameUser(provider->getCryptUser(), cryptUserId)) {
                provider->setNewData(uInfo, std::move(text));
            }
        });
    }
}

// --- Names and passwords
// -------------------------------------------------------------------------------------

std::string CloudStorage2::getName(const UserRef& uInfo, const std::string& bName, bool force) const {
    if (!uInfo || !(force || isLegacyRW || isCloudSyncAvailable)) {
        return bName;
    }
    std::string cleaned;
    cleaned.reserve(uInfo->id.size());
    for (const char c : uInfo->id) {
        if (c == ';') {
            continue;
        }
        cleaned.push_back(c == '/' || c == '\\' || c == ':' ? '_' : c);
    }
    return bName + "_u" + cleaned;
}

std::string CloudStorage2::getPassword(const UserRef& uInfo, const std::string& p, bool force) const {
    if (!uInfo || (!force && (hasCloudOnlyUserData || (!isLegacyRW && !isCloudSyncAvailable)))) {
        return p;
    }
    const std::string& id = uInfo->id;
    const std::size_t k = std::min(id.size(), PASS_LEN);
    return p.substr(std::min(k, p.size())) + id.substr(id.size() - k);
}

// --- Merge operations
// ----------------------------------------------------------------------------------------

void CloudStorage2::mergeOther(std::string_view key, const engine::Value& value) {
    if (get(key, engine::Value()).isNull()) {
        set(key, value);
    }
}

void CloudStorage2::mergeBool(std::string_view key, const engine::Value& value, bool acceptedState) {
    if (!value.isBool()) {
        engine::Log::warning("Storage {}: merge skips '{}': expected a bool, found a {}", getName(), key,
                             value.kindName());
        return;
    }
    if (value.asBool() == acceptedState) {
        set(key, acceptedState);
    }
}

void CloudStorage2::mergeBiggerInt(std::string_view key, const engine::Value& value) {
    std::int32_t other = 0;
    try {
        other = toInt(value);
    } catch (const std::exception& e) {
        engine::Log::warning("Storage {}: merge skips '{}': {}", getName(), key, e.what());
        return;
    }
    const engine::Value localValue = get(key, engine::Value(std::int32_t{0}));
    std::int32_t local = 0;
    try {
        local = toInt(localValue);
    } catch (const std::exception& e) {
        engine::Log::warning("Storage {}: merge skips '{}': the local value is unusable: {}", getName(), key,
                             e.what());
        return;
    }
    if (local < other) {
        set(key, other);
    }
}

void CloudStorage2::mergeTimedValue(std::string_view key, const engine::Map& newData) {
    const engine::Value* other = newData.find(key);
    if (!other) {
        return;
    }
    const std::string stampKey = std::string(key) + "-t";
    std::optional<std::int32_t> otherStamp;
    if (const engine::Value* stamp = newData.find(stampKey); stamp && !stamp->isNull()) {
        try {
            otherStamp = toInt(*stamp);
        } catch (const std::exception& e) {
            engine::Log::warning("Storage {}: merge skips '{}': its stamp is unusable: {}", getName(), key,
                                 e.what());
            return;
        }
    }
    const engine::Value localStampValue = get(stampKey, engine::Value(std::int32_t{0}));
    std::int32_t localStamp = 0;
    try {
        localStamp = toInt(localStampValue);
    } catch (const std::exception& e) {
        engine::Log::warning("Storage {}: merge skips '{}': its local stamp is unusable: {}", getName(), key,
                             e.what());
        return;
    }
    const bool take = otherStamp && *otherStamp >= 1 ? localStamp < *otherStamp : localStamp == 0;
    if (take) {
        setTimedValue(key, *other);
    }
}

}  // namespace services
