#pragma once
// Bullet: a shot of a Weapon. It flies along its own up axis (the muzzle's direction in the arena's
// plane) and is taken back by its weapon once it leaves the main camera's view or is behind it. One
// bullet kills one enemy: bulletUsed marks a bullet that has.

#include "engine/Component.h"
#include "engine/WeakHandle.h"
#include "level/PoolManager.h"

namespace engine {
class TypeRegistry;
}

namespace skarnet {

class Weapon;

class Bullet : public engine::Component, public game::Spawnable {
public:
    static void registerType(engine::TypeRegistry& types);

    float speed = 9.0f;
    bool bulletUsed = false;

    void SetWeapon(Weapon* weapon);
    [[nodiscard]] Weapon* GetWeapon() const { return weapon_.get(); }
    void SetSpeed(float s) { speed = s; }

    // Whether a world point is inside the main camera's view and in front of it.
    [[nodiscard]] static bool IsInView(const glm::vec3& position);

    void update() override;
    void OnSpawn() override { bulletUsed = false; }
    void OnDespawn() override { weapon_.reset(); }

private:
    engine::WeakComponent<Weapon> weapon_;
};

}  // namespace skarnet
