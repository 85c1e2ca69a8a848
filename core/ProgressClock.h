#pragma once
// ProgressClock: the moments the progress stores (the lives refill start, challenge reward starts) in the
// packed date-time form, always taken from the engine's wall clock so that tests can set it.

#include "engine/WallClock.h"
#include "services/PackedDateTime.h"

#include <chrono>
#include <cstdint>

namespace core {

class ProgressClock {
public:
    using TimePoint = engine::WallClock::TimePoint;
    using Duration = TimePoint::duration;

    static TimePoint now() { return engine::WallClock::now(); }
    // Now as a local-clock packed date-time (never 0 or -1).
    static std::int64_t packNow() { return services::PackedDateTime::packLocal(now()); }
    // The moment a packed date-time names, whatever its marker bits hold.
    static TimePoint unpack(std::int64_t packed) {
        using Ticks =
            std::chrono::duration<std::int64_t, std::ratio<1, services::PackedDateTime::TICKS_PER_SECOND>>;
        const Ticks sinceUnix{services::PackedDateTime::ticksOf(packed) -
                              services::PackedDateTime::UNIX_EPOCH_TICKS};
        return TimePoint(std::chrono::duration_cast<Duration>(sinceUnix));
    }
    // Whole and fractional seconds from a packed moment to now (negative when it lies after now).
    static double secondsSince(std::int64_t packed) {
        return std::chrono::duration<double>(now() - unpack(packed)).count();
    }
};

}  // namespace core
