/*
 * Copies a platform's record, sharing the list of the whole row but giving each copy its own list
 * of older siblings. Construction and assignment both copy the base part first and then call
 * copyRow, which reuses list storage where it can.
 */
#include "world/MultiPlatformObstacleProperties.h"

#include "world/MultiPlatformObstacleGFX.h"

#include <typeinfo>

namespace game {

MultiPlatformObstacleProperties::MultiPlatformObstacleProperties(
    const MultiPlatformObstacleProperties& source)
    : ObstacleBaseProperties(source) {
    copyRow(source);
}

MultiPlatformObstacleProperties& MultiPlatformObstacleProperties::operator=(
    const MultiPlatformObstacleProperties& source) {
    // Copying a record onto itself would reset its older siblings before they were read, and so
    // lose them.
    if (this != &source) {
        ObstacleBaseProperties::operator=(source);
        copyRow(source);
    }
    return *this;
}

void MultiPlatformObstacleProperties::copyRow(const MultiPlatformObstacleProperties& source) {
    // The typed visual is the one the base field names; the older siblings are this copy's own list.
    game::MultiPlatformObstacleGFX* typed = nullptr;
    if (source.ObstacleGFX != nullptr) {
        typed = dynamic_cast<game::MultiPlatformObstacleGFX*>(source.ObstacleGFX);
        if (typed == nullptr) {
            throw std::bad_cast();
        }
    }
    MultiPlatformObstacleGFX = typed;
    NormalizedMoveTargetPositionX = source.NormalizedMoveTargetPositionX;
    PlatformsCount = source.PlatformsCount;
    // The pointer is shared, so platforms that join the row later are seen through every copy. The
    // older siblings are instead fixed as they stand at the time of copying.
    MultiPlatformAllSiblings = source.MultiPlatformAllSiblings;
    // A list of its own that nothing else holds is kept, and refilled when the source has one.
    if (MultiPlatformOlderSiblings.use_count() == 1 &&
        MultiPlatformOlderSiblings != source.MultiPlatformOlderSiblings) {
        // Set aside rather than freed, so its storage survives even a copy from a source that has
        // no older siblings.
        keptOlderSiblings_ = std::move(MultiPlatformOlderSiblings);
    }
    MultiPlatformOlderSiblings.reset();
    if (source.MultiPlatformOlderSiblings) {
        if (keptOlderSiblings_.use_count() == 1) {
            *keptOlderSiblings_ = *source.MultiPlatformOlderSiblings;
            // Moving leaves one owner, which is what the use_count tests need to recognise the
            // list as reusable next time.
            MultiPlatformOlderSiblings = std::move(keptOlderSiblings_);
        } else {
            MultiPlatformOlderSiblings = std::make_shared<MultiPlatformSiblings>();
            // Reserved for a full row before filling, so later refills need no new storage.
            MultiPlatformOlderSiblings->reserve(MaxPlatformsInRow);
            *MultiPlatformOlderSiblings = *source.MultiPlatformOlderSiblings;
        }
    }
    LeftStaticSibling = source.LeftStaticSibling;
    RightStaticSibling = source.RightStaticSibling;
    IsStaticSibling = source.IsStaticSibling;
    AreStaticSiblingsLinkedWithGfxCurve = source.AreStaticSiblingsLinkedWithGfxCurve;
    MoveObstaclesToHoleTargetPosition = source.MoveObstaclesToHoleTargetPosition;
    Lifetime = source.Lifetime;
    MovementBasedLifetime = source.MovementBasedLifetime;
}

}  // namespace game
