#pragma once
// TransactionData: one entry of an item's transaction log. In the base entry (the first) the value is the
// accumulated value; in every other entry it is a change.

#include <cstdint>

namespace services {

class TransactionData {
public:
    TransactionData(std::int32_t entryTime, std::int32_t entryValue) : time(entryTime), value(entryValue) {}

    [[nodiscard]] std::int32_t getTime() const { return time; }
    [[nodiscard]] std::int32_t getValue() const { return value; }
    void setTD(std::int32_t newTime, std::int32_t newValue) {
        time = newTime;
        value = newValue;
    }

    friend bool operator==(const TransactionData&, const TransactionData&) = default;

private:
    // Whole seconds since the log's reference date.
    std::int32_t time;
    std::int32_t value;
};

}  // namespace services
