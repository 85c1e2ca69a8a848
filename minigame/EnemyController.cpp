/*
 * Runs an enemy from hand-out to return: it chases its target each frame until a contact sets
 * killed. A bullet hit hides the body and keeps the object until its death particles are over,
 * while touching the ship returns it at once. Both ends report to gc, which keeps the score and
 * lives, and the killed flag keeps one enemy from ending twice.
 */
#include "minigame/EnemyController.h"

#include "engine/Collider.h"
#include "engine/Contact.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "minigame/Bullet.h"
#include "minigame/GameController.h"
#include "minigame/MiniAudioManager.h"
#include "minigame/Weapon.h"
#include "run/SmoothDamp.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace skarnet {

void EnemyController::registerType(engine::TypeRegistry& types) {
    types.component<EnemyController>("EnemyController")
        .field("ps", &EnemyController::ps)
        .field("sr", &EnemyController::sr)
        .field("impactEffect", &EnemyController::impactEffect)
        .field("smoothTime", &EnemyController::smoothTime)
        .field("maxSpeed", &EnemyController::maxSpeed);
}

void EnemyController::awake() {
    collider_ = gameObject().getComponentInChildren<engine::Collider>(true);
}

// Undoes what a kill switched off, since a pooled enemy can come back with its body and collider
// disabled, leftover particles and the old chase velocity.
void EnemyController::OnSpawn() {
    killed = false;
    velocity = glm::vec3(0.0f);
    if (engine::SpriteRenderer* body = sr.get()) {
        body->setEnabled(true);
    }
    if (engine::ParticleSystem* particles = ps.get()) {
        particles->clear();
    }
    if (collider_ != nullptr) {
        collider_->setEnabled(true);
    }
}

void EnemyController::update() {
    const engine::GameObject* chased = target.get();
    if (killed) {
        const engine::ParticleSystem* particles = ps.get();
        // Particles still alive after emission stops keep the enemy out of the pool, so the burst
        // isn't cut short; without a particle system it leaves at the next update.
        if (particles == nullptr || (!particles->isPlaying() && particles->particleCount() == 0)) {
            game::PoolManager::Despawn(gameObject());
        }
        return;
    }
    if (chased == nullptr) {
        return;
    }
    const glm::vec3 goal = chased->transform().position();
    const glm::vec3 moved = game::smoothDamp(transform().position(), goal, velocity, smoothTime,
                                             engine::Time::deltaTime(), maxSpeed);
    transform().setPosition(moved);
    const glm::vec3 towards = goal - moved;
    // On top of the goal there is no direction, so the last angle stays. Otherwise a goal straight
    // up, towards (0, 1), gives 90 degrees: local x points at it.
    if (towards.x != 0.0f || towards.y != 0.0f) {
        const float degrees = std::atan2(towards.y, towards.x) * 180.0f / glm::pi<float>();
        transform().setEulerAngles(glm::vec3(0.0f, 0.0f, degrees));
    }
}

void EnemyController::onCollisionEnter(const engine::Contact& contact) {
    if (!killed && gameObject().activeInHierarchy() && contact.otherTag() == "Parcel") {
        EnemyKilled(contact.otherObject());
    }
}

void EnemyController::onTriggerEnter(const engine::Contact& contact) {
    // Gone back to the pool earlier in the same step (the match ended): nothing more.
    if (killed || !gameObject().activeInHierarchy()) {
        return;
    }
    const std::string& tag = contact.otherTag();
    if (tag == "Player") {
        touchedShip();
    } else if (tag == "Parcel") {
        EnemyKilled(contact.otherObject());
    }
}

void EnemyController::touchedShip() {
    killed = true;  // no second contact while it goes
    if (impactEffect) {
        game::PoolManager::Spawn(*impactEffect, transform().position());
    }
    game::PoolManager::Despawn(gameObject());
    // Told last, because LifeTaken may end the match: it drops this enemy from the list first, so
    // GameOver doesn't return it to the pool again.
    if (gc != nullptr) {
        gc->LifeTaken(*this);
    }
}

void EnemyController::EnemyKilled(engine::GameObject& bulletObject) {
    Bullet* bullet = bulletObject.getComponent<Bullet>();
    // bulletUsed stops one bullet that meets two enemies in the same step from killing both.
    if (killed || bullet == nullptr || bullet->bulletUsed) {
        return;
    }
    if (gc != nullptr) {
        if (MiniAudioManager* audio = gc->audioManager.get()) {
            audio->PlayEnemyDeathSound();
        }
    }
    bullet->bulletUsed = true;
    if (Weapon* weapon = bullet->GetWeapon()) {
        weapon->RemoveBullet(*bullet);
    } else {
        game::PoolManager::Despawn(bulletObject);
    }
    killed = true;
    if (engine::SpriteRenderer* body = sr.get()) {
        body->setEnabled(false);
    }
    if (collider_ != nullptr) {
        collider_->setEnabled(false);
    }
    if (engine::ParticleSystem* particles = ps.get()) {
        particles->play();
    }
    if (gc != nullptr) {
        gc->EnemyKilled(*this);
    }
}

}  // namespace skarnet
