/*
 * Simulates particles on the CPU and draws each as one textured quad. update() feeds the frame's
 * time to advance(), while simulate() feeds it fixed steps; advance() moves the living particles,
 * then emits by rate and by burst through spawn(). restartCycle() sets the clock, the burst
 * counters and the random state together, and playOne() calls it only when starting from Stopped,
 * so a paused system resumes where it was. The random numbers of particles come from the system's
 * own rng_, so the same seed, settings and steps repeat the same effect.
 */
#include "engine/ParticleSystem.h"

#include "engine/TypeRegistry.h"

#include "engine/DrawContext.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace engine {

namespace {

// The step length of simulate(); update() uses the frame's own time instead.
constexpr float kStep = 1.0f / 60.0f;
constexpr float kGravity = 9.81f;
// Cycles of a repeating burst handled in one step at most (a tiny interval must not hang the frame).
constexpr int kMaxBurstCyclesPerStep = 1000;

std::uint32_t mixSeed(std::uint32_t seed) {
    // splitmix-style scrambling so that neighbouring seeds give unrelated sequences; never 0 for xorshift.
    std::uint32_t z = seed + 0x9e3779b9u;
    z = (z ^ (z >> 16)) * 0x85ebca6bu;
    z = (z ^ (z >> 13)) * 0xc2b2ae35u;
    z ^= z >> 16;
    // Xorshift maps 0 to 0, so a zero state would make random01() return 0 forever.
    return z != 0 ? z : 0x6d2b79f5u;
}

// One generator shared by all systems, for picking seeds only. It is seeded from the device on
// first use.
std::mt19937& seedSource() {
    static std::mt19937 source{std::random_device{}()};
    return source;
}

std::uint32_t freshSeed() {
    return static_cast<std::uint32_t>(seedSource()());
}

}  // namespace

// Makes automatic seeds repeatable: after this call, systems that restart in the same order get
// the same seeds.
void ParticleSystem::seedAutoRandomSeeds(std::uint32_t seed) {
    seedSource().seed(seed);
}

// Advances rng_ and gives a value from 0 up to but not including 1. Only the upper 24 bits are
// used, as a float holds these exactly; all 32 could round up to 1.
float ParticleSystem::random01() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

// Interpolates between the ends: a range of 2 to 4 with a draw of 0.25 gives 2.5.
float ParticleSystem::pick(const MinMax& range) {
    const float r = random01();  // always drawn, so every particle takes the same number of draws
    return range.min + (range.max - range.min) * r;
}

// Runs the action on this system first, then on the systems of all descendants, with a stack
// instead of recursion. The stack holds plain pointers, so an action must not destroy objects
// below this one.
template <class F>
void ParticleSystem::forHierarchy(bool withChildren, F&& action) {
    action(*this);
    if (!withChildren) {
        return;
    }
    std::vector<Transform*> pending(transform().children().begin(), transform().children().end());
    while (!pending.empty()) {
        Transform* next = pending.back();
        pending.pop_back();
        for (ParticleSystem* system : next->gameObject().getComponents<ParticleSystem>()) {
            action(*system);
        }
        pending.insert(pending.end(), next->children().begin(), next->children().end());
    }
}

// Leaves living particles alone; callers that want an empty start clear them first. An automatic
// seed is stored in randomSeed, so the value in use can be read back.
void ParticleSystem::restartCycle() {
    time_ = 0.0f;
    emitDebt_ = 0.0f;
    burstCyclesDone_.assign(bursts.size(), 0);
    if (useAutoRandomSeed) {
        randomSeed = freshSeed();
    }
    rng_ = mixSeed(randomSeed);
}

void ParticleSystem::playOne() {
    if (state_ == State::Stopped) {
        restartCycle();
    }
    state_ = State::Playing;
    emitting_ = true;
}

void ParticleSystem::play(bool withChildren) {
    forHierarchy(withChildren, [](ParticleSystem& system) { system.playOne(); });
}

void ParticleSystem::pause(bool withChildren) {
    forHierarchy(withChildren, [](ParticleSystem& system) {
        if (system.state_ == State::Playing) {
            system.state_ = State::Paused;
        }
    });
}

