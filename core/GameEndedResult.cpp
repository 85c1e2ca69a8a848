/*
 * Carries one end-of-run outcome: a type, the data that goes with it and the action that launches
 * it. The constructor chosen decides which of two callbacks is filled, and the type decides which
 * of start() and startReward() may run it. Both throw std::logic_error on a mismatch or an empty
 * callback, before the completion is passed on.
 */
#include "core/GameEndedResult.h"

#include <stdexcept>
#include <utility>

namespace core {

const char* toString(GameEndType type) {
    switch (type) {
        case GameEndType::NONE:
            return "NONE";
        case GameEndType::REWARD_VIDEO:
            return "REWARD_VIDEO";
        case GameEndType::RATE_GAME:
            return "RATE_GAME";
        case GameEndType::FB_LOGIN:
            return "FB_LOGIN";
        case GameEndType::FB_SHARE_ZONE:
            return "FB_SHARE_ZONE";
        case GameEndType::NEW_SHIP:
            return "NEW_SHIP";
        case GameEndType::ARCADE:
            return "ARCADE";
        case GameEndType::CHALLENGE:
            return "CHALLENGE";
    }
    // Reached only by a value outside the cases above, such as a cast integer, so error texts can
    // still be built.
    return "UNKNOWN";
}

GameEndedResult::GameEndedResult(std::string ship, StartCB start)
    : endType(GameEndType::NEW_SHIP), shipId(std::move(ship)), baseStartCB(std::move(start)) {}

GameEndedResult::GameEndedResult(GameEndType type, StartCB start)
    : endType(type), baseStartCB(std::move(start)) {}

GameEndedResult::GameEndedResult(GameEndType type, std::string challenge, StartCB start)
    : endType(type), challengeId(std::move(challenge)), baseStartCB(std::move(start)) {}

GameEndedResult::GameEndedResult(GameEndType type, StartCB start, std::int32_t orbs)
    : endType(type), additionalOrbs(orbs), baseStartCB(std::move(start)) {}

// The one constructor that fills rewardStartCB; a REWARD_VIDEO built through another one makes
// both start methods throw.
GameEndedResult::GameEndedResult(std::int32_t orbs, RewardStartCB rewardStart)
    : endType(GameEndType::REWARD_VIDEO), additionalOrbs(orbs), rewardStartCB(std::move(rewardStart)) {}

void GameEndedResult::start(Completion onCompleted) const {
    if (endType == GameEndType::REWARD_VIDEO) {
        throw std::logic_error("For reward videos use startReward() method");
    }
    // An empty std::function would throw bad_function_call; this names the type instead, e.g. "...
    // for type: NONE".
    if (!baseStartCB) {
        throw std::logic_error(std::string("Start action not implemented for type: ") + toString(endType));
    }
    baseStartCB(std::move(onCompleted));
}

void GameEndedResult::startReward(RewardCompletion onCompleted) const {
    if (endType != GameEndType::REWARD_VIDEO) {
        throw std::logic_error("For non-reward videos use start() method");
    }
    if (!rewardStartCB) {
        throw std::logic_error(std::string("Start action not implemented for type: ") + toString(endType));
    }
    // The completion is only handed over here; calling it is up to the callback.
    rewardStartCB(std::move(onCompleted));
}

}  // namespace core
