#include "world/MultiPlatformObstacleProperties.h"

#include "world/MultiPlatformObstacleGFX.h"

#include <typeinfo>

namespace game {

MultiPlatformObstacleProperties::MultiPlatformObstacleProperties(
    const MultiPlatformObstacleProperties& source)
    : ObstacleBaseProperties(source),
      NormalizedMoveTargetPositionX(source.NormalizedMoveTargetPositionX),
      PlatformsCount(source.PlatformsCount),
      MultiPlatformAllSiblings(source.MultiPlatformAllSiblings),
      LeftStaticSibling(source.LeftStaticSibling),
      RightStaticSibling(source.RightStaticSibling),
      IsStaticSibling(source.IsStaticSibling),
      AreStaticSiblingsLinkedWithGfxCurve(source.AreStaticSiblingsLinkedWithGfxCurve),
      MoveObstaclesToHoleTargetPosition(source.MoveObstaclesToHoleTargetPosition),
      Lifetime(source.Lifetime),
      MovementBasedLifetime(source.MovementBasedLifetime) {
    // The typed visual is the one the base field names; the older siblings are this copy's own list.
    if (source.ObstacleGFX != nullptr) {
        MultiPlatformObstacleGFX = dynamic_cast<game::MultiPlatformObstacleGFX*>(source.ObstacleGFX);
        if (MultiPlatformObstacleGFX == nullptr) {
            throw std::bad_cast();
        }
    }
    if (source.MultiPlatformOlderSiblings) {
        MultiPlatformOlderSiblings =
            std::make_shared<MultiPlatformSiblings>(*source.MultiPlatformOlderSiblings);
    }
}

}  // namespace game