// Particles that are not cleared live out their time, since update() still advances a stopped
// system that has some.
void ParticleSystem::stopOne(StopBehavior behavior) {
    state_ = State::Stopped;
    emitting_ = false;
    if (behavior == StopBehavior::StopEmittingAndClear) {
        particles_.clear();
    }
}

void ParticleSystem::stop(bool withChildren, StopBehavior behavior) {
    forHierarchy(withChildren, [behavior](ParticleSystem& system) { system.stopOne(behavior); });
}

void ParticleSystem::clear(bool withChildren) {
    forHierarchy(withChildren, [](ParticleSystem& system) { system.particles_.clear(); });
}

// Without restart the time is added to the current state, except that a stopped and empty system
// begins a new cycle. The system ends up paused, so update() does not move it on from the
// simulated moment.
void ParticleSystem::simulateOne(float t, bool restart) {
    if (restart) {
        particles_.clear();
        restartCycle();
        emitting_ = true;
    } else if (state_ == State::Stopped && particles_.empty()) {
        restartCycle();
        emitting_ = true;
    }
    state_ = State::Playing;
    // An infinite or NaN time has no step count that fits the integer below.
    if (t > 0.0f && std::isfinite(t)) {
        // Whole steps and the rest: the same t always takes the same steps.
        const auto steps = static_cast<long>(std::floor(t / kStep + 1e-4f));
        // The small amount added before floor() lets a quotient such as 29.99999 count as 30
        // steps.
        for (long i = 0; i < steps; ++i) {
            advance(kStep);
        }
        // For t = 0.04 two whole steps run and about 0.0067 is left. Rounding can leave a tiny or
        // negative rest, which is skipped.
        const float rest = t - static_cast<float>(steps) * kStep;
        if (rest > 1e-5f) {
            advance(rest);
        }
    }
    // advance() may have stopped the system because its last particle died; that state is kept.
    if (state_ == State::Playing) {
        state_ = State::Paused;
    }
}

void ParticleSystem::simulate(float t, bool withChildren, bool restart) {
    forHierarchy(withChildren, [t, restart](ParticleSystem& system) { system.simulateOne(t, restart); });
}

// Works in any state and apart from the emission settings; only maxParticles limits it.
void ParticleSystem::emit(int count) {
    spawn(count);
}

// The buffer grows but never shrinks, so a caller can reuse it. Only the returned number of
// entries is current; those behind it are left from before.
int ParticleSystem::getParticles(std::vector<Particle>& out) const {
    if (out.size() < particles_.size()) {
        out.resize(particles_.size());
    }
    std::copy(particles_.begin(), particles_.end(), out.begin());
    return static_cast<int>(particles_.size());
}

void ParticleSystem::setParticles(const std::vector<Particle>& buffer, int count) {
    // The count is held within both the buffer and maxParticles. A negative maxParticles is raised
    // to 0, because clamp() needs an upper bound that is not below the lower one.
    const auto n = static_cast<std::size_t>(
        std::clamp(count, 0, std::min(static_cast<int>(buffer.size()), std::max(0, maxParticles))));
    particles_.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
}

void ParticleSystem::onEnable() {
    Renderer::onEnable();
    // Played at the next update, so that settings made right after the object was enabled apply.
    autoPlayPending_ = playOnAwake;
}

void ParticleSystem::update() {
    if (autoPlayPending_) {
        autoPlayPending_ = false;
        // A system that was already started, or given particles, since it was enabled is left as
        // it is.
        if (state_ == State::Stopped && particles_.empty()) {
            playOne();
        }
    }
    const float dt = Time::deltaTime();
    // A paused system stands still, while a stopped one runs until its last particle is gone.
    if (dt > 0.0f && (state_ == State::Playing || (state_ == State::Stopped && !particles_.empty()))) {
        advance(dt);
    }
}

