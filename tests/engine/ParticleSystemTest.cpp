/*
 * Checks how a particle system emits, moves, ends and draws its particles. The tests set up
 * systems, mostly through burst(), then advance them either by simulate(), which goes to a given
 * time, or by play() and steps of the driver. They judge the outcome from copies taken with
 * buffer(), from counts, or from pixels read after frame(). Fixed seeds make two systems
 * comparable particle by particle.
 */
#include "DrawFixture.h"

#include "engine/ParticleSystem.h"
#include "engine/Transform.h"

#include <glm/geometric.hpp>

namespace {

using engine::Colour;
using engine::GameObject;
using engine::Particle;
using engine::ParticleSystem;
using enginetest::Rgba;

class ParticleSystemTest : public enginetest::DrawFixture {
protected:
    // A burst of 40 particles at start, spreading outwards from a circle, falling under gravity.
    ParticleSystem& burst(const std::string& name = "Burst", std::uint32_t seed = 7) {
        auto& system = GameObject::create(name).addComponent<ParticleSystem>();
        system.playOnAwake = false;
        system.useAutoRandomSeed = false;
        system.randomSeed = seed;
        system.duration = 1.0f;
        // With no steady rate the burst at time 0 is the sole source, so a live count of 40 means
        // nothing has died yet.
        system.rateOverTime = 0.0f;
        system.bursts = {{0.0f, {40.0f}}};
        system.shape = ParticleSystem::Shape::Circle;
        system.radius = 0.5f;
        // The shortest life is 0.8 s and the longest 1.2 s: tests that look earlier than 0.8 s
        // find all 40, and those that wait past 1.2 s find none.
        system.startLifetime = {0.8f, 1.2f};
        system.startSpeed = {1.0f, 3.0f};
        system.startSize = 0.2f;
        system.gravityModifier = 0.3f;
        return system;
    }
    static std::vector<Particle> buffer(const ParticleSystem& system) {
        std::vector<Particle> out;
        // The argument is evaluated first, so getParticles fills the list before the resize cuts
        // it to the number of particles returned.
        out.resize(static_cast<std::size_t>(system.getParticles(out)));
        return out;
    }
    // Compares by index, so both lists must hold their particles in the same order. The size
    // assertion keeps the loop from reading past the end of b.
    static void expectSame(const std::vector<Particle>& a, const std::vector<Particle>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a[i].position.x, b[i].position.x, 1e-4f) << i;
            EXPECT_NEAR(a[i].position.y, b[i].position.y, 1e-4f) << i;
            EXPECT_NEAR(a[i].remainingLifetime, b[i].remainingLifetime, 1e-4f) << i;
        }
    }
};

TEST_F(ParticleSystemTest, SameSeedSameParticlesAndSimulateMatchesPlaying) {
    auto& played = burst("Played");
    played.play();
    driver_.step(30);  // half a second at 1/60
    auto& simulated = burst("Simulated");
    simulated.simulate(0.5f);
    expectSame(buffer(played), buffer(simulated));
    EXPECT_EQ(simulated.particleCount(), 40);
    EXPECT_TRUE(simulated.isPaused()) << "simulate leaves the effect where it put it";

    auto& other = burst("Other", 8);
    other.simulate(0.5f);
    EXPECT_NE(buffer(other)[0].position, buffer(simulated)[0].position);
}

TEST_F(ParticleSystemTest, SimulatingDecreasingTimesRunsTheEffectBackwards) {
    auto& system = burst();
    system.simulate(0.6f);
    const std::vector<Particle> late = buffer(system);
    // The time given to simulate counts from the start of the effect and isn't added to the last
    // one, so going from 0.6 to 0.3 is a step back, and 0.6 again must give the same particles.
    system.simulate(0.3f);
    const std::vector<Particle> early = buffer(system);
    system.simulate(0.6f);
    expectSame(buffer(system), late);
    // Earlier, the burst is closer together: every particle nearer the middle than it is later.
    ASSERT_EQ(early.size(), late.size());
    float earlySpread = 0.0f;
    float lateSpread = 0.0f;
    for (std::size_t i = 0; i < early.size(); ++i) {
        earlySpread += glm::length(glm::vec2(early[i].position));
        lateSpread += glm::length(glm::vec2(late[i].position));
    }
    EXPECT_LT(earlySpread, lateSpread);
    system.simulate(0.0f);
    EXPECT_EQ(system.particleCount(), 0) << "at time 0 nothing has been born yet";
}

TEST_F(ParticleSystemTest, AutomaticSeedDiffersEachRestart) {
    auto& system = burst();
    system.useAutoRandomSeed = true;
    system.simulate(0.2f);
    // The seed in use is written back to randomSeed, so it is copied here before the next restart
    // replaces it.
    const std::uint32_t first = system.randomSeed;
    const auto a = buffer(system);
    system.simulate(0.2f);
    EXPECT_NE(system.randomSeed, first);
    EXPECT_NE(buffer(system)[0].position, a[0].position);
}

