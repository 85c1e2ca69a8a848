#pragma once
// Weapon: one gun of the mini-game's ship. While firing, a routine shoots a bullet from the muzzle
// (placeholder) and waits the ship's fire pause, over and over; the weapon keeps its live bullets and
// gives them back to the pool when they leave the view, hit an enemy or the match ends. Bullets fly in
// the arena, not with the spinning ship: each is placed under the object three levels above the weapon.

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/RoutineHandle.h"
#include "engine/Template.h"

#include <memory>
#include <vector>

namespace engine {
class TypeRegistry;
}

namespace skarnet {

class Bullet;
class PlayerController;

class Weapon : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    // Room for the bullets of one gun in flight, so that a match allocates no list room.
    static constexpr std::size_t BULLETS_RESERVED = 32;

    std::shared_ptr<const engine::Template> bullet;
    engine::ObjectRef placeholder;
    // The ship the gun is mounted on: the nearest above it.
    engine::ComponentRef<PlayerController> player;
    engine::ComponentRef<engine::Animator> fireAnimator;
    std::vector<Bullet*> bullets;
    float bulletSpeed = 0.0f;

    void StartFiring(float speed);
    void StopFiring();
    void FireWeapon();
    void RemoveBullet(Bullet& bulletToRemove);
    void RemoveAllBullets();
    engine::Routine RepeatFire();
    [[nodiscard]] bool isFiring() const;

    void awake() override;
    void onDestroy() override;

private:
    [[nodiscard]] float firePause() const;
    engine::RoutineHandle routine_;
};

}  // namespace skarnet