void ParticleSystem::advance(float dt) {
    // Living particles age and move first; those born in this step start at age 0.
    const glm::vec3 down(0.0f, -kGravity * gravityModifier, 0.0f);
    // Local particles move along the object's axes, so world down is turned into those axes;
    // otherwise a rotated emitter would make them fall sideways.
    const glm::vec3 gravity =
        simulationSpace == SimulationSpace::World ? down : transform().inverseTransformDirection(down);
    for (Particle& p : particles_) {
        p.remainingLifetime -= dt;
        // Velocity changes before position, so the new speed already counts in this step: from
        // rest with dt 0.1 and a modifier of 1, a particle falls 0.0981. Swapping the two lines
        // would change every path.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.remainingLifetime <= 0.0f; }),
                     particles_.end());
    if (state_ != State::Playing || !emitting_) {
        // A run that does not loop becomes Stopped only when its last particle has died; the next
        // play() then starts a new cycle.
        if (state_ == State::Playing && !emitting_ && particles_.empty() && !looping) {
            state_ = State::Stopped;
        }
        return;
    }
    time_ += dt;
    if (emissionEnabled && rateOverTime > 0.0f) {
        // The fraction is carried over, so slow rates work at any frame rate: 10 per second over
        // 0.25 s gives 2.5, of which 2 are spawned and 0.5 stays. The cap below keeps the cast
        // within the range of int.
        emitDebt_ += rateOverTime * dt;
        const float whole = std::floor(emitDebt_);
        emitDebt_ -= whole;
        spawn(static_cast<int>(std::min(whole, 1e6f)));
    }
    // The first pass finishes the current cycle and the second handles what the step reached in
    // the next. With duration 1 and time_ at 1.25, bursts before 1 go off, time_ becomes 0.25, and
    // bursts up to 0.25 follow.
    for (int cycle = 0; cycle < 2; ++cycle) {
        if (emissionEnabled) {
            for (std::size_t i = 0; i < bursts.size(); ++i) {
                const Burst& burst = bursts[i];
                // A list that has grown since restartCycle() gets zero counts for its new entries,
                // which keeps the index below in range.
                if (burstCyclesDone_.size() < bursts.size()) {
                    burstCyclesDone_.resize(bursts.size(), 0);
                }
                int& done = burstCyclesDone_[i];
                const float interval = std::max(burst.interval, 1e-3f);
                for (int handled = 0; handled < kMaxBurstCyclesPerStep; ++handled) {
                    // Computed from the count rather than summed up, so the times do not drift.
                    // Time 0.5 and interval 0.2 give 0.5, 0.7 and 0.9 in a cycle of length 1.
                    const float at = burst.time + static_cast<float>(done) * interval;
                    // With cycles at 0 or below, the burst repeats until the duration ends it.
                    if ((burst.cycles > 0 && done >= burst.cycles) || at > time_ || at >= duration) {
                        break;
                    }
                    spawn(static_cast<int>(std::lround(pick(burst.count))));
                    ++done;
                }
            }
        }
        if (time_ < duration) {
            break;
        }
        // Only emission ends here; the state stays Playing while particles remain.
        if (!looping) {
            time_ = duration;
            emitting_ = false;
            break;
        }
        // A new cycle: its bursts that the step already reached go off now.
        time_ -= duration;
        burstCyclesDone_.assign(bursts.size(), 0);
    }
}

// Asks for more than the free room are cut down, and a count of zero or less adds nothing.
void ParticleSystem::spawn(int count) {
    const int room = std::max(0, maxParticles) - static_cast<int>(particles_.size());
    count = std::min(count, room);
    if (count > 0 && particles_.capacity() < static_cast<std::size_t>(maxParticles)) {
        particles_.reserve(static_cast<std::size_t>(maxParticles));  // once, not at every doubling
    }
    for (int i = 0; i < count; ++i) {
        Particle p;
        // Each particle takes eight draws in a fixed order, whatever the shape or colour mode, so
        // changing those does not shift the sequence for later particles. The lower limit on the
        // lifetime keeps the division in draw() away from zero.
        p.startLifetime = std::max(pick(startLifetime), 1e-4f);
        p.remainingLifetime = p.startLifetime;
        const float speed = pick(startSpeed);
        p.startSize = pick(startSize);
        p.rotation = pick(startRotation);
        const float mix = random01();
        p.startColor =
            startColor.twoColors ? Colour::lerp(startColor.min, startColor.max, mix) : startColor.min;
        const float a = random01();
        const float b = random01();
        p.randomSeed = static_cast<std::uint32_t>(random01() * 16777216.0f);
        glm::vec3 position(0.0f);
        // Edge and Box keep this upward direction; Point and Circle replace it.
        glm::vec3 direction(0.0f, 1.0f, 0.0f);
        switch (shape) {
            case Shape::Point: {
                const float angle = a * glm::two_pi<float>();
                direction = {std::cos(angle), std::sin(angle), 0.0f};
                break;
            }
            case Shape::Circle: {
                const float angle = glm::radians(a * arc);
                direction = {std::cos(angle), std::sin(angle), 0.0f};
                // Uniform over the ring between (1 - thickness) r and r.
                const float inner = std::clamp(1.0f - radiusThickness, 0.0f, 1.0f);
                // The square root evens out the density, since area grows with the square of the
                // radius. At thickness 1 a draw of 0.25 lands at half the radius; at thickness 0
                // every particle starts on the rim.
                const float r = radius * std::sqrt(inner * inner + (1.0f - inner * inner) * b);
                position = direction * r;
                break;
            }
            case Shape::Edge:
                position = {(a * 2.0f - 1.0f) * radius, 0.0f, 0.0f};
                break;
            case Shape::Box:
                position = {(a - 0.5f) * boxSize.x, (b - 0.5f) * boxSize.y, 0.0f};
                break;
        }
        // World particles are placed through the transform once, at birth, and stay behind when
        // the object moves. Local ones keep local values and follow it, because they are
        // transformed when read.
        if (simulationSpace == SimulationSpace::World) {
            p.position = transform().transformPoint(position);
            p.velocity = transform().transformDirection(direction) * speed;
        } else {
            p.position = position;
            p.velocity = direction * speed;
        }
        particles_.push_back(p);
    }
}

