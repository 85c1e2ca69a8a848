/*
 * Turns the object references of a platform's visual into plain pointers when it wakes, and
 * returns the visual to its authored state when it goes back to the pool. The sub-visuals and
 * their two lists of defaults share one index, so they are only ever replaced together, in
 * setSubGfxs.
 */
#include "world/MultiPlatformObstacleGFX.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

#include <algorithm>
#include <stdexcept>

namespace game {

void MultiPlatformObstacleGFX::registerType(engine::TypeRegistry& types) {
    auto type = types.component<MultiPlatformObstacleGFX>("MultiPlatformObstacleGFX");
    addFields(type);
}

void MultiPlatformObstacleGFX::awake() {
    takeParts();
}

// Gathers everything into local lists and checks it before storing, so a failed check leaves the
// visual as it was. setSubGfxs reads each sub-visual without a null test and depends on this
// check.
void MultiPlatformObstacleGFX::takeParts() {
    std::vector<engine::Collider*> colliders;
    for (const auto& part : parts) {
        colliders.push_back(part.get());
    }
    std::vector<engine::Transform*> subs;
    for (const auto& sub : subGfxs) {
        subs.push_back(sub.get() != nullptr ? &sub.get()->transform() : nullptr);
    }
    engine::Collider* span = movement.get();
    // The content check proves the paths; this, that they name a part each with its sub-visual, and the
    // span.
    const auto missing = [](const auto* p) { return p == nullptr; };
    if (colliders.empty() || subs.size() != colliders.size() || span == nullptr ||
        std::any_of(colliders.begin(), colliders.end(), missing) ||
        std::any_of(subs.begin(), subs.end(), missing)) {
        throw std::logic_error("platform visual '" + gameObject().name() +
                               "' needs its parts, a sub-visual for each and its movement span");
    }
    // The span is only measured for the movement range, so it is switched off to stay out of
    // contacts.
    span->setEnabled(false);
    setMovementCollider(span);
    setPartsOfTree(std::move(colliders), "ObstaclePlatformHum");
    setSubGfxs(std::move(subs));
}

void MultiPlatformObstacleGFX::setSubGfxs(std::vector<engine::Transform*> subs) {
    subGfxs_ = std::move(subs);
    defaultLocalPositionOfSubGfxs_.clear();
    defaultLocalRotationOfSubGfxs_.clear();
    for (const engine::Transform* sub : subGfxs_) {
        defaultLocalPositionOfSubGfxs_.push_back(sub->localPosition());
        defaultLocalRotationOfSubGfxs_.push_back(sub->localRotation());
    }
}

MultiPlatformObstacleGfxProperties& MultiPlatformObstacleGFX::PropsMP() const {
    return dynamic_cast<MultiPlatformObstacleGfxProperties&>(props());
}

void MultiPlatformObstacleGFX::Init(const ObstacleGfxBaseProperties& gfxProps) {
    // A record already held is kept and gfxProps is then ignored; the base always gets the held
    // copy.
    if (!props_) {
        copyRecord<MultiPlatformObstacleGfxProperties>(props_, spareProps_, gfxProps);
    }
    ObstacleGFXBase::Init(*props_);
}

void MultiPlatformObstacleGFX::OnDespawn() {
    ObstacleGFXBase::OnDespawn();
    // Spinning and shaking change these transforms during play; without the reset the next use
    // would start from the last pose.
    for (std::size_t i = 0; i < subGfxs_.size(); ++i) {
        subGfxs_[i]->setLocalPosition(defaultLocalPositionOfSubGfxs_[i]);
        subGfxs_[i]->setLocalRotation(defaultLocalRotationOfSubGfxs_[i]);
    }
    // A platform that shrank away comes back full size.
    transform().setLocalScale(glm::vec3(1.0f));
}

}  // namespace game
