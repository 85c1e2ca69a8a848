// Pooled and moving graphics: the trail's constant length, no trail and depth 0 for a moment after
// reuse, and the particle seed drawn at creation.

#include "WorldFixture.h"

#include "engine/ParticleSystem.h"
#include "engine/TrailRenderer.h"
#include "engine/Transform.h"
#include "world/PooledEffects.h"

namespace {

using PooledEffectsTest = testing_support::WorldFixture;

// The trail's time is what adapts: a length of about 2.5 units needs about 1.25 s at speed 2 but
// 0.25 s at speed 10.
TEST_F(PooledEffectsTest, ATrailIsAboutTwoAndAHalfUnitsLongAtAnySpeedAndNoneStandingStill) {
    engine::GameObject& object = engine::GameObject::create("Spark");
    auto& trail = object.addComponent<engine::TrailRenderer>();
    object.addComponent<game::DistanceBasedTrailRenderer>();
    driver.step();
    for (const float speed : {2.0f, 10.0f}) {
        for (int i = 0; i < 5; ++i) {
            // Moves the object by one frame's distance, counting a step as 0.05 s.
            object.transform().setPosition(object.transform().position() +
                                           glm::vec3(0.0f, speed * 0.05f, 0.0f));
            driver.step();
        }
        EXPECT_NEAR(trail.time() * speed, game::DistanceBasedTrailRenderer::TRAIL_DISTANCE, 1e-3f);
    }
    // One step without movement is enough to bring the time to exactly zero.
    driver.step();
    EXPECT_EQ(trail.time(), 0.0f);
}

TEST_F(PooledEffectsTest, AReusedGraphicShowsNoTrailAndSitsAtDepthZeroForAMoment) {
    engine::GameObject& object = engine::GameObject::create("Energy");
    // Kept inactive while it is put together, so the 0.4 s trail time is in place before
    // activation sets off the reset.
    object.setActive(false);
    object.addComponent<engine::TrailRenderer>().setTime(0.4f);
    object.addComponent<game::TrailRendererResetter>();
    object.addComponent<game::GridEnergyZOrderSetter>();
    object.setActive(true);
    auto& trail = *object.getComponent<engine::TrailRenderer>();
    // Holds straight after activation, before any frame has run.
    EXPECT_EQ(trail.time(), 0.0f);
    EXPECT_EQ(object.transform().position().z, 0.0f);
    stepSeconds(0.5);
    EXPECT_EQ(trail.time(), 0.0f);
    // Brings the total to 0.6 s; the trail time and the depth come back somewhere after 0.5 s.
    stepSeconds(0.1);
    EXPECT_FLOAT_EQ(trail.time(), 0.4f);
    EXPECT_FLOAT_EQ(object.transform().position().z, 5.0f);

    // Put away before the moment is over, then reused: the pending restore does not fire early.
    object.setActive(false);
    object.setActive(true);
    stepSeconds(0.3);
    object.setActive(false);
    object.setActive(true);
    // Now 0.7 s after the first reuse but only 0.4 s after the second, so a restore left over from
    // the first would show here.
    stepSeconds(0.4);
    EXPECT_EQ(trail.time(), 0.0f);
    stepSeconds(0.2);
    // The full 0.4 s returns, so being reused while the time was zero did not make zero the
    // remembered value.
    EXPECT_FLOAT_EQ(trail.time(), 0.4f);
}

TEST_F(PooledEffectsTest, EachEffectGetsItsOwnSeedAndPlays) {
    std::vector<std::uint32_t> seeds;
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& object = engine::GameObject::create("Burst");
        object.setActive(false);
        auto& particles = object.addComponent<engine::ParticleSystem>();
        // With this off, the playing seen below has to come from the randomizer.
        particles.playOnAwake = false;
        object.addComponent<game::ParticleSeedRandomizer>();
        object.setActive(true);
        EXPECT_TRUE(particles.isPlaying());
        // Read after activation, once the component has had its chance to set it.
        seeds.push_back(particles.randomSeed);
    }
    EXPECT_NE(seeds[0], seeds[1]);
    EXPECT_NE(seeds[1], seeds[2]);
}

}  // namespace