glm::vec3 ParticleSystem::worldPosition(const Particle& particle) const {
    return simulationSpace == SimulationSpace::World ? particle.position
                                                     : transform().transformPoint(particle.position);
}

// Spans the particle centres, widened on every side by half the largest size found; no particles
// means no bounds.
std::optional<WorldRect> ParticleSystem::worldBounds() const {
    if (particles_.empty()) {
        return std::nullopt;
    }
    const glm::mat4 m = transform().localToWorldMatrix();
    const bool world = simulationSpace == SimulationSpace::World;
    float largest = 0.0f;
    std::optional<WorldRect> bounds;
    for (const Particle& p : particles_) {
        const glm::vec2 at = world ? glm::vec2(p.position) : glm::vec2(m * glm::vec4(p.position, 1.0f));
        if (!bounds) {
            bounds = WorldRect::around(at);
        } else {
            bounds->include(at);
        }
        largest = std::max(largest, std::abs(p.startSize));
    }
    // The curve multiplies the start size, so its keys can raise the margin: a start size of 2 and
    // a key of 1.5 give a size of 3 and a margin of 1.5.
    for (const auto& key : sizeOverLifetime.keys()) {
        largest = std::max(largest,
                           std::abs(key.value) * std::max(std::abs(startSize.min), std::abs(startSize.max)));
    }
    const float half = largest * 0.5f;
    return WorldRect{bounds->minX - half, bounds->minY - half, bounds->maxX + half, bounds->maxY + half};
}

