// The small effects: the flicker's bursts and its recovery when pooled mid-flash, the spin's sense and
// speed, and the wander between two points.

#include "WorldFixture.h"

#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"
#include "world/GfxEffects.h"

#include <glm/gtc/quaternion.hpp>

namespace {

using GfxEffectsTest = testing_support::WorldFixture;

TEST_F(GfxEffectsTest, AFlasherFlashesOncePerBurstAndIsShownWholeWhenPutAwayMidFlash) {
    engine::GameObject& object = engine::GameObject::create("Lamp");
    object.setActive(false);
    auto& sprite = object.addComponent<engine::SpriteRenderer>();
    auto& flasher = object.addComponent<game::GfxFlasher>();
    // Equal minimum and maximum values take the randomness out: a wait of 1 s, then one flash of
    // 0.2 s.
    flasher.minFlashTime = flasher.maxFlashTime = 1.0f;
    flasher.minFlashesCount = flasher.maxFlashesCount = 1;
    flasher.minFlashDuration = flasher.maxFlashDuration = 0.2f;
    flasher.spriteRenderers.emplace_back(&sprite);
    object.setActive(true);

    // The first flash runs from 1.0 to 1.2 s, so 1.05 s falls inside it and 1.35 s after it. The
    // next starts near 2.2 s, which puts the reading at 2.35 s in the middle of the second flash,
    // as the pooling check below needs.
    stepSeconds(1.05);
    EXPECT_EQ(flasher.flashCount(), 1);
    EXPECT_FALSE(sprite.enabled());
    EXPECT_FLOAT_EQ(sprite.color().a, game::GfxFlasher::FlashColorAlpha);
    stepSeconds(0.3);
    EXPECT_TRUE(sprite.enabled());
    EXPECT_FLOAT_EQ(sprite.color().a, game::GfxFlasher::OriginalColorAlpha);
    stepSeconds(1.0);
    EXPECT_EQ(flasher.flashCount(), 2);  // the next burst, one flash again

    object.setActive(false);  // to the pool in the middle of the flash
    EXPECT_TRUE(sprite.enabled());
    EXPECT_FLOAT_EQ(sprite.color().a, 1.0f);
    object.setActive(true);
    // Activation starts the wait afresh, so the next flash comes 1 s later. The count carries on
    // from 2 through the pooling.
    stepSeconds(1.05);
    EXPECT_EQ(flasher.flashCount(), 3);
}

TEST_F(GfxEffectsTest, ARotatorSpinsInItsSenseAndAMoverBetweenOnePointStaysPut) {
    auto& twice = make<game::GfxRotator>("Fan", [](game::GfxRotator& r) {
        r.minSpeed = r.maxSpeed = 90.0f;
        r.direction = 2;
    });
    EXPECT_EQ(twice.modifiedDirection(), 2.0f);
    // 90 degrees a second times a direction of 2 is 180 a second, or 90 in half a second. The
    // tolerance of 3 degrees is one frame's turn at 60 frames a second.
    stepSeconds(0.5);  // 90 degrees
    const float angle = glm::degrees(glm::angle(twice.transform().localRotation()));
    EXPECT_NEAR(angle, 90.0f, 3.0f);
    twice.isEnabled = false;
    const glm::quat paused = twice.transform().localRotation();
    driver.step(5);
    EXPECT_EQ(twice.transform().localRotation(), paused);

    auto& still = make<game::GfxMover>(
        "Still", [](game::GfxMover& m) { m.minPosition = m.maxPosition = glm::vec3(1.0f, 2.0f, 0.0f); });
    driver.step(10);
    // An exact comparison also catches a division by the zero distance, since NaN equals nothing.
    EXPECT_EQ(still.transform().localPosition(), glm::vec3(1.0f, 2.0f, 0.0f));

    auto& wander = make<game::GfxMover>("Wander", [](game::GfxMover& m) {
        m.minSpeed = m.maxSpeed = 1.0f;
        m.maxPosition = glm::vec3(0.5f, 0.0f, 0.0f);
    });
    // Both start outside the path, beyond the opposite end, so the first sample replaces them.
    float lowest = 1.0f;
    float highest = -1.0f;
    for (int i = 0; i < 60; ++i) {
        driver.step();
        lowest = std::min(lowest, wander.transform().localPosition().x);
        highest = std::max(highest, wander.transform().localPosition().x);
    }
    // A frame moves about 0.017 at this speed, so a tolerance of 0.00001 means that the mover
    // lands on each end point without overshooting.
    EXPECT_NEAR(lowest, 0.0f, 1e-5f);
    EXPECT_NEAR(highest, 0.5f, 1e-5f);
}

}  // namespace
