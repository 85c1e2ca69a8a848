#pragma once
// TransactionLog: the stored form of one item's log and the pure operations on logs. The stored form is the
// Base64 text (standard alphabet, padded) of little-endian 32-bit pairs: (base time, base value), then one
// (time, change) per change in ascending time order. The item's value is the base value plus every change.

#include "services/storage/TransactionData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

class TransactionLog {
public:
    using Entries = std::vector<TransactionData>;

    // Changes this many seconds old or older are folded into the base at a commit.
    static constexpr std::int32_t FOLD_AGE_SECONDS = 604800;

    // Decodes a stored log into its entries and value. False, with the outputs untouched, when the text is
    // not Base64, its bytes are fewer than 8 or not a multiple of 8, or its value does not fit 32 bits.
    static bool decode(std::string_view encoded, Entries& entries, std::int32_t& finalValue);
    // The little-endian 32-bit integer at byte index of bytes (which must hold index + 4 bytes).
    static std::int32_t readInt(std::string_view bytes, std::size_t index);
    // The stored text of a log.
    static std::string encode(const Entries& entries);

    // Folds into the base every change, oldest first, whose time is at or before now - FOLD_AGE_SECONDS;
    // stops at the first newer change. The base takes the time of the last change folded into it.
    static void fold(Entries& entries, std::int32_t now);

    // The sum of a log (base value plus changes), or nullopt when it does not fit 32 bits.
    static std::optional<std::int32_t> valueOf(const Entries& entries);

    struct Merged {
        Entries entries;
        std::int32_t value = 0;
    };
    // Merges another device's log of an item into the local one. The target is the log with the later base
    // time (the other one on equal base times); the other log's entries newer than the target's base and
    // with times the target lacks are added, in time order. A negative sum is lifted to 0 by a correcting
    // entry stamped now, or just after the target's last entry when that is not before now, so that times
    // stay strictly ascending. nullopt when the merged value would not fit 32 bits.
    static std::optional<Merged> merge(const Entries& local, const Entries& other, std::int32_t now);
};

}  // namespace services
