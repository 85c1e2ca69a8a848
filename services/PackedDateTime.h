#pragma once
// PackedDateTime: the binary date-time form stored in the saves: a 64-bit integer whose low 62 bits count
// 100-nanosecond ticks since 0001-01-01 00:00 UTC and whose top bit marks a time taken on the local clock,
// so a stored local time is a negative number. 0 means none.

#include "engine/WallClock.h"

#include <cstdint>

namespace services {

class PackedDateTime {
public:
    static constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
    static constexpr std::int64_t TICKS_PER_DAY = TICKS_PER_SECOND * 86'400;
    // Ticks from 0001-01-01 to 1970-01-01, both UTC.
    static constexpr std::int64_t UNIX_EPOCH_TICKS = 621'355'968'000'000'000;
    static constexpr std::uint64_t LOCAL_MARKER = std::uint64_t{1} << 63;
    static constexpr std::int64_t TICKS_MASK = (std::int64_t{1} << 62) - 1;

    // The instant t, marked as a local time.
    static std::int64_t packLocal(engine::WallClock::TimePoint t);
    // The instant's ticks: the low 62 bits, whatever the marker bits hold.
    static std::int64_t ticksOf(std::int64_t packed) { return packed & TICKS_MASK; }
    // Ticks of t since 0001-01-01 UTC (t rounded down to a whole tick).
    static std::int64_t ticksAt(engine::WallClock::TimePoint t);
    // Days, with fraction, from the packed instant to t; negative when it lies after t. Exact in ticks for
    // any stored value, so an outside value cannot overflow it.
    static double daysFrom(std::int64_t packed, engine::WallClock::TimePoint t);
};

}  // namespace services
