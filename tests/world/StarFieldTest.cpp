// The star field: its density and the wrap that keeps it full as the camera climbs, and the twinkles.

#include "WorldFixture.h"

#include "engine/Camera.h"
#include "engine/ParticleSystem.h"
#include "engine/Transform.h"
#include "run/EventsController.h"
#include "world/StarFieldRandomizer.h"

namespace {

// Both component pointers stay null until makeField runs, so every test calls it first. The
// engine's objects own the components, and the base fixture destroys those objects after each
// test.
class StarFieldTest : public testing_support::WorldFixture {
protected:
    // 120 long-lived stars born at once over a 10 x 16 box.
    engine::ParticleSystem& makeField() {
        engine::GameObject& object = engine::GameObject::create("Stars");
        object.setActive(false);
        auto& ps = object.addComponent<engine::ParticleSystem>();
        ps.maxParticles = 120;
        ps.looping = true;
        ps.duration = 1000.0f;
        ps.startLifetime = 1000.0f;
        ps.startSpeed = 0.0f;
        ps.startSize = engine::MinMax(0.04f, 0.1f);
        ps.rateOverTime = 0.0f;
        // This burst is the only source of stars, as the rate over time is 0, and lifetimes of
        // 1000 s keep the count at 120 for a whole test.
        ps.bursts = {engine::ParticleSystem::Burst{0.0f, engine::MinMax(120.0f), 1, 0.01f}};
        ps.shape = engine::ParticleSystem::Shape::Box;
        ps.boxSize = glm::vec3(10.0f, 16.0f, 0.0f);
        // A fixed seed repeats the same star positions in every run, so the count per half checked
        // below cannot vary by chance.
        ps.useAutoRandomSeed = false;
        ps.randomSeed = 3;
        randomizer = &object.addComponent<game::StarFieldRandomizer>();
        scroller = &object.addComponent<game::StarFieldScroller>();
        // Half the box's height of 16, so stars wrap at the edges they were born between. Another
        // value would change the wrap's period and break the expected positions below.
        scroller->halfHeight = 8.0f;
        object.setActive(true);
        return ps;
    }
    std::vector<engine::Particle> stars(const engine::ParticleSystem& ps) const {
        std::vector<engine::Particle> out;
        // The argument is evaluated before resize runs, so the vector ends with exactly as many
        // entries as getParticles reported. The result is a copy, which later movement of the
        // field leaves alone.
        out.resize(static_cast<std::size_t>(ps.getParticles(out)));
        return out;
    }
    game::StarFieldRandomizer* randomizer = nullptr;
    game::StarFieldScroller* scroller = nullptr;
};

TEST_F(StarFieldTest, TheFieldKeepsItsDensityAndWrapsStarsAroundAsTheCameraClimbs) {
    engine::ParticleSystem& ps = makeField();
    auto& camera = make<engine::Camera>("Camera");
    driver.step(2);
    ASSERT_EQ(ps.particleCount(), 120);
    const auto before = stars(ps);

    // The camera climbs 100 units in small steps; the field at factor 0.15 moves 15 units, wrapping.
    game::EventsController::TriggerOnCameraPositionUpdated(false);
    // No frame is stepped in this loop, so the events alone move the stars. One unit of climb
    // shifts them by 0.15, far less than the box, so a star crosses at most one edge per event.
    for (int i = 1; i <= 100; ++i) {
        camera.transform().setPosition(glm::vec3(0.0f, static_cast<float>(i), 0.0f));
        game::EventsController::TriggerOnCameraPositionUpdated(true);
    }
    const auto after = stars(ps);
    ASSERT_EQ(after.size(), 120u);
    int upperHalf = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_GE(after[i].position.y, -8.0f);
        EXPECT_LT(after[i].position.y, 8.0f);
        EXPECT_FLOAT_EQ(after[i].position.x, before[i].position.x);
        // 15 down is 1 up, modulo the box's 16.
        float expected = before[i].position.y + 1.0f;
        // A star at 7.5 falls to -7.5, which is 8.5 less 16. One at 3 falls to -12 and wraps to 4.
        // The upper edge itself counts as the lower one, matching the half-open range checked
        // above.
        if (expected >= 8.0f) {
            expected -= 16.0f;
        }
        EXPECT_NEAR(after[i].position.y, expected, 1e-3f);
        upperHalf += after[i].position.y > 0.0f ? 1 : 0;
    }
    // Still spread over the whole box: neither half empties.
    EXPECT_GT(upperHalf, 30);
    EXPECT_LT(upperHalf, 90);
}

TEST_F(StarFieldTest, AStarTwinklesToTwiceItsSizeAndBackAndIsNotPickedTwice) {
    engine::ParticleSystem& ps = makeField();
    randomizer->minShineTime = randomizer->maxShineTime = 1000.0f;  // only the twinkles the test starts
    // Equal limits leave no random spread: the twinkle lasts 1 s, with its peak at 0.5 s.
    randomizer->minShineDuration = randomizer->maxShineDuration = 1.0f;
    driver.step(3);
    const float original = stars(ps)[5].startSize;
    randomizer->shine(5);
    // The second call comes while star 5 is already shining and must not add another entry.
    randomizer->shine(5);
    EXPECT_EQ(randomizer->shiningStarCount(), 1u);
    stepSeconds(0.5);
    EXPECT_NEAR(stars(ps)[5].startSize, 2.0f * original, 0.12f * original);
    // Eleven more frames bring the total to 1.05 s, one frame past the twinkle's end, so the star
    // has been released and its size restored.
    stepSeconds(0.55);
    EXPECT_EQ(randomizer->shiningStarCount(), 0u);
    EXPECT_NEAR(stars(ps)[5].startSize, original, 0.12f * original);
}

}  // namespace
