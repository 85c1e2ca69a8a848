#pragma once
// PlayerController: the mini-game's ship. It spins about its centre, moves by the input axes
// "UIHorizontal" and "UIVertical", follows a pointer that pressed it (or the touch area, PlayerNav) at
// the offset it had when the press began, and fires through its weapons while a match runs. Wherever it
// is moved from, it stays inside the camera's view, screenMargin units from the edges.

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace engine {
class Collider;
class TypeRegistry;
}  // namespace engine

namespace skarnet {

class GameController;
class Weapon;

class PlayerController : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    glm::vec3 direction{0.0f};
    float playerSpeed = 6.0f;
    // The scene's rules; the controller sets itself here when it wakes.
    GameController* gc = nullptr;
    float rotationSpeed = 40.0f;
    int fireTimeSeconds = 1;
    bool useRange = true;
    float minBulletSeconds = 0.22f;
    float maxBulletSeconds = 0.3f;
    float bulletSpeed = 9.0f;
    std::vector<engine::ComponentRef<Weapon>> weapons;
    engine::ComponentRef<engine::Animator> lightAnimator;
    engine::ComponentRef<engine::Animator> lifeTakenAnimator;
    engine::ComponentRef<engine::AudioSource> deathSound;
    glm::vec3 screenPoint{0.0f};
    glm::vec3 offset{0.0f};
    float directionRandValue = 1.0f;
    float screenMargin = 0.5f;

    void StartFiring();
    void StopFiring();
    void RemoveAllBullets();
    void TakeLifeAnimation();

    // A drag that began at a screen point: the ship keeps its offset to the pointer while it follows.
    void BeginDrag(glm::vec2 pointerPixels);
    void FollowDrag(glm::vec2 pointerPixels);
    // The ship's position kept inside the view.
    void MoveTo(glm::vec3 position);

    void start() override;
    void update() override;

private:
    void dragByOwnCollider();
    [[nodiscard]] glm::vec3 pointerWorld(glm::vec2 pointerPixels) const;
    engine::Collider* collider_ = nullptr;
    bool dragging_ = false;
};

}  // namespace skarnet
