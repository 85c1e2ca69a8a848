/*
 * Carries a pooled obstacle visual through its uses. setParts records the colliders and their
 * authored placement, Init takes a private record, measures the visual and sets the hole, and
 * OnDespawn puts the record aside and undoes what the use changed. Two position lists run parallel
 * to the collider list: the defaults from setParts, restored on despawn, and the rest positions,
 * retaken at the end of each Init. The hole can be read or written only between Init and
 * OnDespawn, while the record is there.
 */
#include "world/ObstacleGFXBase.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "run/Player.h"
#include "world/ComponentsInChildren.h"

#include <algorithm>
#include <stdexcept>

namespace game {

void ObstacleGFXBase::setParts(std::vector<engine::Collider*> colliders,
                               std::vector<ObstacleMainColorSetterSprite*> mainColorSetterSprites,
                               std::vector<ObstacleMainColorSetterLineRenderer*> mainColorSetterLineRenderers,
                               std::vector<ObstacleTintColorSetter*> tintColorSetters,
                               std::string ambientSound) {
    colliders_ = std::move(colliders);
    obstacleMainColorSetterSprites_ = std::move(mainColorSetterSprites);
    obstacleMainColorSetterLineRenderers_ = std::move(mainColorSetterLineRenderers);
    obstacleTintColorSetters_ = std::move(tintColorSetters);
    ambientSound_ = std::move(ambientSound);
    // Sized here because CacheInitialColliderPositions writes by index; the zeros stand until the
    // first Init.
    restPositions_.assign(colliders_.size(), glm::vec3(0.0f));
    defaultPositions_.clear();
    defaultRotations_.clear();
    for (const engine::Collider* collider : colliders_) {
        collider->gameObject().setTag(ObstacleTag);
        // The ship's sweep between frames looks for obstacles on their layer.
        collider->gameObject().setLayer(Player::OBSTACLES_LAYER);
        defaultPositions_.push_back(collider->transform().localPosition());
        defaultRotations_.push_back(collider->transform().localRotation());
    }
}

void ObstacleGFXBase::setPartsOfTree(std::vector<engine::Collider*> colliders, std::string ambientSound) {
    setParts(std::move(colliders), componentsInChildren<ObstacleMainColorSetterSprite>(gameObject()),
             componentsInChildren<ObstacleMainColorSetterLineRenderer>(gameObject()),
             componentsInChildren<ObstacleTintColorSetter>(gameObject()), std::move(ambientSound));
}

ObstacleGfxBaseProperties& ObstacleGFXBase::props() const {
    if (!props_) {
        // Only a visual lying in the pool has no record; nothing should read its hole then.
        throw std::logic_error("obstacle visual '" + gameObject().name() + "' has no record (it is pooled)");
    }
    return *props_;
}

void ObstacleGFXBase::Init(const ObstacleGfxBaseProperties& properties) {
    // A record already in place is kept and the argument is not read, so a derived kind can make
    // its typed copy before calling this. A reused visual must have gone through OnDespawn first,
    // which empties props_.
    if (!props_) {
        if (typeid(properties) == typeid(ObstacleGfxBaseProperties)) {
            copyRecord<ObstacleGfxBaseProperties>(props_, spareProps_, properties);
        } else {
            // Copying a derived record as the base kind would slice off its extra fields; clone
            // keeps its dynamic kind.
            props_ = properties.clone();
        }
    }
    // The order matters: the size is measured before this use's hole is set, and the rest
    // positions are taken after it, so they include any shift an overriding setHoleWidth gives the
    // colliders.
    CacheHeightAndWidth();
    setHoleWidth(props_->HoleWidth);
    CacheInitialColliderPositions();
}

float ObstacleGFXBase::HoleWidth() const {
    return props().HoleWidth;
}

void ObstacleGFXBase::setHoleWidth(float value) {
    props().HoleWidth = value;
}

void ObstacleGFXBase::CacheHeightAndWidth() {
    engine::Transform& own = transform();
    const glm::quat rotation = own.rotation();
    // Bounds lie along the world axes, so a turned visual would measure wrongly: a 4 by 1 box
    // turned by 90 degrees would give 1 by 4. The rotation is put back once the colliders are
    // measured.
    own.setRotation(glm::quat(1, 0, 0, 0));
    const glm::vec3 at = own.position();
    // The box starts as a point at the visual's own position, which therefore always counts: with
    // the visual at x 0 and one collider from 1 to 3, the width is 3, not 2. Without colliders the
    // size is zero.
    glm::vec2 lo(at.x, at.y);
    glm::vec2 hi = lo;
    for (engine::Collider* collider : colliders_) {
        // Colliders the ship's states switched off come back on at the visual's next use.
        collider->setEnabled(true);
        const engine::Bounds b = collider->bounds();
        lo = glm::min(lo, b.min);
        hi = glm::max(hi, b.max);
    }
    own.setRotation(rotation);
    gfxHeight_ = hi.y - lo.y;
    gfxWidth_ = hi.x - lo.x;
    // Half of the whole span, not the reach from the visual's position: a span from -1 to 3 about
    // it gives 2.
    gfxHalfHeight_ = gfxHeight_ * 0.5f;
    gfxHalfWidth_ = gfxWidth_ * 0.5f;
}

const std::vector<glm::vec2>& ObstacleGFXBase::ColliderExtentsFromLeftToRight() {
    if (!extentsMeasured_) {
        colliderExtents_.clear();
        for (const engine::Collider* collider : colliders_) {
            colliderExtents_.push_back(collider->bounds().extents());
        }
        extentsMeasured_ = true;
    }
    return colliderExtents_;
}

void ObstacleGFXBase::CacheInitialColliderPositions() {
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        restPositions_[i] = colliders_[i]->transform().localPosition();
    }
}