void ParticleSystem::draw(DrawContext& context) {
    if (particles_.empty()) {
        return;
    }
    const std::shared_ptr<Material>& material = sharedMaterial();
    const std::shared_ptr<const Art> art = material ? material->mainTexture() : nullptr;
    // This texture stays in use when there is no material, no art, or no texture for the art.
    SDL_Texture* texture = context.particleTexture();
    if (art) {
        const float size = std::max(std::abs(startSize.min), std::abs(startSize.max));
        // The scale passed is world units per art pixel, from the larger start size and the art's
        // longer side: 2 units over 256 pixels is about 0.0078.
        const TextureRef ref = context.texture(
            art, std::max(size, 1e-3f) / static_cast<float>(std::max(art->width(), art->height())));
        if (ref) {
            texture = ref.texture;
        }
    }
    const glm::mat4 m = transform().localToWorldMatrix();
    const bool world = simulationSpace == SimulationSpace::World;
    const Colour tint = materialColor();
    const float ppu = context.pixelsPerUnit();
    const bool fadeOverLifetime =
        !colorOverLifetime.colourKeys().empty() || !colorOverLifetime.alphaKeys().empty();
    // Set once before the loop, as all quads of a system share one texture and blend mode.
    context.use(texture, blendMode());
    for (const Particle& p : particles_) {
        // The age as a fraction, 0 at birth and 1 at death: 0.5 s left of 2 s gives 0.75. The
        // clamp matters for particles handed in through setParticles().
        const float t = 1.0f - std::clamp(p.remainingLifetime / p.startLifetime, 0.0f, 1.0f);
        Colour color = p.startColor * tint;
        if (fadeOverLifetime) {
            color = color * colorOverLifetime.evaluate(t);
        }
        float size = p.startSize;
        if (!sizeOverLifetime.empty()) {
            size *= sizeOverLifetime.evaluate(t);
        }
        const glm::vec3 at = world ? p.position : glm::vec3(m * glm::vec4(p.position, 1.0f));
        const SDL_FPoint centre = context.toScreen(at);
        const float half = size * 0.5f * ppu;
        const SDL_Color c = toSdl(color);
        // Unrotated particles skip the sine and cosine.
        if (p.rotation == 0.0f) {
            context.addQuad(makeVertex({centre.x - half, centre.y + half}, c, 0.0f, 1.0f),
                            makeVertex({centre.x + half, centre.y + half}, c, 1.0f, 1.0f),
                            makeVertex({centre.x + half, centre.y - half}, c, 1.0f, 0.0f),
                            makeVertex({centre.x - half, centre.y - half}, c, 0.0f, 0.0f));
            continue;
        }
        // Screen y points down, so a turn anticlockwise in the world is clockwise here.
        const float angle = -glm::radians(p.rotation);
        // Half the size is already multiplied in, so corner() takes plain -1 and 1. At 90 degrees
        // cs is about 0 and sn is -half, which moves the right edge to the top of the screen.
        const float cs = std::cos(angle) * half;
        const float sn = std::sin(angle) * half;
        const auto corner = [&](float x, float y) {
            return SDL_FPoint{centre.x + x * cs - y * sn, centre.y + x * sn + y * cs};
        };
        context.addQuad(
            makeVertex(corner(-1.0f, 1.0f), c, 0.0f, 1.0f), makeVertex(corner(1.0f, 1.0f), c, 1.0f, 1.0f),
            makeVertex(corner(1.0f, -1.0f), c, 1.0f, 0.0f), makeVertex(corner(-1.0f, -1.0f), c, 0.0f, 0.0f));
    }
}

// Covers the settings only: the running state, such as the particles and the clock, is not
// registered, and neither is randomSeed.
void ParticleSystem::registerType(TypeRegistry& types) {
    types.enumeration<Shape>(
        "ParticleShape",
        {{"Point", Shape::Point}, {"Circle", Shape::Circle}, {"Edge", Shape::Edge}, {"Box", Shape::Box}});
    types.enumeration<SimulationSpace>(
        "ParticleSimulationSpace", {{"Local", SimulationSpace::Local}, {"World", SimulationSpace::World}});
    types.structure<MinMax>("MinMax").field("min", &MinMax::min).field("max", &MinMax::max);
    types.structure<MinMaxColor>("MinMaxColor")
        .field("min", &MinMaxColor::min)
        .field("max", &MinMaxColor::max)
        .field("twoColors", &MinMaxColor::twoColors);
    types.structure<Burst>("ParticleBurst")
        .field("time", &Burst::time)
        .field("count", &Burst::count)
        .field("cycles", &Burst::cycles)
        .field("interval", &Burst::interval);
    auto type = types.component<ParticleSystem>("ParticleSystem");
    addRendererFields(type)
        .field("duration", &ParticleSystem::duration)
        .field("looping", &ParticleSystem::looping)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("startRotation", &ParticleSystem::startRotation)
        .field("startColor", &ParticleSystem::startColor)
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .field("simulationSpace", &ParticleSystem::simulationSpace)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("useAutoRandomSeed", &ParticleSystem::useAutoRandomSeed)
        .field("emissionEnabled", &ParticleSystem::emissionEnabled)
        .field("rateOverTime", &ParticleSystem::rateOverTime)
        .field("bursts", &ParticleSystem::bursts)
        .field("shape", &ParticleSystem::shape)
        .field("radius", &ParticleSystem::radius)
        .field("radiusThickness", &ParticleSystem::radiusThickness)
        .field("arc", &ParticleSystem::arc)
        .field("boxSize", &ParticleSystem::boxSize)
        .field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
}

}  // namespace engine
