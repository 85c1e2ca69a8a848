#pragma once
// ProgressClock: the moments the progress stores (the lives refill start, challenge reward starts) in the
// packed date-time form, always taken from the engine's wall clock so that tests can set it.

#include "engine/WallClock.h"
#include "services/PackedDateTime.h"

#include <algorithm>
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
    // The moment a packed date-time names, whatever its marker bits hold. The clock's time points span
    // fewer years than the packed form (outside values, 0 among them, can lie at year 1), so a moment out
    // of their range reads as the nearest one they hold.
    static TimePoint unpack(std::int64_t packed) {
        using Ticks =
            std::chrono::duration<std::int64_t, std::ratio<1, services::PackedDateTime::TICKS_PER_SECOND>>;
        // Half the range keeps differences with now representable too.
        constexpr std::int64_t limit = std::chrono::duration_cast<Ticks>(Duration::max()).count() / 2;
        const std::int64_t sinceUnix =
            services::PackedDateTime::ticksOf(packed) - services::PackedDateTime::UNIX_EPOCH_TICKS;
        return TimePoint(std::chrono::duration_cast<Duration>(Ticks{std::clamp(sinceUnix, -limit, limit)}));
    }
};

}  // namespace core
