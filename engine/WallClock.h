#pragma once
// WallClock: the calendar clock (UTC), as opposed to the frame clock of Time. Stored time stamps are taken
// from it; tests fix it so that stamps and ages are exact.

#include <chrono>
#include <optional>

namespace engine {

class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // The fixed time while one is set, else the system clock. Thread-safe.
    static TimePoint now();
    // Fixes the clock at a time (tests); nullopt returns to the system clock.
    static void setFixed(std::optional<TimePoint> fixed);
};

}  // namespace engine
