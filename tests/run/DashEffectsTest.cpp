// The dash's effects on the scene: the background gradient flashes with the dash's intensity and
// is back at the palette's colours when the movement ends, and the grid energy bursts once per dash start.

#include "run/ShipFixture.h"

#include "engine/ContentAssets.h"
#include "engine/Material.h"
#include "engine/ParticleSystem.h"
#include "run/DashingPlayerState.h"
#include "world/Background.h"
#include "world/EffectsController.h"
#include "world/SceneColorSetters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using engine::Colour;
using testing_support::ShipFixture;

const Colour LIGHT{0.1f, 0.1f, 0.3f, 1.0f};
const Colour LIGHT_FLASH{0.5f, 0.6f, 0.9f, 1.0f};
const Colour DARK{0.0f, 0.0f, 0.05f, 1.0f};
const Colour DARK_FLASH{0.2f, 0.1f, 0.45f, 1.0f};

class DashEffectsTest : public ShipFixture, public ::testing::Test {
protected:
    DashEffectsTest() {
        engine::GameObject& scenery = engine::GameObject::create("Background");
        scenery.setActive(false);
        auto& background = scenery.addComponent<game::Background>();
        auto palette = std::make_shared<engine::Palette>();
        palette->colours = {{"backgroundGradientLightColor", LIGHT},
                            {"backgroundGradientDarkColor", DARK},
                            {"backgroundGradientLightFlashColor", LIGHT_FLASH},
                            {"backgroundGradientDarkFlashColor", DARK_FLASH}};
        background.campaignColorSets = {palette};
        background.arcadeColorSets = {palette};
        scenery.setActive(true);

        // A grid-energy burst that is over in a few frames, so that every play shows as a new start.
        engine::GameObject& energy = engine::GameObject::create("GridEnergy");
        particles = &energy.addComponent<engine::ParticleSystem>();
        particles->playOnAwake = false;
        particles->duration = 0.02f;
        particles->rateOverTime = 0.0f;
        particles->bursts = {engine::ParticleSystem::Burst{}};
        particles->startLifetime = engine::MinMax{0.05f};
        particles->useAutoRandomSeed = false;

        engine::GameObject& holder = engine::GameObject::create("Effects");
        holder.setActive(false);
        effects = &holder.addComponent<game::EffectsController>();
        effects->backgroundGradientMaterial = material;
        effects->gridEnergyParticleSystem.component =
            engine::WeakComponent<engine::ParticleSystem>(particles);
        holder.setActive(true);
        effects->UpdateBackgroundFlashColor(0.0f);  // at rest, as the gradient's colour setters paint it
    }

    [[nodiscard]] Colour light() const { return material->getColor(game::LIGHT_COLOR_PROPERTY); }
    [[nodiscard]] Colour dark() const { return material->getColor(game::DARK_COLOR_PROPERTY); }
    // How far a colour has gone from the rest colour toward the flash colour, on the blue channel.
    static float share(const Colour& c, const Colour& rest, const Colour& flash) {
        return (c.b - rest.b) / (flash.b - rest.b);
    }

    std::shared_ptr<engine::Material> material = std::make_shared<engine::Material>("Gradient");
    engine::ParticleSystem* particles = nullptr;
    game::EffectsController* effects = nullptr;
};

TEST_F(DashEffectsTest, ADashFlashesTheBackgroundWithItsIntensityAndBurstsTheGridEnergyOnce) {
    // Dashes of 4: two thirds of the full effects, so the flash follows the curve without saturating.
    restAt(0.0f, {idle(4.0f), idle(8.0f), idle(12.0f)});
    ASSERT_GE(framesUntil([this] { return !particles->isPlaying(); }, 30), 0);

    for (int dash = 0; dash < 2; ++dash) {
        SCOPED_TRACE(dash);
        int bursts = 0;
        int movingFrames = 0;
        float peak = 0.0f;
        bool wasPlaying = false;
        game::PlayerInput::tap();
        for (int frame = 0; frame < 120 && (frame == 0 || ship->IsDashing()); ++frame) {
            driver.step();
            bursts += particles->isPlaying() && !wasPlaying ? 1 : 0;
            wasPlaying = particles->isPlaying();
            const float lightShare = share(light(), LIGHT, LIGHT_FLASH);
            // Both ends of the gradient move together, by the share the ship stretches with.
            EXPECT_NEAR(share(dark(), DARK, DARK_FLASH), lightShare, 1e-4f);
            if (dynamic_cast<game::DashingPlayerState*>(ship->CurrentState.get()) != nullptr) {
                ++movingFrames;
                EXPECT_NEAR(lightShare, std::clamp(ship->stretchAmount(), 0.0f, 1.0f), 1e-4f);
                peak = std::max(peak, lightShare);
            } else {
                // The movement is over (the stretch may still be fading): the rest colours, exactly.
                EXPECT_EQ(light(), LIGHT);
                EXPECT_EQ(dark(), DARK);
            }
        }
        EXPECT_FALSE(ship->IsDashing());
        EXPECT_NEAR(shipY(), 4.0f * static_cast<float>(dash + 1), 0.1f);
        EXPECT_GT(movingFrames, 3);
        EXPECT_GT(peak, 0.5f);
        EXPECT_EQ(light(), LIGHT);
        EXPECT_EQ(dark(), DARK);
        // The burst is over well within the dash: one start of the system is one play.
        EXPECT_EQ(bursts, 1);
        ASSERT_GE(framesUntil([this] { return !particles->isPlaying(); }, 30), 0);
    }
}

}  // namespace
