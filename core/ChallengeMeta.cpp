/*
 * Reads a saved 64-bit value as one of two markers or as a start moment. dt is filled for a moment
 * only, so hasEnded and getTimeLeft rule out both markers before they dereference it; getTimeLeft
 * leaves the lives marker to hasEnded.
 */
#include "core/ChallengeMeta.h"

#include <stdexcept>

namespace core {

ChallengeMeta::ChallengeMeta(std::string challengeId, std::int64_t value)
    : id(std::move(challengeId)), t(value) {
    if (t != WAITING && t != LIVES_COMPLETED) {
        dt = ProgressClock::unpack(t);
    }
}

bool ChallengeMeta::hasEnded() const {
    if (t == WAITING) {
        return false;
    }
    if (t == LIVES_COMPLETED) {
        return true;
    }
    return ProgressClock::now() - *dt > std::chrono::seconds(REWARD_SECONDS);
}

ProgressClock::Duration ChallengeMeta::getTimeLeft() const {
    if (t == WAITING) {
        throw std::logic_error("Challenge reward has not started yet");
    }
    if (hasEnded()) {
        throw std::logic_error("Challenge reward has already ended");
    }
    return *dt + std::chrono::seconds(REWARD_SECONDS) - ProgressClock::now();
}

}  // namespace core
