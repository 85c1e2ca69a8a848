/*
 * Checks the conversion between wall-clock times and 64-bit packed values, whose low bits count
 * 100-nanosecond ticks and whose top two bits are markers. Packing and unpacking are tested
 * against fixed instants first, then day differences, which must ignore the markers.
 */
#include "services/PackedDateTime.h"

#include <gtest/gtest.h>

#include <chrono>

using services::PackedDateTime;
using TimePoint = engine::WallClock::TimePoint;

namespace {

TEST(PackedDateTime, ALocalTimeIsItsUtcTicksWithTheTopBitSet) {
    struct Case {
        const char* name;
        TimePoint time;
        std::int64_t ticks;
        std::int64_t packed;
    };
    // Setting the top bit equals adding INT64_MIN, which makes the packed values negative. Minus
    // 50 nanoseconds is half a tick, and flooring gives -1 where truncation would give 0.
    const Case cases[] = {
        {"2024-01-01 00:00 UTC", TimePoint(std::chrono::seconds(1704067200)), 638396640000000000,
         -8584975396854775808},
        {"1970-01-01 00:00 UTC", TimePoint(), PackedDateTime::UNIX_EPOCH_TICKS,
         PackedDateTime::UNIX_EPOCH_TICKS + INT64_MIN},
        {"0.5 microseconds before 1970 rounds down", TimePoint(std::chrono::nanoseconds(-50)),
         PackedDateTime::UNIX_EPOCH_TICKS - 1, PackedDateTime::UNIX_EPOCH_TICKS - 1 + INT64_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PackedDateTime::ticksAt(c.time), c.ticks);
        EXPECT_EQ(PackedDateTime::packLocal(c.time), c.packed);
        EXPECT_EQ(PackedDateTime::ticksOf(c.packed), c.ticks);
    }
}

TEST(PackedDateTime, DaysAreCountedInTicksWhateverTheMarkerBitsHold) {
    const TimePoint now(std::chrono::seconds(1704067200));
    const std::int64_t ticks = PackedDateTime::ticksAt(now) - 21 * PackedDateTime::TICKS_PER_DAY;
    // Bit 62 is the other marker; present-day tick counts stay well below it, so setting it leaves
    // the ticks intact.
    const std::int64_t utcKind = ticks | (std::int64_t{1} << 62);
    EXPECT_DOUBLE_EQ(PackedDateTime::daysFrom(ticks, now), 21.0);
    EXPECT_DOUBLE_EQ(PackedDateTime::daysFrom(PackedDateTime::packLocal(now - std::chrono::hours(12)), now),
                     0.5);
    EXPECT_DOUBLE_EQ(PackedDateTime::daysFrom(utcKind, now), 21.0);
    // Outside values never overflow: the largest tick count lies far in the future.
    EXPECT_LT(PackedDateTime::daysFrom(INT64_MAX, now), -1e6);
    // INT64_MIN is the top bit alone, so it unpacks to tick 0, which is 738885 days before now.
    EXPECT_GT(PackedDateTime::daysFrom(INT64_MIN, now), 7e5);
}

}  // namespace