void ObstacleGFXBase::UpdateObstacleColorSetters(SegmentGroupType segmentGroupType) {
    // False is passed on as well as true, because OnDespawn leaves the flag alone and a visual
    // last used in a Special segment must return to the normal entries.
    const bool special = segmentGroupType == SegmentGroupType::Special;
    for (auto* setter : obstacleMainColorSetterSprites_) {
        setter->ToggleColorSource(special);
    }
    for (auto* setter : obstacleMainColorSetterLineRenderers_) {
        setter->ToggleColorSource(special);
    }
    for (auto* setter : obstacleTintColorSetters_) {
        setter->ToggleColorSource(special);
    }
}

// Goes back to the authored places rather than the rest positions, which belong to the last use.
void ObstacleGFXBase::ResetToDefaultColliderPositions() {
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        colliders_[i]->transform().setLocalPosition(defaultPositions_[i]);
    }
}

void ObstacleGFXBase::ResetToDefaultColliderRotations() {
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        colliders_[i]->transform().setLocalRotation(defaultRotations_[i]);
    }
}

void ObstacleGFXBase::OnDespawn() {
    // Kept for the next use to fill.
    if (props_) {
        // The move leaves props_ null, which is what makes the next Init take a new record. The
        // check above keeps a despawn without a record from overwriting the spare with null.
        spareProps_ = std::move(props_);
    }
    Obstacle = nullptr;
    ResetToDefaultColliderPositions();
    ResetToDefaultColliderRotations();
    // A game-over fade may have left the drawing see-through, or a hidden obstacle left it off: the next
    // use starts drawn.
    const auto redraw = [](auto* setter) {
        if (setter->cachedRenderer != nullptr) {
            setter->cachedRenderer->setEnabled(true);
            engine::Colour c = paint::read(*setter->cachedRenderer);
            // Only the alpha is restored; the other channels keep the colour last painted.
            c.a = 1.0f;
            paint::write(*setter->cachedRenderer, c);
        }
    };
    std::for_each(obstacleMainColorSetterSprites_.begin(), obstacleMainColorSetterSprites_.end(), redraw);
    std::for_each(obstacleMainColorSetterLineRenderers_.begin(), obstacleMainColorSetterLineRenderers_.end(),
                  redraw);
    std::for_each(obstacleTintColorSetters_.begin(), obstacleTintColorSetters_.end(), redraw);
}

void ObstacleGFXBase::DestroySelf() {
    PoolManager::Despawn(gameObject());
}

}  // namespace game