TEST_F(ParticleSystemTest, RateBurstsLifetimeAndTheParticleLimit) {
    auto& system = GameObject::create("Rate").addComponent<ParticleSystem>();
    system.playOnAwake = false;
    system.useAutoRandomSeed = false;
    system.duration = 2.0f;
    system.looping = false;
    system.rateOverTime = 30.0f;
    // Lives of 10 s outlast the 3 s simulated, so the first two counts are everything emitted: 30
    // a second for 1 s, then for the full 2 s duration, plus 3 bursts of 5.
    system.startLifetime = 10.0f;
    system.bursts = {{0.5f, {5.0f}, 3, 0.2f}};  // 5 at 0.5, 0.7 and 0.9 s
    system.simulate(1.0f);
    EXPECT_EQ(system.particleCount(), 30 + 15);
    system.simulate(3.0f);
    EXPECT_EQ(system.particleCount(), 60 + 15) << "emission ends with the duration when not looping";
    EXPECT_FALSE(system.isEmitting());
    system.maxParticles = 20;
    system.simulate(3.0f);
    EXPECT_EQ(system.particleCount(), 20);
    // At 1.0 s, what was born after 0.55 s is alive: 0.45 * 30 = 13.5 from the rate, plus two
    // bursts; the one at 0.5 s ended at 0.95 s.
    system.startLifetime = 0.45f;
    system.maxParticles = 1000;
    system.simulate(1.0f);
    EXPECT_NEAR(system.particleCount(), 13.5 + 5 + 5, 1.0) << "0.45 s of rate, the bursts at 0.7 and 0.9";
}

TEST_F(ParticleSystemTest, StopEmittingLetsParticlesLiveOnAndClearEndsThem) {
    auto& system = burst();
    auto& child = burst("Child");
    child.transform().setParent(&system.transform());
    system.play();  // with its child
    driver_.step(10);
    EXPECT_EQ(child.particleCount(), 40);
    system.stop(true, ParticleSystem::StopBehavior::StopEmitting);
    EXPECT_TRUE(system.isStopped());
    const glm::vec3 before = buffer(system)[0].position;
    driver_.step(5);
    EXPECT_EQ(system.particleCount(), 40);
    EXPECT_NE(buffer(system)[0].position, before) << "stopped particles keep moving";
    // With the 15 steps before, 0.25 s, this makes 1.75 s, beyond the longest life of 1.2 s.
    driver_.runFor(1.5);
    EXPECT_EQ(system.particleCount(), 0) << "and die at the end of their lifetime";
    system.play();
    driver_.step(2);
    system.stop(false, ParticleSystem::StopBehavior::StopEmittingAndClear);
    EXPECT_EQ(system.particleCount(), 0);
    EXPECT_GT(child.particleCount(), 0) << "only the system itself was asked";
}

TEST_F(ParticleSystemTest, ParticleBufferRoundTripsAndWritesShowUp) {
    auto& system = burst();
    system.simulate(0.1f);
    std::vector<Particle> particles = buffer(system);
    for (Particle& p : particles) {
        p.startSize = 0.7f;
        p.startColor = Colour{0.0f, 1.0f, 0.0f, 1.0f};
    }
    particles[0].position = {3.0f, 3.0f, 0.0f};
    particles[0].velocity = glm::vec3(0.0f);
    system.setParticles(particles, static_cast<int>(particles.size()));
    const auto written = buffer(system);
    EXPECT_EQ(written[5].startSize, 0.7f);
    frame();
    // The view's middle is pixel (100, 100), with 20 pixels to a unit and y downwards: 100 + 3 *
    // 20 = 160 and 100 - 3 * 20 = 40. The rest of the burst is still near the middle.
    const SDL_Color moved = at(160, 40);
    EXPECT_GT(moved.g, 150) << "the moved particle, drawn green at (3, 3)";
    EXPECT_EQ(moved.r, 0);
}

TEST_F(ParticleSystemTest, WorldSpaceParticlesStayWhenTheEmitterMovesLocalOnesFollow) {
    auto& world = burst("World");
    world.simulationSpace = ParticleSystem::SimulationSpace::World;
    auto& local = burst("Local");
    world.simulate(0.1f);
    local.simulate(0.1f);
    const glm::vec3 worldBefore = buffer(world)[0].position;
    const glm::vec3 localBefore = buffer(local)[0].position;
    world.transform().setPosition({2.0f, 0.0f, 0.0f});
    local.transform().setPosition({2.0f, 0.0f, 0.0f});
    EXPECT_EQ(buffer(world)[0].position, worldBefore);
    EXPECT_EQ(buffer(local)[0].position, localBefore)
        << "kept in the emitter's space, so drawn 2 units right";
    // Equal seeds give both the same bounds before the move. The local one shifts by 2 and the
    // other by nothing; 1.5 leaves some room.
    EXPECT_GT(local.worldBounds()->minX, world.worldBounds()->minX + 1.5f);
}

TEST_F(ParticleSystemTest, ColourOverLifetimeAndAdditiveDots) {
    auto& system = GameObject::create("Glow").addComponent<ParticleSystem>();
    system.playOnAwake = false;
    system.useAutoRandomSeed = false;
    system.rateOverTime = 0.0f;
    system.startSpeed = 0.0f;
    system.startLifetime = 1.0f;
    system.startSize = 2.0f;
    system.bursts = {{0.0f, {2.0f}}};
    system.startColor = Colour{1.0f, 0.0f, 0.0f, 1.0f};
    system.colorOverLifetime = engine::Gradient({}, {{0.0f, 1.0f}, {1.0f, 0.0f}});  // fades out
    system.setBlendMode(engine::BlendMode::Additive);
    system.simulate(0.0f);
    system.emit(2);
    frame();
    const SDL_Color full = at(100, 100);
    EXPECT_EQ(full.g, 0);
    EXPECT_GT(full.r, 250) << "two additive red dots on each other";
    system.simulate(0.5f);
    frame();
    const SDL_Color half = at(100, 100);
    EXPECT_LT(half.r, full.r);
    EXPECT_GT(half.r, 100);
    // 25 pixels from the middle is 1.25 units, outside the dot's radius of 1.
    EXPECT_THAT(at(100, 125), Rgba(0, 0, 0, 255)) << "a dot one unit across, soft at its edge";
}

}  // namespace
