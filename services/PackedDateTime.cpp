/*
 * Turns clock instants into packed tick counts and measures days between a packed value and an
 * instant.
 */
#include "services/PackedDateTime.h"

#include <chrono>

namespace services {

std::int64_t PackedDateTime::ticksAt(engine::WallClock::TimePoint t) {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, TICKS_PER_SECOND>>;
    // Rounding goes towards the past before 1970 too: 50 ns before the epoch gives -1 tick, where
    // a plain duration_cast would give 0.
    return UNIX_EPOCH_TICKS + std::chrono::floor<Ticks>(t.time_since_epoch()).count();
}

std::int64_t PackedDateTime::packLocal(engine::WallClock::TimePoint t) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(ticksAt(t) & TICKS_MASK) | LOCAL_MARKER);
}

double PackedDateTime::daysFrom(std::int64_t packed, engine::WallClock::TimePoint t) {
    // Both tick counts lie in [0, 2^62), so their difference fits.
    const std::int64_t elapsed = (ticksAt(t) & TICKS_MASK) - ticksOf(packed);
    return static_cast<double>(elapsed) / static_cast<double>(TICKS_PER_DAY);
}

}  // namespace services
