#pragma once
// CloudLogStorage2: a cloud storage that keeps integer items as transaction logs. Instead of a bare value an
// item stores a base entry and the time-stamped changes made since, so that two devices that changed the
// same item merge by adding up both sides' changes instead of letting one side win. Logs are stored under
// "i|d" + the item number (TransactionLog); changes seven days old or older are folded into the base at a
// commit. The storage merges the logs of a conflicting version itself and hands the rest of that version to
// its owner's conflict callback.

#include "services/storage/CloudStorage2.h"
#include "services/storage/TransactionData.h"

#include <map>

namespace services {

class CloudLogStorage2 : public CloudStorage2 {
public:
    // The zero of log times: 2016-10-25 16:24:32 UTC, in seconds since 1970-01-01 UTC.
    static constexpr std::int64_t REF_DATE = 1477412672;
    static constexpr const char* LOG_KEY_PREFIX = "i|d";

    using DataChangedCallback = std::function<void(bool userChanged)>;
    using DataConflictCallback = std::function<void(CloudLogStorage2& storage, engine::Map newData)>;

    CloudLogStorage2(std::string name, std::optional<std::string> password, bool isLegacyRW, BaseCore& core,
                     InitialDataLoadCallback onInitialDataLoad, Providers providers);
    ~CloudLogStorage2() override;

    // The owner's data-updated event and its merge of the keys that are not logs.
    void setOnDataUpdatedConflictCallback(DataChangedCallback dataChanged, DataConflictCallback dataConflict);

    // The item's current value, or def when it has no log.
    std::int32_t getItemValue(std::int32_t item, std::int32_t def) const;
    // Sets the item to value by logging the change; the caller commits.
    CloudLogStorage2& addTransaction(std::int32_t item, std::int32_t value);

    void onStorageDataUpdated(bool userChanged);
    // Merges the logs of another version, then hands the version without its log keys to the owner.
    void onStorageHasConflict(engine::Map newData);

    // The log time of now: whole seconds from REF_DATE to the current UTC time.
    static std::int32_t getCurrentTime();
    static bool readEncodedData(std::string_view encodedData, std::vector<TransactionData>& td,
                                std::int32_t& finalValue);
    static std::int32_t readInt(std::string_view a, std::size_t index);

    // The item number of a log key ("i|d" + a decimal 32-bit number written without leading zeros).
    static std::optional<std::int32_t> itemOfKey(std::string_view key);

protected:
    void onNewDataLoaded(const UserRef& uInfo) override;
    void onDataPreCommit() override;

private:
    void markChanged(std::int32_t item);

    DataChangedCallback dataChangedCB;
    DataConflictCallback dataConflictCB;
    std::map<std::int32_t, std::int32_t> finalValues;
    std::map<std::int32_t, std::vector<TransactionData>> tItems;
    // Items changed since the last commit, in the order they changed.
    std::vector<std::int32_t> changes;
};

}  // namespace services
