/*
 * Gives the system time, or a fixed one that all threads share through two atomics.
 */
#include "engine/WallClock.h"

#include <atomic>
#include <cstdint>

namespace engine {

namespace {
std::atomic<bool> isFixed{false};
std::atomic<std::int64_t> fixedNanoseconds{0};
}  // namespace

WallClock::TimePoint WallClock::now() {
    if (isFixed.load()) {
        return TimePoint(std::chrono::duration_cast<TimePoint::duration>(
            std::chrono::nanoseconds(fixedNanoseconds.load())));
    }
    return std::chrono::system_clock::now();
}

void WallClock::setFixed(std::optional<TimePoint> fixed) {
    if (fixed) {
        // Stored before the flag is raised, so a now() that sees the flag finds this time and not
        // the initial zero.
        fixedNanoseconds.store(
            std::chrono::duration_cast<std::chrono::nanoseconds>(fixed->time_since_epoch()).count());
    }
    isFixed.store(fixed.has_value());
}

}  // namespace engine
