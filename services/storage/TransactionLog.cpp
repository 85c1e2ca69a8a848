/*
 * Converts item logs between their stored text and entry vectors, and folds, sums and merges them.
 * Nothing is kept between calls, and the current time comes from the caller. Sums run in 64 bits
 * and are narrowed only after a range check. The first entry is always taken as the base, and fold
 * relies on the changes after it being in ascending time order.
 */
#include "services/storage/TransactionLog.h"

#include "engine/Crypto.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace services {

namespace {

constexpr std::int64_t kMinInt = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMaxInt = std::numeric_limits<std::int32_t>::max();

bool fits(std::int64_t value) {
    return value >= kMinInt && value <= kMaxInt;
}

// Writes the lowest byte first, so 258 becomes the bytes 2, 1, 0, 0. The unsigned copy keeps the
// shifts free of sign bits.
void appendInt(std::string& bytes, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<char>((bits >> shift) & 0xFFu));
    }
}

}  // namespace

std::int32_t TransactionLog::readInt(std::string_view bytes, std::size_t index) {
    std::uint32_t bits = 0;
    // Each byte goes through unsigned char, because a plain char of 0x80 or more may be negative
    // and would smear ones over the higher bits.
    for (std::size_t i = 0; i < 4; ++i) {
        bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index + i])) << (8 * i);
    }
    return static_cast<std::int32_t>(bits);
}

bool TransactionLog::decode(std::string_view encoded, Entries& entries, std::int32_t& finalValue) {
    std::string bytes;
    try {
        bytes = engine::crypto::base64Decode(encoded);
    } catch (const std::exception&) {
        return false;
    }
    // At least one whole pair is required, so a decoded log always has a base entry.
    if (bytes.size() < 8 || bytes.size() % 8 != 0) {
        return false;
    }
    Entries decoded;
    decoded.reserve(bytes.size() / 8);
    for (std::size_t at = 0; at < bytes.size(); at += 8) {
        decoded.emplace_back(readInt(bytes, at), readInt(bytes, at + 4));
    }
    const std::optional<std::int32_t> sum = valueOf(decoded);
    if (!sum) {
        return false;
    }
    // The outputs are assigned only here, after the last check that can fail.
    entries = std::move(decoded);
    finalValue = *sum;
    return true;
}

std::string TransactionLog::encode(const Entries& entries) {
    std::string bytes;
    bytes.reserve(entries.size() * 8);
    for (const TransactionData& entry : entries) {
        appendInt(bytes, entry.getTime());
        appendInt(bytes, entry.getValue());
    }
    return engine::crypto::base64Encode(bytes);
}

std::optional<std::int32_t> TransactionLog::valueOf(const Entries& entries) {
    // 64 bits hold the sum of any log that fits in memory; only the total has to fit 32 bits.
    std::int64_t sum = 0;
    for (const TransactionData& entry : entries) {
        sum += entry.getValue();
    }
    // Passing the range on the way is fine: 2147483647, +5, -10 gives 2147483642. An empty log
    // sums to 0.
    if (!fits(sum)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(sum);
}

// The log must hold at least its base, since the erase starts just after it. With now 1000000 the
// limit is 395200, so base (0, 10) with changes (300000, 5), (395200, -3), (400000, 7) becomes
// base (395200, 12) with (400000, 7).
void TransactionLog::fold(Entries& entries, std::int32_t now) {
    const std::int64_t limit = static_cast<std::int64_t>(now) - FOLD_AGE_SECONDS;
    std::size_t folded = 0;
    while (entries.size() - folded > 1 && entries[folded + 1].getTime() <= limit) {
        const TransactionData& change = entries[folded + 1];
        const std::int64_t value = static_cast<std::int64_t>(entries.front().getValue()) + change.getValue();
        // A change that would push the base out of 32 bits stays, and so do all after it, which
        // keeps the order and the total intact.
        if (!fits(value)) {
            break;
        }
        entries.front().setTD(change.getTime(), static_cast<std::int32_t>(value));
        ++folded;
    }
    // The folded changes go in one erase, so the remaining entries move only once.
    entries.erase(entries.begin() + 1, entries.begin() + 1 + static_cast<std::ptrdiff_t>(folded));
}

// Example: local (100, 50), (180, -60), (200, -20) and other (150, 30), (200, -20). The other log
// is the target and gains only (180, -60); the sum is -50, so at now 1000 the entry (1000, 50) is
// added and the value is 0.
std::optional<TransactionLog::Merged> TransactionLog::merge(const Entries& local, const Entries& other,
                                                            std::int32_t now) {
    if (local.empty() || other.empty()) {
        return std::nullopt;
    }
    const bool otherIsTarget = other.front().getTime() >= local.front().getTime();
    Entries target = otherIsTarget ? other : local;
    const Entries& source = otherIsTarget ? local : other;

    const std::int32_t baseTime = target.front().getTime();
    std::unordered_set<std::int32_t> times;
    for (const TransactionData& entry : target) {
        times.insert(entry.getTime());
    }
    bool appended = false;
    for (const TransactionData& entry : source) {
        // The source's own base never passes this test, as its time is not after the target's. At
        // equal times the target's entry stands, whatever the source's value.
        if (entry.getTime() <= baseTime || times.contains(entry.getTime())) {
            continue;
        }
        target.push_back(entry);
        appended = true;
    }
    if (appended) {
        // Sorting starts after the base, which has to stay first.
        std::stable_sort(
            target.begin() + 1, target.end(),
            [](const TransactionData& a, const TransactionData& b) { return a.getTime() < b.getTime(); });
    }

    std::int64_t sum = 0;
    for (const TransactionData& entry : target) {
        sum += entry.getValue();
    }
    Merged merged;
    if (sum < 0) {
        const std::int64_t lift = -sum;
        const std::int32_t last = target.back().getTime();
        // A sum of -2147483648 has no positive 32-bit counterpart, and after a last entry at the
        // largest time no later stamp exists; both give up the merge.
        if (!fits(lift) || (last >= now && last == std::numeric_limits<std::int32_t>::max())) {
            return std::nullopt;
        }
        // With last 500 and now 450 the stamp is 501.
        target.emplace_back(last >= now ? last + 1 : now, static_cast<std::int32_t>(lift));
        merged.value = 0;
    } else if (!fits(sum)) {
        return std::nullopt;
    } else {
        merged.value = static_cast<std::int32_t>(sum);
    }
    merged.entries = std::move(target);
    return merged;
}

}  // namespace services
