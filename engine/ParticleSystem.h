#pragma once
// ParticleSystem: an emitter of small, short-lived sprites, simulated on game time and drawn as quads.
// Deterministic: the same seed and the same steps give the same particles, and simulate(t) re-runs the
// effect from its start in fixed steps of 1/60 s (plus the rest), so an effect can be shown as it was at
// any time, and so played backwards by simulating decreasing times. With useAutoRandomSeed a new seed is
// drawn at every restart; without it randomSeed is used each time.
//
// Each particle: born on the emitter's shape with a start lifetime, speed, size, rotation and colour
// (each a constant or a random pick between two values; colours one or two-colour random), then moved
// by its velocity and gravity; colour and size over lifetime multiply its start values. In World space
// particles stay where they were born when the emitter moves; in Local space they move with it.
// The particle buffer can be read and written (getParticles, setParticles), in birth order.

#include "engine/Colour.h"
#include "engine/Curve.h"
#include "engine/Gradient.h"
#include "engine/Renderer.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

class TypeRegistry;

struct Particle {
    glm::vec3 position{0.0f};  // world or local units, by the system's simulation space
    glm::vec3 velocity{0.0f};
    float rotation = 0.0f;  // degrees about the view axis
    float startLifetime = 1.0f;
    float remainingLifetime = 1.0f;
    float startSize = 0.1f;
    Colour startColor = Colour::white();
    std::uint32_t randomSeed = 0;
};

// A value picked uniformly between min and max at each particle's birth (a constant when they are equal).
struct MinMax {
    float min = 0.0f;
    float max = 0.0f;
    MinMax() = default;
    MinMax(float constant) : min(constant), max(constant) {}  // NOLINT: a constant reads as itself
    MinMax(float low, float high) : min(low), max(high) {}
    [[nodiscard]] bool isConstant() const { return min == max; }
};

// One colour, or a random mix between two per particle.
struct MinMaxColor {
    Colour min = Colour::white();
    Colour max = Colour::white();
    bool twoColors = false;
    MinMaxColor() = default;
    MinMaxColor(Colour single) : min(single), max(single) {}  // NOLINT: a colour reads as itself
    MinMaxColor(Colour low, Colour high) : min(low), max(high), twoColors(true) {}
    // The single colour (the first of two).
    [[nodiscard]] Colour color() const { return min; }
};

class ParticleSystem : public Renderer {
public:
    // The content fields (one registration block, in the .cpp).
    static void registerType(TypeRegistry& types);
    // The seeds useAutoRandomSeed draws come from the device's entropy; a headless drawing that must come
    // out the same on every run starts their sequence at a fixed value instead. Main thread only.
    static void seedAutoRandomSeeds(std::uint32_t seed);

    enum class SimulationSpace { Local, World };
    enum class Shape { Point, Circle, Edge, Box };
    enum class StopBehavior { StopEmitting, StopEmittingAndClear };

    struct Burst {
        float time = 0.0f;
        MinMax count{10.0f};
        int cycles = 1;          // 0 repeats for the whole duration
        float interval = 0.01f;  // between cycles
    };

    /* MAIN */
    float duration = 1.0f;
    bool looping = false;
    bool playOnAwake = true;  // plays at the first update after each enable
    MinMax startLifetime{1.0f};
    MinMax startSpeed{2.0f};
    MinMax startSize{0.1f};
    MinMax startRotation{0.0f};
    MinMaxColor startColor;
    float gravityModifier = 0.0f;  // times 9.81 units a second squared, downwards
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = 1000;
    bool useAutoRandomSeed = true;
    std::uint32_t randomSeed = 0;

    /* EMISSION */
    bool emissionEnabled = true;
    float rateOverTime = 10.0f;  // particles a second
    std::vector<Burst> bursts;

    /* SHAPE: where particles are born and which way they go */
    // Point: at the origin, in random directions. Circle: within radius (the outer radiusThickness of it),
    // moving outwards over arc degrees from the x axis. Edge: on a line radius either side of the origin
    // along x, moving up (y). Box: within boxSize around the origin, moving up.
    Shape shape = Shape::Point;
    float radius = 1.0f;
    float radiusThickness = 1.0f;
    float arc = 360.0f;
    glm::vec3 boxSize{1.0f};

    /* OVER LIFETIME (t = 0 at birth, 1 at death); without keys they leave the start values */
    Gradient colorOverLifetime;
    Curve sizeOverLifetime;

    /* CONTROL */
    void play(bool withChildren = true);
    void pause(bool withChildren = true);
    void stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
    void clear(bool withChildren = true);
    // Shows the effect t seconds on: with restart from its start (cleared, new seed when automatic),
    // else from where it is. The system is left paused there, as after pause().
    void simulate(float t, bool withChildren = true, bool restart = true);
    // count particles born at once, whatever the emission settings say.
    void emit(int count);

    [[nodiscard]] bool isPlaying() const { return state_ == State::Playing; }
    [[nodiscard]] bool isPaused() const { return state_ == State::Paused; }
    [[nodiscard]] bool isStopped() const { return state_ == State::Stopped; }
    [[nodiscard]] bool isEmitting() const { return emitting_; }
    // Time in the current cycle of the duration.
    [[nodiscard]] float time() const { return time_; }

    /* BUFFER */
    [[nodiscard]] int particleCount() const { return static_cast<int>(particles_.size()); }
    // Copies the live particles into out (resized when smaller than them); returns their count.
    int getParticles(std::vector<Particle>& out) const;
    // Replaces the live particles by the first count of buffer (count clamped to its size and
    // maxParticles). A particle with no remaining lifetime dies at the next step.
    void setParticles(const std::vector<Particle>& buffer, int count);

    void onEnable() override;
    void update() override;
    [[nodiscard]] std::optional<WorldRect> worldBounds() const override;
    void draw(DrawContext& context) override;

private:
    enum class State { Stopped, Playing, Paused };

    template <class F>
    void forHierarchy(bool withChildren, F&& action);
    void playOne();
    void stopOne(StopBehavior behavior);
    void simulateOne(float t, bool restart);
    void restartCycle();
    void advance(float dt);
    void spawn(int count);
    float random01();
    float pick(const MinMax& range);
    [[nodiscard]] glm::vec3 worldPosition(const Particle& particle) const;

    State state_ = State::Stopped;
    bool emitting_ = false;
    bool autoPlayPending_ = false;
    float time_ = 0.0f;
    float emitDebt_ = 0.0f;
    std::vector<int> burstCyclesDone_;
    std::uint32_t rng_ = 1;
    std::vector<Particle> particles_;
    std::vector<Particle> scratch_;
};

}  // namespace engine
