#pragma once
// Small self-contained effects that graphics carry to animate themselves, each acting on its own object
// on scaled game time:
// - GfxFlasher: flickers in bursts (renderers hidden, sprites dimmed) every few seconds;
// - GfxRotator: spins at a constant random speed, pausable;
// - GfxMover: wanders to and fro between two local points;
// - SpeedBasedRotator: tilts with its motion (a frame's move of d turns it toward 350 x d degrees about
//   the x and y axes, eased at 30 per second), settling back when it stops.

#include "engine/Component.h"
#include "engine/RoutineHandle.h"
#include "engine/WeakHandle.h"

#include <glm/vec3.hpp>

#include <vector>

namespace engine {
class Renderer;
class SpriteRenderer;
class TypeRegistry;
}  // namespace engine

namespace game {

class GfxFlasher : public engine::Component {
public:
    static constexpr float OriginalColorAlpha = 1.0f;
    static constexpr float FlashColorAlpha = 0.75f;

    float minFlashTime = 3.0f;
    float maxFlashTime = 6.0f;
    int minFlashesCount = 1;
    int maxFlashesCount = 2;
    float minFlashDuration = 0.01f;
    float maxFlashDuration = 0.05f;
    float minPauseBetweenFlashesDuration = 0.005f;
    float maxPauseBetweenFlashesDuration = 0.01f;
    // Held weakly: a renderer gone before the flasher is skipped.
    std::vector<engine::WeakComponent<engine::Renderer>> renderers;
    std::vector<engine::WeakComponent<engine::SpriteRenderer>> spriteRenderers;

    // Flashes begun so far (for those who watch the flicker).
    [[nodiscard]] int flashCount() const { return flashes_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    static void registerType(engine::TypeRegistry& types);

private:
    void show(bool shown);

    engine::RoutineHandle routine_;
    int flashes_ = 0;
};

class GfxRotator : public engine::Component {
public:
    float minSpeed = 160.0f;
    float maxSpeed = 200.0f;
    int direction = 0;  // 0: a random sense per instance
    glm::vec3 rotationVector{0.0f, 0.0f, 1.0f};
    bool isEnabled = true;

    [[nodiscard]] float speed() const { return speed_; }
    [[nodiscard]] float modifiedDirection() const { return modifiedDirection_; }

    void awake() override;
    void update() override;
    static void registerType(engine::TypeRegistry& types);

private:
    float speed_ = 0.0f;
    float modifiedDirection_ = 1.0f;
};

class GfxMover : public engine::Component {
public:
    float minSpeed = 0.2f;
    float maxSpeed = 0.6f;
    glm::vec3 minPosition{0.0f};
    glm::vec3 maxPosition{0.0f};

    void awake() override;
    void update() override;
    static void registerType(engine::TypeRegistry& types);

private:
    float speed_ = 0.0f;
    bool isPositiveDirection_ = true;
};

class SpeedBasedRotator : public engine::Component {
public:
    static constexpr float TILT_AMOUNT = 350.0f;
    static constexpr float TILT_SPEED = 30.0f;

    void start() override;
    void lateUpdate() override;
    static void registerType(engine::TypeRegistry& types);

private:
    glm::vec3 previousPosition_{0.0f};
    bool started_ = false;
};

}  // namespace game
