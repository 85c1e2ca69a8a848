#pragma once
// ObstacleGFXBase: the pooled visual half of an obstacle, with the sprites that draw it and the 2D
// colliders (tagged "Obstacle") the ship touches. The visual owns the hole: writing HoleWidth places the
// colliders (each kind its own way). A segment takes a visual from the pool, calls Init with a record and
// hands it to its obstacle; when the obstacle goes, the visual goes back to the pool and is cleaned.

#include "engine/Collider.h"
#include "engine/Component.h"
#include "engine/SpriteRenderer.h"
#include "level/PoolManager.h"
#include "level/SegmentGroupType.h"
#include "world/ObstacleBaseProperties.h"
#include "world/ObstacleColorSetters.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

namespace game {

class ObstacleBase;

class ObstacleGFXBase : public engine::Component, public Spawnable {
public:
    // The tag the ship's contact handling looks for.
    static constexpr const char* ObstacleTag = "Obstacle";

    // The visual's colliders, left to right, and the palette's setters of its sprites and lines, as the
    // visual's maker built them; records each collider's authored local position and rotation.
    void setParts(std::vector<engine::Collider*> colliders,
                  std::vector<ObstacleMainColorSetterSprite*> mainColorSetterSprites,
                  std::vector<ObstacleMainColorSetterLineRenderer*> mainColorSetterLineRenderers,
                  std::vector<ObstacleTintColorSetter*> tintColorSetters, std::string ambientSound = {});
    // The same for a visual whose tree a template laid out: its colliders, left to right, and every palette
    // setter of the tree.
    void setPartsOfTree(std::vector<engine::Collider*> colliders, std::string ambientSound);

    virtual void Init(const ObstacleGfxBaseProperties& properties);
    [[nodiscard]] virtual float HoleWidth() const;
    virtual void setHoleWidth(float value);
    [[nodiscard]] float HalfHoleWidth() const { return props().HoleWidth * 0.5f; }

    // Normal palette entries, or the special ones in a Special segment.
    virtual void UpdateObstacleColorSetters(SegmentGroupType segmentGroupType);
    virtual void DestroySelf();
    void OnSpawn() override {}
    void OnDespawn() override;
    // Each collider's current local position becomes its rest position.
    virtual void CacheInitialColliderPositions();

    [[nodiscard]] const std::vector<engine::Collider*>& CollidersFromLeftToRight() const {
        return colliders_;
    }
    [[nodiscard]] engine::Collider* MovementCollider() const { return movementCollider_; }
    void setMovementCollider(engine::Collider* collider) { movementCollider_ = collider; }
    [[nodiscard]] const std::vector<glm::vec3>& InitialLocalPositionOfCollidersFromLeftToRight() const {
        return restPositions_;
    }
    // Each collider's half size in world units, measured at the first read and kept for the instance's life.
    [[nodiscard]] const std::vector<glm::vec2>& ColliderExtentsFromLeftToRight();
    [[nodiscard]] float GfxHeight() const { return gfxHeight_; }
    [[nodiscard]] float GfxWidth() const { return gfxWidth_; }
    [[nodiscard]] float GfxHalfHeight() const { return gfxHalfHeight_; }
    [[nodiscard]] float GfxHalfWidth() const { return gfxHalfWidth_; }
    [[nodiscard]] const std::string& AmbientSound() const { return ambientSound_; }

    // The record copy; none while the visual lies in the pool.
    [[nodiscard]] ObstacleGfxBaseProperties* Props() const { return props_.get(); }
    ObstacleBase* Obstacle = nullptr;

protected:
    [[nodiscard]] ObstacleGfxBaseProperties& props() const;
    virtual void CacheHeightAndWidth();
    void setGfxWidth(float width) {
        gfxWidth_ = width;
        gfxHalfWidth_ = width * 0.5f;
    }
    void ResetToDefaultColliderPositions();
    void ResetToDefaultColliderRotations();
    std::unique_ptr<ObstacleGfxBaseProperties> props_;
    // The record of the last use (none while in use), for the next Init to fill.
    std::unique_ptr<ObstacleGfxBaseProperties> spareProps_;

private:
    std::vector<engine::Collider*> colliders_;
    engine::Collider* movementCollider_ = nullptr;
    std::vector<ObstacleMainColorSetterSprite*> obstacleMainColorSetterSprites_;
    std::vector<ObstacleMainColorSetterLineRenderer*> obstacleMainColorSetterLineRenderers_;
    std::vector<ObstacleTintColorSetter*> obstacleTintColorSetters_;
    std::vector<glm::vec2> colliderExtents_;
    bool extentsMeasured_ = false;
    std::vector<glm::vec3> restPositions_;
    std::vector<glm::vec3> defaultPositions_;
    std::vector<glm::quat> defaultRotations_;
    float gfxHeight_ = 0, gfxWidth_ = 0, gfxHalfHeight_ = 0, gfxHalfWidth_ = 0;
    std::string ambientSound_;
};

}  // namespace game
