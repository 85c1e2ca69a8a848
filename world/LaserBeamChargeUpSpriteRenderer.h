#pragma once
// LaserBeamChargeUpSpriteRenderer: marks a sprite of a laser that glows up while the laser charges and
// stays dim while it is off.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"

namespace game {

class LaserBeamChargeUpSpriteRenderer : public engine::Component {
public:
    void awake() override { spriteRenderer_ = gameObject().getComponent<engine::SpriteRenderer>(); }
    [[nodiscard]] engine::SpriteRenderer* SpriteRenderer() const { return spriteRenderer_; }

private:
    engine::SpriteRenderer* spriteRenderer_ = nullptr;
};

}  // namespace game
