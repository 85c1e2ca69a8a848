// Fuzzes the transaction-log reader and the rules applied to logs from another device. The input is one
// stored log text, or two separated by '|' (a local and another device's log of one item). A log that
// reads must encode back to a text that reads as the same entries; a merge that succeeds must give a value
// of at least 0 that is the sum of the merged log; folding must keep the log's value.

#include "services/storage/TransactionLog.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using services::TransactionLog;

namespace {

bool read(std::string_view text, TransactionLog::Entries& entries, std::int32_t& value) {
    if (!TransactionLog::decode(text, entries, value)) {
        return false;
    }
    TransactionLog::Entries again;
    std::int32_t againValue = 0;
    if (!TransactionLog::decode(TransactionLog::encode(entries), again, againValue) || again != entries ||
        againValue != value) {
        __builtin_trap();
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t bar = input.find('|');
    TransactionLog::Entries local;
    std::int32_t localValue = 0;
    if (!read(input.substr(0, bar), local, localValue)) {
        return 0;
    }
    // "Now" comes from the log itself so that folds and lifts happen.
    const std::int32_t now = local.back().getTime();
    TransactionLog::Entries folded = local;
    TransactionLog::fold(folded, now);
    if (TransactionLog::valueOf(folded) != localValue || folded.empty()) {
        __builtin_trap();
    }
    if (bar == std::string_view::npos) {
        return 0;
    }
    TransactionLog::Entries other;
    std::int32_t otherValue = 0;
    if (!read(input.substr(bar + 1), other, otherValue)) {
        return 0;
    }
    const std::optional<TransactionLog::Merged> merged = TransactionLog::merge(local, other, now);
    if (merged && (merged->value < 0 || TransactionLog::valueOf(merged->entries) != merged->value ||
                   merged->entries.empty())) {
        __builtin_trap();
    }
    return 0;
}
