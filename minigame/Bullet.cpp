/*
 * Moves a shot first and tests its new position second, so a bullet leaving the view is handed
 * back in that same frame, through its weapon if that still exists.
 */
#include "minigame/Bullet.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "minigame/Weapon.h"

namespace skarnet {

void Bullet::registerType(engine::TypeRegistry& types) {
    types.component<Bullet>("Bullet").field("speed", &Bullet::speed);
}

void Bullet::SetWeapon(Weapon* weapon) {
    weapon_ = engine::WeakComponent<Weapon>(weapon);
}

bool Bullet::IsInView(const glm::vec3& position) {
    const engine::Camera* camera = engine::Camera::main();
    // With no main camera nothing counts as in view, so a bullet goes back at its next update.
    if (camera == nullptr) {
        return false;
    }
    const glm::vec3 viewport = camera->worldToViewportPoint(position);
    // A point behind the camera can still project into the 0 to 1 range, hence the separate depth
    // test.
    const float ahead = position.z - camera->transform().position().z;
    return viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f && viewport.y < 1.0f && ahead > 0.0f;
}

void Bullet::update() {
    transform().setPosition(transform().position() + transform().up() * (engine::Time::deltaTime() * speed));
    if (IsInView(transform().position())) {
        return;
    }
    if (Weapon* weapon = weapon_.get()) {
        weapon->RemoveBullet(*this);
    } else {
        game::PoolManager::Despawn(gameObject());
    }
}

}  // namespace skarnet
