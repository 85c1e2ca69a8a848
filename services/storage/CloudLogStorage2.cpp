#include "services/storage/CloudLogStorage2.h"

#include "engine/Log.h"
#include "services/storage/TransactionLog.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace services {

CloudLogStorage2::CloudLogStorage2(std::string storageName, std::optional<std::string> password,
                                   bool legacyRW, BaseCore& core, InitialDataLoadCallback initialDataLoad,
                                   Providers storageProviders)
    : CloudStorage2(
          std::move(storageName), std::move(password), legacyRW, core,
          [](CloudStorage2& storage, bool userChanged) {
              static_cast<CloudLogStorage2&>(storage).onStorageDataUpdated(userChanged);
          },
          [](CloudStorage2& storage, engine::Map newData) {
              static_cast<CloudLogStorage2&>(storage).onStorageHasConflict(std::move(newData));
          },
          std::move(initialDataLoad), std::move(storageProviders)) {}

CloudLogStorage2::~CloudLogStorage2() {
    waitForWorkers();
}

void CloudLogStorage2::setOnDataUpdatedConflictCallback(DataChangedCallback dataChanged,
                                                        DataConflictCallback dataConflict) {
    dataChangedCB = std::move(dataChanged);
    dataConflictCB = std::move(dataConflict);
}

std::int32_t CloudLogStorage2::getCurrentTime() {
    const auto seconds =
        std::chrono::floor<std::chrono::seconds>(engine::WallClock::now()).time_since_epoch().count();
    return static_cast<std::int32_t>(seconds - REF_DATE);
}

bool CloudLogStorage2::readEncodedData(std::string_view encodedData, std::vector<TransactionData>& td,
                                       std::int32_t& finalValue) {
    return TransactionLog::decode(encodedData, td, finalValue);
}

std::int32_t CloudLogStorage2::readInt(std::string_view a, std::size_t index) {
    return TransactionLog::readInt(a, index);
}

std::optional<std::int32_t> CloudLogStorage2::itemOfKey(std::string_view key) {
    const std::string_view prefix = LOG_KEY_PREFIX;
    if (!key.starts_with(prefix)) {
        return std::nullopt;
    }
    const std::string_view digits = key.substr(prefix.size());
    std::int32_t item = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), item);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    // Only the form this storage writes, so that two keys never name one item.
    if (digits != std::to_string(item)) {
        return std::nullopt;
    }
    return item;
}

std::int32_t CloudLogStorage2::getItemValue(std::int32_t item, std::int32_t def) const {
    auto found = finalValues.find(item);
    return found == finalValues.end() ? def : found->second;
}

void CloudLogStorage2::markChanged(std::int32_t item) {
    if (std::find(changes.begin(), changes.end(), item) == changes.end()) {
        changes.push_back(item);
    }
}

CloudLogStorage2& CloudLogStorage2::addTransaction(std::int32_t item, std::int32_t value) {
    std::int32_t old = 0;
    if (auto found = finalValues.find(item); found != finalValues.end()) {
        old = found->second;
    }
    finalValues[item] = value;
    std::int32_t t = getCurrentTime();
    std::vector<TransactionData>& log = tItems[item];
    if (!log.empty()) {
        // Times within a log strictly increase, also for several changes in one second.
        if (log.back().getTime() >= t) {
            t = log.back().getTime() + 1;
        }
    } else {
        log.emplace_back(t, 0);
    }
    // A change too large for 32 bits is logged in two steps.
    std::int64_t change = static_cast<std::int64_t>(value) - old;
    do {
        const std::int64_t step = std::clamp<std::int64_t>(change, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max());
        log.emplace_back(t, static_cast<std::int32_t>(step));
        change -= step;
        ++t;
    } while (change != 0);
    markChanged(item);
    return *this;
}

void CloudLogStorage2::onStorageDataUpdated(bool userChanged) {
    if (dataChangedCB) {
        dataChangedCB(userChanged);
    }
}

void CloudLogStorage2::onNewDataLoaded(const UserRef&) {
    finalValues.clear();
    tItems.clear();
    changes.clear();
    const std::optional<engine::Map>& document = getData();
    if (!document) {
        return;
    }
    for (const auto& [key, value] : *document) {
        if (!key.starts_with(LOG_KEY_PREFIX)) {
            continue;
        }
        const std::optional<std::int32_t> item = itemOfKey(key);
        std::vector<TransactionData> log;
        std::int32_t sum = 0;
        if (!item || !value.isString() || !readEncodedData(value.asString(), log, sum)) {
            engine::Log::warning(
                "Storage {}: the transaction log '{}' cannot be read; the item reads as absent", getName(),
                key);
            continue;
        }
        tItems[*item] = std::move(log);
        finalValues[*item] = sum;
    }
}

void CloudLogStorage2::onDataPreCommit() {
    const std::int32_t now = getCurrentTime();
    for (const std::int32_t item : changes) {
        auto found = tItems.find(item);
        if (found == tItems.end()) {
            continue;
        }
        TransactionLog::fold(found->second, now);
        set(LOG_KEY_PREFIX + std::to_string(item), TransactionLog::encode(found->second));
    }
    changes.clear();
}

void CloudLogStorage2::onStorageHasConflict(engine::Map newData) {
    std::vector<std::string> logKeys;
    for (const auto& [key, value] : newData) {
        if (!key.starts_with(LOG_KEY_PREFIX)) {
            continue;
        }
        logKeys.push_back(key);
        const std::optional<std::int32_t> item = itemOfKey(key);
        std::vector<TransactionData> other;
        std::int32_t otherValue = 0;
        if (!item || !value.isString() || !readEncodedData(value.asString(), other, otherValue)) {
            engine::Log::warning(
                "Storage {}: the other version's transaction log '{}' cannot be read; it is skipped",
                getName(), key);
            continue;
        }
        auto local = tItems.find(*item);
        if (local == tItems.end()) {
            tItems[*item] = std::move(other);
            finalValues[*item] = otherValue;
            markChanged(*item);
            continue;
        }
        std::optional<TransactionLog::Merged> merged =
            TransactionLog::merge(local->second, other, getCurrentTime());
        if (!merged) {
            engine::Log::warning(
                "Storage {}: merging the transaction log '{}' would overflow; the local log is kept",
                getName(), key);
            continue;
        }
        local->second = std::move(merged->entries);
        finalValues[*item] = merged->value;
        markChanged(*item);
    }
    if (!dataConflictCB) {
        return;
    }
    for (const std::string& key : logKeys) {
        newData.erase(key);
    }
    dataConflictCB(*this, std::move(newData));
}

}  // namespace services
