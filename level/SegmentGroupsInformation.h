#pragma once
// SegmentGroupsInformation: the level definition, one record for the game: the campaign zones in play
// order (a zone's index is the zone number the game core saves), the interrupt and goal-message groups
// shared by every zone, the arcade part, the challenges in unlock order, the tutorial and the seven start
// power-up templates. The level controller keeps its own copy, whose run-time state (shuffles, preloads,
// sequence positions, loaded ordered groups) lives as long as the gameplay scene.

#include "core/ChallengeData.h"
#include "engine/Routine.h"
#include "level/ArcadeZone.h"
#include "level/Difficulty.h"
#include "level/OrderedSegmentGroup.h"
#include "level/SegmentGroup.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class ContentReader;
class TypeRegistry;
}  // namespace engine

namespace game {

struct Challenge {
    std::string segmentName;  // resource name of the course (an OrderedSegmentGroup)
    std::string challengeId;  // the challenge record's id in the game core's records
    // The challenge record, filled from the game core's records when the scene is set up.
    std::optional<core::ChallengeData> challengeData;

    [[nodiscard]] const std::string& SegmentName() const { return segmentName; }
    [[nodiscard]] const core::ChallengeData* ChallengeData() const {
        return challengeData ? &*challengeData : nullptr;
    }

    static void registerType(engine::TypeRegistry& types);
};

// An ordered group as loaded: its templates and the one group object they all share.
struct LoadedOrderedGroup {
    std::shared_ptr<const OrderedSegmentGroup> asset;
    std::unique_ptr<SegmentGroup> group;

    [[nodiscard]] int Count() const { return asset ? static_cast<int>(asset->segments.size()) : 0; }
    [[nodiscard]] SegmentPick GetSegment(int index) const { return {asset->GetSegment(index), group.get()}; }
};

struct SegmentGroupsInformation {
    std::vector<Difficulty> difficulties;
    SegmentGroup interruptSegmentGroup;
    SegmentGroup goalMessageSegmentGroup;
    game::ArcadeZone arcadeZone;
    std::vector<Challenge> challenges;
    std::string tutorialSegmentGroupPath;
    SegmentTemplate multiplierCampaignStartPowerUpTemplate;
    SegmentTemplate shieldCampaignStartPowerUpTemplate;
    SegmentTemplate megaJumpCampaignStartPowerUpTemplate;
    SegmentTemplate multiplierAndShieldCampaignStartPowerUpTemplate;
    SegmentTemplate multiplierAndMegaJumpCampaignStartPowerUpTemplate;
    SegmentTemplate shieldAndMegaJumpCampaignStartPowerUpTemplate;
    SegmentTemplate allPowerUpsCampaignStartPowerUpTemplate;

    /* RUN-TIME STATE */
    LoadedOrderedGroup tutorialSegmentGroup;
    // One slot per challenge, made at the first challenge preload.
    std::vector<LoadedOrderedGroup> challengeSegmentGroups;

    SegmentGroupsInformation() = default;
    // A copy takes the level data; the run-time state is the copy's own.
    SegmentGroupsInformation(const SegmentGroupsInformation& other);
    SegmentGroupsInformation& operator=(const SegmentGroupsInformation&) = delete;

    [[nodiscard]] std::vector<Difficulty>& Difficulties() { return difficulties; }
    [[nodiscard]] SegmentGroup& InterruptSegmentGroup() { return interruptSegmentGroup; }
    [[nodiscard]] SegmentGroup& GoalMessageSegmentGroup() { return goalMessageSegmentGroup; }
    [[nodiscard]] game::ArcadeZone& ArcadeZone() { return arcadeZone; }
    [[nodiscard]] const std::vector<Challenge>& Challenges() const { return challenges; }

    // New shuffles and preloads of the shared groups, the zone currentDifficultyIndex and the arcade;
    // every other zone is marked uninitialised.
    void Init(int currentDifficultyIndex);
    void InitDifficulty(Difficulty& nextDifficulty);
    engine::Routine PreloadTutorialSegmentGroup();
    engine::Routine PreloadChallengeSegmentGroup(int index);
    // The loaded group, loaded at once (with a warning) when the preload has not delivered it.
    const LoadedOrderedGroup& GetTutorialSegmentGroup();
    const LoadedOrderedGroup& GetChallengeSegmentGroup(int index);
    // One new group of the type, shared by every template of the ordered group.
    static void InitSegmentsSegmentGroupType(LoadedOrderedGroup& segments, SegmentGroupType segmentGroupType);

    static void registerType(engine::TypeRegistry& types);
    static void check(const SegmentGroupsInformation& info, engine::ContentReader& reader);

private:
    void makeChallengeSlots();
};

}  // namespace game
