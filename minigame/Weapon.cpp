/*
 * Runs one gun's firing loop and keeps track of the bullets it has shot. StartFiring sets the
 * speed and starts RepeatFire, which alternates FireWeapon with a pause taken from the ship's
 * settings until StopFiring ends it. Bullets come from the pool, are listed here with a link back
 * to the gun, and return to the pool through RemoveBullet or RemoveAllBullets. Stopping the loop
 * leaves bullets in flight alone.
 */
#include "minigame/Weapon.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/TypeRegistry.h"
#include "level/PoolManager.h"
#include "minigame/Bullet.h"
#include "minigame/GameController.h"
#include "minigame/MiniAudioManager.h"
#include "minigame/PlayerController.h"

#include <algorithm>

namespace skarnet {

void Weapon::registerType(engine::TypeRegistry& types) {
    types.component<Weapon>("Weapon")
        .field("bullet", &Weapon::bullet)
        .field("placeholder", &Weapon::placeholder)
        .field("fireAnimator", &Weapon::fireAnimator);
}

void Weapon::awake() {
    // The search starts at the parent and ends at the first ship found; a player set beforehand is
    // kept.
    for (engine::Transform* at = transform().parent(); at != nullptr && player.get() == nullptr;
         at = at->parent()) {
        player.component =
            engine::WeakComponent<PlayerController>(at->gameObject().getComponent<PlayerController>());
    }
}

void Weapon::StartFiring(float speed) {
    bullets.clear();
    bullets.reserve(BULLETS_RESERVED);
    bulletSpeed = speed;
    // A loop still running is stopped first, or two would fire side by side. List and speed are
    // set before the new loop starts, since its first act is a shot that uses both.
    stopRoutine(routine_);
    routine_ = startRoutine(RepeatFire());
}

void Weapon::StopFiring() {
    stopRoutine(routine_);
    routine_ = {};
}

bool Weapon::isFiring() const {
    return gameObject().engine().isRoutineRunning(routine_);
}

float Weapon::firePause() const {
    const PlayerController* ship = player.get();
    if (ship == nullptr) {
        return 1.0f;
    }
    if (ship->useRange) {
        // A new pause is drawn for each shot: with the ship's default range of 0.22 to 0.3 s, that
        // gives roughly three to five shots a second.
        return engine::Random::game().range(ship->minBulletSeconds, ship->maxBulletSeconds);
    }
    return static_cast<float>(ship->fireTimeSeconds);
}

engine::Routine Weapon::RepeatFire() {
    for (;;) {
        FireWeapon();
        co_await engine::WaitSeconds{firePause()};
    }
}

void Weapon::FireWeapon() {
    PlayerController* ship = player.get();
    if (ship != nullptr && !ship->useRange) {
        if (engine::Animator* light = ship->lightAnimator.get()) {
            light->play("LAnimation");
        }
    }
    // The sound comes before the bullet check, so a gun without a bullet template is still heard.
    if (ship != nullptr && ship->gc != nullptr) {
        if (MiniAudioManager* audio = ship->gc->audioManager.get()) {
            audio->PlayFireSound();
        }
    }
    if (!bullet) {
        return;
    }
    const engine::Transform& muzzle =
        placeholder.get() != nullptr ? placeholder.get()->transform() : transform();
    engine::GameObject& made = game::PoolManager::Spawn(*bullet, muzzle.position(), muzzle.rotation());
    made.setTag("Parcel");
    // The arena: the weapon sits on the ship's gun mount, the mount on the ship, the ship in the arena.
    engine::Transform* arena = transform().parent();
    for (int up = 0; up < 2 && arena != nullptr; ++up) {
        arena = arena->parent();
    }
    made.transform().setParent(arena, true);
    if (Bullet* shot = made.getComponent<Bullet>()) {
        shot->SetSpeed(bulletSpeed);
        shot->SetWeapon(this);
        bullets.push_back(shot);
    }
    if (engine::Animator* animator = fireAnimator.get()) {
        animator->play("GunAnimation");
    }
}

// A bullet missing from the list, such as one shot before StartFiring last cleared it, is still
// unlinked and given back to the pool.
void Weapon::RemoveBullet(Bullet& bulletToRemove) {
    const auto found = std::find(bullets.begin(), bullets.end(), &bulletToRemove);
    if (found != bullets.end()) {
        bullets.erase(found);
    }
    bulletToRemove.SetWeapon(nullptr);
    game::PoolManager::Despawn(bulletToRemove.gameObject());
}

void Weapon::RemoveAllBullets() {
    // Does the work of RemoveBullet inline, because erasing from the list inside this loop would
    // invalidate its iterators.
    for (Bullet* shot : bullets) {
        shot->SetWeapon(nullptr);
        game::PoolManager::Despawn(shot->gameObject());
    }
    bullets.clear();
}

void Weapon::onDestroy() {
    // The bullets go with the scene (or back to their pool); they know their gun by a weak handle.
    bullets.clear();
}

}  // namespace skarnet
