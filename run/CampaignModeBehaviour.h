#pragma once
// CampaignModeBehaviour: the campaign's rules. Each orb pays the effective multiplier level + 1 (a run
// starts one level up), orbs complete the timeline's ship, challenge and arcade goals, special segments
// count towards the next multiplier and power-up offers, and the rules pick the collectable segment placed
// after each segment. The record in content holds the segment templates and icons; the router keeps one
// working copy per scene, whose counters live across its runs and reset at each Initialization.

#include "engine/Template.h"
#include "run/GameState.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class TypeRegistry;
}

namespace game {

class SegmentBase;
struct Difficulty;

class CampaignModeBehaviour {
public:
    static constexpr int ORB_VALUE = 1;
    using TemplatePtr = std::shared_ptr<const engine::Template>;

    /* CONTENT */
    std::vector<TemplatePtr> orbCollectableSegmentTemplates;  // one per zone index
    TemplatePtr multiplierCollectableSegmentTemplate;
    TemplatePtr megaJumpCollectableSegmentTemplate;
    TemplatePtr shieldCollectableSegmentTemplate;
    TemplatePtr miCollectableSegmentTemplate;
    TemplatePtr artefactCollectableSegmentTemplate;
    std::vector<std::string> multiplierIcons;  // one per effective multiplier level

    /* READERS */
    [[nodiscard]] int MultiplierLevel() const { return currentMultiplierLevel + multiplierLevelIncrease; }
    [[nodiscard]] const std::string* MultiplierIcon() const;
    [[nodiscard]] int CurrentSessionOrbsCountWithoutMultiplier() const {
        return currentSessionOrbsCountWithoutMultiplier;
    }
    [[nodiscard]] int CurrentSessionOrbsCountWithMultiplier() const {
        return currentSessionOrbsCountWithMultiplier;
    }
    [[nodiscard]] int TotalOrbsCount() const { return totalOrbsCount; }
    void setTotalOrbsCount(int total) { totalOrbsCount = total; }
    [[nodiscard]] int CurrentMultiplierLevel() const { return currentMultiplierLevel; }
    void setCurrentMultiplierLevel(int level) { currentMultiplierLevel = level; }
    [[nodiscard]] const std::optional<std::string>& getNextArtefact() const { return nextArtefact; }
    [[nodiscard]] int specialsCountForMultiplier() const { return currentSpecialsCountForMultiplierIncrease; }
    [[nodiscard]] int specialsCountForPowerUp() const { return currentSpecialsCountForPowerUp; }
    [[nodiscard]] int powerUpLevel() const { return currentPowerUpLevel; }

    /* RULES */
    void Init();
    void OnGameStateUpdated(GameState newState);
    void CollectOrb();
    void CollectMultiplier();
    void CollectShield();
    void CollectMegaJump();
    void CollectMi();
    void markNextArtefactCollected();
    void RewardOrbs(int totalOrbs);
    void OnSegmentCompleted(const SegmentBase& completed);
    void OnPlayerMegaJumpStarted();
    [[nodiscard]] TemplatePtr GetCollectableTemplate(const SegmentBase& currentSegment);

    static void registerType(engine::TypeRegistry& types);

private:
    // Ship, then Challenge, then Arcade, stopping at the first that completes.
    bool tryCompleteOneGoal();
    bool isPowerUpReady(const Difficulty& zone);
    TemplatePtr powerUpTemplate(const Difficulty& zone);
    bool isMultiplierReady(const Difficulty& zone) const;
    TemplatePtr multiplierTemplate(const Difficulty& zone);
    void showTotal(bool animated) const;

    int currentSessionOrbsCountWithoutMultiplier = 0;
    int currentSessionOrbsCountWithMultiplier = 0;
    int totalOrbsCount = 0;
    int currentMultiplierLevel = 0;
    int multiplierLevelIncrease = 0;
    int currentSpecialsCountForMultiplierIncrease = 0;
    int currentPowerUpLevel = 0;
    int currentSpecialsCountForPowerUp = 0;
    bool isPreviousPowerUpShield = false;
    std::optional<std::string> nextArtefact;
};

}  // namespace game
