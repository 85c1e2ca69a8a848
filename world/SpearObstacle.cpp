#include "world/SpearObstacle.h"

#include "engine/Transform.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// A half turn about the forward axis, then one about the right axis: together a half turn about the
// vertical axis, which mirrors the visual left to right.
glm::quat sideMirror() {
    return glm::angleAxis(glm::pi<float>(), glm::vec3(0, 0, 1)) *
           glm::angleAxis(glm::pi<float>(), glm::vec3(1, 0, 0));
}

}  // namespace

void SpearObstacle::Init(const ObstacleBaseProperties& properties) {
    if (!hasProps()) {
        adoptProps<SpearObstacleProperties>(properties);
    }
    propsS_ = nullptr;
    StandardObstacle::Init(Props());
    applySideMirror();
}

SpearObstacleProperties& SpearObstacle::PropsS() const {
    if (propsS_ == nullptr) {
        propsS_ = &dynamic_cast<SpearObstacleProperties&>(Props());
    }
    return *propsS_;
}

void SpearObstacle::applySideMirror() {
    if (PropsS().ObstacleSide == ScreenSide::Right) {
        engine::Transform& visual = Gfx().transform();
        visual.setLocalRotation(visual.localRotation() * sideMirror());
    }
}

void SpearObstacle::RotateObstacleGfx(float deltaTime) {
    StandardObstacle::RotateObstacleGfx(deltaTime);
    // A turning visual has its rotation set afresh each step; a right-side spear stays mirrored.
    if (props_->GfxRotation.RotationSpeed != 0.0f) {
        applySideMirror();
    }
}

float SpearObstacle::GetDistanceFromCenterToBottomOfTheGfx() {
    const ObstacleGFXBase& gfx = Gfx();
    float h = gfx.GfxWidth() + std::abs(props_->Rotation.NormalizedRotationPositionX) * PlayfieldHalfWidth +
              std::max(leftLimit_, rightLimit_);
    float v = gfx.GfxHalfHeight();
    if (props_->IsShaking) {
        const glm::vec3 scale = gfx.transform().localScale();
        h += props_->ShakeAmplitude * scale.x;
        v += props_->ShakeAmplitude * scale.y;
    }
    return ObstacleBase::GetDistanceFromCenterToBottomOfTheGfx(GetMaxRotationAngle(), h, v);
}

void SpearObstacle::ResetForReuse() {
    StandardObstacle::ResetForReuse();
    propsS_ = nullptr;
}

}  // namespace game
