#pragma once
// ChallengeData: the definition record of a challenge, read from content (part of the level definition).

#include <cstdint>
#include <string>

namespace core {

// The kinds of pick-up a run knows; a challenge's reward is one of ArcadeExtraLife (lives) or the three
// timed power-ups Multiplier, Shield and MegaJump.
enum class CollectableType : std::int32_t {
    Orb = 0,
    Multiplier = 1,
    Shield = 2,
    MegaJump = 3,
    ArcadeExtraLife = 4,
    Mi = 5,
    ChallengeFinish = 6,
    ArcadePowerUp = 7,
    ArcadeScore = 8,
    Artefact = 9,
    None = 10,
    ArcadeScoreChainDash = 11
};

struct ChallengeData {
    std::string id;
    std::int32_t numericId = 0;
    std::string displayNameCode;
    std::int32_t requiredOrbs = 0;
    CollectableType rewardCollectableType = CollectableType::ArcadeExtraLife;
    // Lives given for a lives reward; 0 for a power-up reward (which makes the completion a timed one).
    std::int32_t rewardCount = -1;
    std::string challengeSuccessTitle;
    std::string challengeCompletedDescription;
    std::string challengeFailTitle;
    std::string rewardDescription;

    [[nodiscard]] const std::string& Id() const { return id; }
    [[nodiscard]] std::int32_t NumericId() const { return numericId; }
    [[nodiscard]] std::int32_t RequiredOrbs() const { return requiredOrbs; }
    [[nodiscard]] CollectableType RewardCollectableType() const { return rewardCollectableType; }
    [[nodiscard]] std::int32_t RewardCount() const { return rewardCount; }
    // A power-up reward, which runs for an hour instead of paying at once.
    [[nodiscard]] bool hasTimedReward() const { return rewardCount == 0; }
};

}  // namespace core
