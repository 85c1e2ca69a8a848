#pragma once
// SegmentBase: a piece of the course, with the group it was taken from and what the run reads of it. The
// segment issue completes it (obstacles, dash positions, sounds, composites).

#include "engine/Component.h"
#include "level/SegmentGroup.h"
#include "level/SegmentGroupType.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

namespace game {

class SegmentBase : public engine::Component {
public:
    // The group it came from; nullptr for a segment placed without one.
    const game::SegmentGroup* SegmentGroup = nullptr;
    int DifficultyIndex = 0;
    bool EnableCollectablesAfterSegment = true;

    // A dash into the segment's last dash position is a long-distance dash with the ship's own curve.
    bool useAlternativeDashCurve = false;
    [[nodiscard]] bool UseAlternativeDashCurve() const { return useAlternativeDashCurve; }
    // The ship entered a dash position of the segment: its obstacles hear it (the segment acts once).
    virtual void NotifyObstaclesPlayerEnteredSegment() {}

    // The resting world position (the segment slides in from above it).
    glm::vec3 SegmentPosition{0.0f};
    bool isPlayerAbleToDashInsideObstacles = false;
    bool playActionSounds = true;
    bool startHoleWidthModificationWhenPlayerEntersSegment = false;
    [[nodiscard]] bool IsPlayerAbleToDashInsideObstacles() const { return isPlayerAbleToDashInsideObstacles; }
    [[nodiscard]] bool PlayActionSounds() const { return playActionSounds; }
    [[nodiscard]] bool StartHoleWidthModificationWhenPlayerEntersSegment() const {
        return startHoleWidthModificationWhenPlayerEntersSegment;
    }
    [[nodiscard]] bool HasNotifiedObstaclesPlayerEnteredSegment() const {
        return hasNotifiedObstaclesPlayerEnteredSegment_;
    }
    // The audio director's calls: the segment's loops while the ship is near, and the sprint alarm or
    // orb-field ambient of a composite segment the ship is inside.
    void PlayAmbientSounds() {}
    void StopAmbientSounds() {}
    void EnableGlobalSoundEvents() {}
    void DisableGlobalSoundEvents() {}

    [[nodiscard]] bool hasGroupType(SegmentGroupType type) const {
        return SegmentGroup != nullptr && SegmentGroup->SegmentGroupType() == type;
    }

protected:
    bool hasNotifiedObstaclesPlayerEnteredSegment_ = false;
};

}  // namespace game
