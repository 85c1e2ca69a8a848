/*
 * Switches the logo's animator object on, plays its hide animation and answers the animation
 * lengths, so that the caller can time its next step; nothing here waits. The static pointer set
 * in awake gives outside code the current logo. The spinner at the end turns on its own.
 */
#include "core/GameLogo.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <glm/gtc/quaternion.hpp>

namespace core {

void GameLogo::registerType(engine::TypeRegistry& types) {
    types.component<GameLogo>("GameLogo")
        .field("logoAnimationDuration", &GameLogo::logoAnimationDuration)
        .field("logoHideAnimationDuration", &GameLogo::logoHideAnimationDuration)
        .field("logoAnimator", &GameLogo::logoAnimator);
}

void GameLogo::awake() {
    instance = this;
    SetLogoObjectActive(false);
}

void GameLogo::onDestroy() {
    // A newer logo may have taken the pointer in its own awake; it must survive the destruction of
    // the older one.
    if (instance == this) {
        instance = nullptr;
    }
}

float GameLogo::Show() {
    if (!gameObject().activeInHierarchy()) {
        return 0.0f;
    }
    SetLogoObjectActive(true);
    return logoAnimationDuration;
}

float GameLogo::Hide() {
    if (engine::GameObject* object = logoAnimator.get()) {
        if (engine::Animator* animator = object->getComponent<engine::Animator>()) {
            animator->play("Hide Logo");
        }
    }
    // Answered even when no animator was found.
    return logoHideAnimationDuration;
}

void GameLogo::SetLogoObjectActive(bool active) {
    if (engine::GameObject* object = logoAnimator.get()) {
        object->setActive(active);
    }
}

bool GameLogo::isShown() const {
    const engine::GameObject* object = logoAnimator.get();
    return object != nullptr && object->activeInHierarchy();
}

void Preloader::registerType(engine::TypeRegistry& types) {
    types.component<Preloader>("Preloader");
}

void Preloader::update() {
    engine::Transform& t = transform();
    // Scaled by the frame time: a frame of 0.02 s turns the spinner by -7.2 degrees about z.
    const float degrees = ROTATION_SPEED * engine::Time::deltaTime();
    t.setLocalRotation(t.localRotation() *
                       glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f)));
}

}  // namespace core
