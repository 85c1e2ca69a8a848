#pragma once
// ArcadeZone: the arcade part of the level definition: five groups, one group-type sequence per phase,
// the play times at which the phases change, the speed-up and the extra-life unlock time.

#include "level/SegmentGroup.h"
#include "level/SegmentGroupTypeSequence.h"

#include <vector>

namespace engine {
class ContentReader;
class TypeRegistry;
}  // namespace engine

namespace game {

struct ArcadeZone {
    // The campaign orb total that unlocks arcade mode (no field holds it).
    static constexpr int RequiredOrbs = 3000;

    SegmentGroup enduranceSegmentGroup;
    SegmentGroup complexEnduranceSegmentGroup;
    SegmentGroup riskSegmentGroup;
    SegmentGroup complexRiskSegmentGroup;
    SegmentGroup powerUpSegmentGroup;
    // Phase p uses sequence p.
    std::vector<SegmentGroupTypeSequence> segmentGroupTypeSequences;
    // Entry p: the arcade play time at which phase p ends and phase p + 1 begins.
    std::vector<float> segmentSequenceUpdateTimes{30.0f, 60.0f};
    float TimeScaleIncreaseDelay = 0.0f;
    float TimeScaleIncreaseDuration = 120.0f;
    float TimeScaleIncreaseToValue = 2.0f;
    float extraLifeCollectableUnlockTime = 60.0f;

    /* RUN-TIME STATE */
    float currentTime = 0.0f;  // the play time last reported by CheckTimedEvents
    int currentSegmentGroupTypeSequenceIndex = 0;
    int currentSegmentGroupTypeIndex = 0;

    [[nodiscard]] SegmentGroup& EnduranceSegmentGroup() { return enduranceSegmentGroup; }
    [[nodiscard]] SegmentGroup& ComplexEnduranceSegmentGroup() { return complexEnduranceSegmentGroup; }
    [[nodiscard]] SegmentGroup& RiskSegmentGroup() { return riskSegmentGroup; }
    [[nodiscard]] SegmentGroup& ComplexRiskSegmentGroup() { return complexRiskSegmentGroup; }
    [[nodiscard]] SegmentGroup& PowerUpSegmentGroup() { return powerUpSegmentGroup; }

    // Phase 0, position 0, and the five groups initialised by their arcade types; currentTime is kept.
    void Init();
    [[nodiscard]] SegmentGroup& GetNextSegmentGroup();
    // The position goes on across a phase change and wraps at the current phase's length.
    void UpdateNextSegmentGroup();
    // The five arcade groups; any other type is an std::invalid_argument "Uknown SegmentGroupType: <name>".
    [[nodiscard]] SegmentGroup& GetSegmentGroup(SegmentGroupType type);
    void CheckTimedEvents(float time);
    // In arcade runs only: at most one phase step per call, when the time has reached the phase's end.
    void TryUpdateSegmentSequence(float time);
    // The play time has passed the unlock time (strictly).
    [[nodiscard]] bool HasUnlockedExtraLifeCollectable() const {
        return currentTime > extraLifeCollectableUnlockTime;
    }

    static void registerType(engine::TypeRegistry& types);
    static void check(const ArcadeZone& arcade, engine::ContentReader& reader);
};

}  // namespace game
