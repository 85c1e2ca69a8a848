/*
 * Pins down the transaction log: its stored text, the folding of old changes into the base entry,
 * and the merging of two logs. A log is a list of time and change pairs whose first entry is the
 * base, and the item's value is the sum of all changes. The format tests compare with bytes built
 * here by hand, while fold and merge run through tables of logs before and after. Sums that leave
 * 32 bits are refused or left unfolded throughout.
 */
#include "services/storage/TransactionLog.h"

#include "engine/Crypto.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using services::TransactionData;
using services::TransactionLog;
using Entries = TransactionLog::Entries;

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Builds the expected bytes independently of the encoder and of the machine's byte order: 100
// becomes 64 00 00 00 and -2 becomes FE FF FF FF in hexadecimal. The cast to unsigned makes the
// shifts work on the plain bit pattern.
std::string bytesOf(const std::vector<std::int32_t>& ints) {
    std::string bytes;
    for (const std::int32_t value : ints) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>((bits >> shift) & 0xFFu));
        }
    }
    return bytes;
}

}  // namespace

TEST(TransactionLogFormat, EncodesLittleEndianPairsAsPaddedBase64) {
    // Two pairs of two 4-byte integers are 16 bytes, so 24 characters ending in "==".
    EXPECT_EQ(TransactionLog::encode({{100, 0}, {100, 4}}), "ZAAAAAAAAABkAAAABAAAAA==");
    // Negative and extreme values keep their two's-complement bytes, least significant first.
    const Entries extremes{{-1, kMin + 5}, {kMax, -2}};
    EXPECT_EQ(TransactionLog::encode(extremes),
              engine::crypto::base64Encode(bytesOf({-1, kMin + 5, kMax, -2})));

    Entries decoded;
    std::int32_t value = 0;
    ASSERT_TRUE(TransactionLog::decode("ZAAAAAAAAABkAAAABAAAAA==", decoded, value));
    EXPECT_EQ(decoded, (Entries{{100, 0}, {100, 4}}));
    // decode also returns the sum of the changes, here 0 + 4.
    EXPECT_EQ(value, 4);
    // decoded still holds the earlier log, so this also shows that decode replaces the entries and
    // does not append. The changes sum to kMin + 3, which fits.
    ASSERT_TRUE(TransactionLog::decode(TransactionLog::encode(extremes), decoded, value));
    EXPECT_EQ(decoded, extremes);
    // Only the total has to fit 32 bits, not every partial sum.
    ASSERT_TRUE(
        TransactionLog::decode(TransactionLog::encode({{1, kMax}, {2, kMax}, {3, -kMax}}), decoded, value));
    EXPECT_EQ(value, kMax);
}

TEST(TransactionLogFormat, RejectsTextsThatAreNotALog) {
    struct Case {
        const char* what;
        std::string text;
    };
    // A pair takes 8 bytes, so 7 and 12 bytes cannot be whole pairs. The last two logs are well
    // formed, but their sums are kMax + 1 and kMin - 1.
    const std::vector<Case> cases{
        {"empty", ""},
        {"7 bytes", engine::crypto::base64Encode(std::string(7, '\1'))},
        {"12 bytes", engine::crypto::base64Encode(std::string(12, '\1'))},
        {"not Base64", "ZAAAAAAAAAB!AAAABAAAAA=="},
        {"Base64 without padding", "ZAAAAAAAAABkAAAABAAAAA"},
        {"value beyond 32 bits", engine::crypto::base64Encode(bytesOf({1, kMax, 2, 1}))},
        {"value below 32 bits", engine::crypto::base64Encode(bytesOf({1, kMin, 2, -1}))},
    };
    for (const Case& c : cases) {
        // Recognisable starting values, so that a failed decode that wrote anything would show.
        Entries entries{{1, 1}};
        std::int32_t value = 9;
        EXPECT_FALSE(TransactionLog::decode(c.text, entries, value)) << c.what;
        EXPECT_EQ(entries, (Entries{{1, 1}})) << c.what << ": outputs untouched";
        EXPECT_EQ(value, 9) << c.what;
    }
}

