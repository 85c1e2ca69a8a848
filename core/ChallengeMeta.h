#pragma once
// ChallengeMeta: the read-only view of one completed challenge's saved value under "cgs": -1 completed with
// lives (no timer), 0 completed with a power-up whose hour has not started, otherwise the packed local
// moment the hour started.

#include "core/ProgressClock.h"

#include <cstdint>
#include <optional>
#include <string>

namespace core {

class ChallengeMeta {
public:
    static constexpr std::int64_t LIVES_COMPLETED = -1;
    static constexpr std::int64_t WAITING = 0;
    static constexpr std::int64_t REWARD_SECONDS = 3600;

    ChallengeMeta(std::string challengeId, std::int64_t value);

    [[nodiscard]] const std::string& getId() const { return id; }
    [[nodiscard]] std::int64_t getValue() const { return t; }
    [[nodiscard]] bool hasStarted() const { return t != WAITING; }
    // -1: true; 0: false; a moment: more than an hour has passed since it.
    [[nodiscard]] bool hasEnded() const;
    // (start + 1 hour) - now; std::logic_error "Challenge reward has not started yet" while waiting and
    // "Challenge reward has already ended" once ended.
    [[nodiscard]] ProgressClock::Duration getTimeLeft() const;

    std::string id;
    std::int64_t t;
    std::optional<ProgressClock::TimePoint> dt;
};

}  // namespace core
