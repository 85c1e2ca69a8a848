/*
 * Moves and spins the mini-game's ship and passes fire commands on to its weapons. In a frame,
 * update turns the ship, applies the input axes and then handles a pointer drag that began on the
 * ship's own collider. BeginDrag stores the ship's depth and its offset to the pointer, and
 * FollowDrag uses both, so a drag must begin before it is followed. Axis steps and drags both end
 * in MoveTo, which keeps the ship inside the camera's view.
 */
#include "minigame/PlayerController.h"

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/PhysicsWorld.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "minigame/Weapon.h"
#include "run/InputController.h"

#include <SDL_mouse.h>

#include <algorithm>

namespace skarnet {

namespace {

// Prefers the mapped player's input and falls back to the engine's own when there is no input
// controller or it has no mapping player.
engine::Input& input() {
    if (game::InputController* controller = game::InputController::Instance()) {
        if (engine::Input* player = controller->InputMappingPlayer()) {
            return *player;
        }
    }
    return engine::Engine::current().input();
}

// Where the pointer is: the first touch, else the mouse.
glm::vec2 pointerPosition(const engine::Input& in) {
    return in.touches().empty() ? in.mousePosition() : in.touches().front().position;
}

}  // namespace

void PlayerController::registerType(engine::TypeRegistry& types) {
    types.component<PlayerController>("PlayerController")
        .field("playerSpeed", &PlayerController::playerSpeed)
        .field("rotationSpeed", &PlayerController::rotationSpeed)
        .field("fireTimeSeconds", &PlayerController::fireTimeSeconds)
        .field("useRange", &PlayerController::useRange)
        .field("minBulletSeconds", &PlayerController::minBulletSeconds)
        .field("maxBulletSeconds", &PlayerController::maxBulletSeconds)
        .field("bulletSpeed", &PlayerController::bulletSpeed)
        .field("weapons", &PlayerController::weapons)
        .field("lightAnimator", &PlayerController::lightAnimator)
        .field("lifeTakenAnimator", &PlayerController::lifeTakenAnimator)
        .field("deathSound", &PlayerController::deathSound)
        .field("screenMargin", &PlayerController::screenMargin);
}

void PlayerController::start() {
    // Picks the sign of the spin once, with equal chance for either way round; rotationSpeed gives
    // its size. At 40 degrees a second, a frame of 0.02 s turns the ship by 0.8 degrees.
    directionRandValue = engine::Random::game().chance(0.5f) ? -1.0f : 1.0f;
    collider_ = gameObject().getComponentInChildren<engine::Collider>();
}

void PlayerController::update() {
    const float dt = engine::Time::deltaTime();
    transform().setLocalEulerAngles(transform().localEulerAngles() +
                                    glm::vec3(0.0f, 0.0f, directionRandValue * rotationSpeed * dt));
    const engine::Input& in = input();
    direction = glm::vec3(in.axis("UIHorizontal"), in.axis("UIVertical"), 0.0f);
    if (direction != glm::vec3(0.0f)) {
        MoveTo(transform().position() + direction * dt * playerSpeed);
    }
    // Runs after the axis step on purpose of order: a running drag sets an absolute position from
    // the pointer and so replaces that step.
    dragByOwnCollider();
}

void PlayerController::dragByOwnCollider() {
    const engine::Input& in = input();
    const bool down = in.mouseButtonHeld(SDL_BUTTON_LEFT) || !in.touches().empty();
    if (!down) {
        dragging_ = false;
        return;
    }
    const glm::vec2 pointer = pointerPosition(in);
    // A drag can start only in the frame the press begins. A pointer that went down beside the
    // ship and then slides onto it does not pick it up, because later frames carry no new press.
    if (!dragging_) {
        const bool pressed =
            in.mouseButtonPressed(SDL_BUTTON_LEFT) ||
            (!in.touches().empty() && in.touches().front().phase == engine::Touch::Phase::Began);
        const engine::EventSystem* events = engine::EventSystem::current();
        // A press on the screens (the touch area included) is theirs.
        if (!pressed || collider_ == nullptr || (events != nullptr && events->isPointerOverGameObject())) {
            return;
        }
        const glm::vec3 world = pointerWorld(pointer);
        if (!collider_->overlapPoint(glm::vec2(world.x, world.y))) {
            return;
        }
        BeginDrag(pointer);
        dragging_ = true;
        return;
    }
    FollowDrag(pointer);
}

glm::vec3 PlayerController::pointerWorld(glm::vec2 pointerPixels) const {
    // Without a camera the ship's own position stands in for the pointer, so a drag begun and
    // followed that way has a zero offset and leaves the ship where it is.
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) {
        return transform().position();
    }
    return camera->screenToWorldPoint(glm::vec3(pointerPixels, screenPoint.z));
}

void PlayerController::BeginDrag(glm::vec2 pointerPixels) {
    if (const engine::Camera* camera = engine::Camera::main()) {
        // Must come before the pointerWorld call below, which converts the pointer at the depth
        // kept in screenPoint.z. Pointer and ship are then compared on the same plane.
        screenPoint = camera->worldToScreenPoint(transform().position());
    }
    offset = transform().position() - pointerWorld(pointerPixels);
}

void PlayerController::FollowDrag(glm::vec2 pointerPixels) {
    MoveTo(pointerWorld(pointerPixels) + offset);
}

void PlayerController::MoveTo(glm::vec3 position) {
    if (const engine::Camera* camera = engine::Camera::main()) {
        const engine::WorldRect view = camera->visibleRect();
        // The margin is capped at half the view, because std::clamp needs a lower bound no greater
        // than the upper. With x from -5 to 5 and a margin of 0.5, the ship stays within -4.5 to
        // 4.5; in a view 0.8 wide the margin shrinks to 0.4 and the ship is held at the centre.
        const float marginX = std::min(screenMargin, (view.maxX - view.minX) * 0.5f);
        const float marginY = std::min(screenMargin, (view.maxY - view.minY) * 0.5f);
        position.x = std::clamp(position.x, view.minX + marginX, view.maxX - marginX);
        position.y = std::clamp(position.y, view.minY + marginY, view.maxY - marginY);
    }
    transform().setPosition(position);
}

void PlayerController::StartFiring() {
    for (const auto& ref : weapons) {
        if (Weapon* weapon = ref.get()) {
            weapon->StartFiring(bulletSpeed);
        }
    }
}

void PlayerController::StopFiring() {
    for (const auto& ref : weapons) {
        if (Weapon* weapon = ref.get()) {
            weapon->StopFiring();
        }
    }
}

void PlayerController::RemoveAllBullets() {
    for (const auto& ref : weapons) {
        if (Weapon* weapon = ref.get()) {
            weapon->RemoveAllBullets();
        }
    }
}

void PlayerController::TakeLifeAnimation() {
    engine::Animator* animator = lifeTakenAnimator.get();
    // While AppearShape is the current state, another hit does not restart it.
    if (animator != nullptr && !animator->currentState().isName("AppearShape")) {
        animator->play("AppearShape");
    }
}

}  // namespace skarnet