TEST(TransactionLogFold, FoldsChangesSevenDaysOldOrOlderUpToTheFirstNewerOne) {
    constexpr std::int32_t now = 10'000'000;
    constexpr std::int32_t week = TransactionLog::FOLD_AGE_SECONDS;
    struct Case {
        const char* what;
        Entries before;
        Entries after;
    };
    // In the third case the changes at now - 700000 and now - week are both old enough: 2 + 1 + 2
    // = 5 goes into the base, which takes the later of the two times. In the fourth, an old change
    // behind a newer one stays, because folding goes in list order and does not skip.
    const std::vector<Case> cases{
        {"exactly seven days old is folded", {{0, 0}, {now - week, 3}}, {{now - week, 3}}},
        {"one second younger is not", {{0, 0}, {now - week + 1, 3}}, {{0, 0}, {now - week + 1, 3}}},
        {"base takes the newest folded time",
         {{5, 2}, {now - 700000, 1}, {now - week, 2}, {now - 10, 4}},
         {{now - week, 5}, {now - 10, 4}}},
        {"stops at the first newer change",
         {{0, 0}, {now - 5, 1}, {now - week, 2}},
         {{0, 0}, {now - 5, 1}, {now - week, 2}}},
        {"a base alone stays", {{7, 7}}, {{7, 7}}},
        {"a fold that would overflow stops", {{0, kMax}, {now - week, 1}}, {{0, kMax}, {now - week, 1}}},
    };
    for (const Case& c : cases) {
        Entries entries = c.before;
        TransactionLog::fold(entries, now);
        EXPECT_EQ(entries, c.after) << c.what;
    }
}

TEST(TransactionLogMerge, AddsTheOtherSidesChangesByTheirTimes) {
    // Later than every entry but the one at 2000, which stands for a clock that ran ahead.
    constexpr std::int32_t now = 1000;
    struct Case {
        const char* what;
        Entries local;
        Entries other;
        Entries merged;
        std::int32_t value;
    };
    // The log with the later base is the target, and on equal times the other one. Only changes
    // newer than its base and at times it lacks are added. In the third case the base is 50, so 10
    // and 40 are skipped, 55 is added and 60 keeps the target's change: 7 + 3 + 1 = 11. A sum of
    // -2 is lifted by a further entry of 2, stamped now or one second after the last entry,
    // whichever is later.
    const std::vector<Case> cases{
        {"both appended to a shared log",
         {{10, 0}, {10, 5}, {20, -1}},
         {{10, 0}, {10, 5}, {30, -1}},
         {{10, 0}, {10, 5}, {20, -1}, {30, -1}},
         3},
        {"equal base times: the other log is the target and gets the local newer changes",
         {{10, 0}, {15, 2}, {25, 1}},
         {{10, 1}, {20, 4}},
         {{10, 1}, {15, 2}, {20, 4}, {25, 1}},
         8},
        {"a later local base is the target; the other's folded or known changes are skipped",
         {{50, 7}, {60, 1}},
         {{10, 0}, {10, 5}, {40, 2}, {55, 3}, {60, 9}},
         {{50, 7}, {55, 3}, {60, 1}},
         11},
        {"a new source log's first change shares the target's base time and is not added",
         {{100, 0}, {100, 4}},
         {{100, 0}, {100, 2}},
         {{100, 0}, {100, 2}},
         2},
        {"nothing new keeps the target as it is",
         {{10, 0}, {10, 5}},
         {{10, 0}, {10, 5}},
         {{10, 0}, {10, 5}},
         5},
        {"a negative sum is lifted to 0 by an entry stamped now",
         {{10, 0}, {10, 1}, {20, -1}},
         {{10, 0}, {10, 1}, {30, -2}},
         {{10, 0}, {10, 1}, {20, -1}, {30, -2}, {now, 2}},
         0},
        {"the lift comes after the last entry when the other clock ran ahead",
         {{10, 0}, {10, 1}, {2000, -3}},
         {{10, 0}, {10, 1}},
         {{10, 0}, {10, 1}, {2000, -3}, {2001, 2}},
         0},
    };
    for (const Case& c : cases) {
        const std::optional<TransactionLog::Merged> merged = TransactionLog::merge(c.local, c.other, now);
        // Must be fatal, since the lines below dereference the result.
        ASSERT_TRUE(merged) << c.what;
        EXPECT_EQ(merged->entries, c.merged) << c.what;
        EXPECT_EQ(merged->value, c.value) << c.what;
        EXPECT_EQ(TransactionLog::valueOf(merged->entries), std::optional<std::int32_t>(merged->value))
            << c.what << ": the stored log sums to the item's value";
    }
}

TEST(TransactionLogMerge, RefusesAMergeWhoseValueLeaves32Bits) {
    // The local base at 10 is later than 5, so the change at 20 is added to it: kMax + 1 does not
    // fit, and the result is empty.
    EXPECT_FALSE(TransactionLog::merge({{10, kMax}}, {{5, 0}, {20, 1}}, 100));
    EXPECT_FALSE(TransactionLog::merge({{10, kMin}}, {{5, 0}, {20, -1}}, 100)) << "the lift would not fit";
}
