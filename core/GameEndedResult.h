#pragma once
// GameEndedResult: the end-of-run offer of a campaign run that the game core hands the game-over screen:
// one suggestion (a new challenge, the arcade mode, a bonus video, a new ship, rating, a Facebook share or
// login) and the action that carries it out. The screen presents it and starts the action; the action's
// completion gets the outcome. The arcade and challenge runs hand out empty results.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace core {

class Ship;

enum class GameEndType : std::int32_t {
    NONE = 0,
    REWARD_VIDEO = 1,
    RATE_GAME = 2,
    FB_LOGIN = 3,
    FB_SHARE_ZONE = 4,
    NEW_SHIP = 5,
    ARCADE = 6,
    CHALLENGE = 7
};

// "NONE", "REWARD_VIDEO", ...
const char* toString(GameEndType type);

class GameEndedResult {
public:
    // The screen's completion of an action: its outcome.
    using Completion = std::function<void(bool success)>;
    // The screen's completion of the bonus video: its outcome and a ship the player has not seen yet.
    using RewardCompletion = std::function<void(bool completed, const Ship* unseenShip)>;
    using StartCB = std::function<void(Completion onCompleted)>;
    using RewardStartCB = std::function<void(RewardCompletion onCompleted)>;

    // NONE.
    GameEndedResult() = default;
    // NEW_SHIP.
    GameEndedResult(std::string shipId, StartCB start);
    GameEndedResult(GameEndType type, StartCB start);
    GameEndedResult(GameEndType type, std::string challengeId, StartCB start);
    GameEndedResult(GameEndType type, StartCB start, std::int32_t additionalOrbs);
    // REWARD_VIDEO, started through startReward.
    GameEndedResult(std::int32_t additionalOrbs, RewardStartCB rewardStart);

    // Starts the action of every type but REWARD_VIDEO. std::logic_error "For reward videos use
    // startReward() method" for REWARD_VIDEO, "Start action not implemented for type: " + type without one.
    void start(Completion onCompleted) const;
    // Starts the bonus video. std::logic_error "For non-reward videos use start() method" for other types.
    void startReward(RewardCompletion onCompleted) const;

    GameEndType endType = GameEndType::NONE;
    // The bonus of REWARD_VIDEO, the login reward of FB_LOGIN (0 once that reward was given); else 0.
    std::int32_t additionalOrbs = 0;
    std::string shipId;
    std::string challengeId;
    StartCB baseStartCB;
    RewardStartCB rewardStartCB;
};

// The results of the arcade and challenge runs; the screens read nothing from them.
struct ArcadeEndedResult {};
struct ChallengeEndedResult {};

}  // namespace core
