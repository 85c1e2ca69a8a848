// Colour setters: the palette entry shown at once when enabled, the delayed fade of red, green and blue at
// a palette change (start, middle and end of the blend), restarts, the special source and the shared
// materials.

#include "WorldFixture.h"

#include "engine/SpriteRenderer.h"
#include "run/EventsController.h"
#include "world/ObstacleColorSetters.h"
#include "world/PlayerColorSetters.h"
#include "world/SceneColorSetters.h"

namespace {

using engine::Colour;
using testing_support::expectColour;
using testing_support::uniformPalette;

// Pure primaries keep blends easy to read: halfway from RED to BLUE is (0.5, 0, 0.5), and a
// channel that belongs to neither end gives away a wrong source or target.
const Colour RED{1.0f, 0.0f, 0.0f, 1.0f};
const Colour BLUE{0.0f, 0.0f, 1.0f, 1.0f};
const Colour GREEN{0.0f, 1.0f, 0.0f, 1.0f};

class ColorSetterTest : public testing_support::WorldFixture {
protected:
    // A sprite painted by the obstacles' main setter.
    game::ObstacleMainColorSetterSprite& makeSprite() {
        engine::GameObject& object = engine::GameObject::create("Wall");
        // The object stays inactive until both components are on it. The setter paints as soon as
        // it is enabled, so the sprite has to exist by then.
        object.setActive(false);
        sprite = &object.addComponent<engine::SpriteRenderer>();
        auto& setter = object.addComponent<game::ObstacleMainColorSetterSprite>();
        object.setActive(true);
        return setter;
    }
    // Points at the sprite of the latest makeSprite call and is null before the first. The game
    // object owns the component, so the pointer is good only while that object lives.
    engine::SpriteRenderer* sprite = nullptr;
};

TEST_F(ColorSetterTest, AZoneChangeBlendsAfterTheDelayAndEndsOnTheNewEntry) {
    game::Background& background = makeBackground({uniformPalette(RED), uniformPalette(BLUE)});
    auto& setter = makeSprite();
    expectColour(sprite->color(), RED);
    driver.step();

    background.UpdateCampaignColorSet(1);
    // The fade counts as running from the change itself, delay included, although no colour has
    // moved yet.
    EXPECT_TRUE(setter.isFading());
    stepSeconds(0.45);  // still in the delay: nothing painted
    expectColour(sprite->color(), RED);
    // 0.45 + 0.55 puts this reading 1.0 s after the change, and the next one comes at 1.6 s, when
    // the blend is over. The tolerance of 0.06 absorbs the rounding of time to whole frames.
    stepSeconds(0.55);  // half of the blend
    expectColour(sprite->color(), {0.5f, 0.0f, 0.5f, 1.0f}, 0.06f);
    stepSeconds(0.6);
    expectColour(sprite->color(), BLUE);
    EXPECT_FALSE(setter.isFading());
}

TEST_F(ColorSetterTest, ASetterEnabledBeforeTheBackgroundWaitsForTheFirstPaletteThenFollows) {
    makeSprite();
    // With no background there is no palette to apply, so the sprite keeps its white. Creating the
    // background then paints it within the same call, without a fade.
    expectColour(sprite->color(), Colour::white());
    game::Background& background = makeBackground({uniformPalette(RED), uniformPalette(BLUE)});
    expectColour(sprite->color(), RED);
    // The first palette came once; a second initialization (another scene's background) is not heard.
    const game::ColorSet green{*uniformPalette(GREEN)};
    // Only the address of the set is passed, so it is a local that lives to the end of the test.
    // The zone change below shows that the setter, though deaf to this second initialization,
    // still follows changes.
    game::EventsController::TriggerOnColorSetInitialized(&green);
    expectColour(sprite->color(), RED);
    background.UpdateCampaignColorSet(1);
    stepSeconds(1.6);
    expectColour(sprite->color(), BLUE);
}

TEST_F(ColorSetterTest, AChangeDuringAFadeGoesOnFromTheColourShowing) {
    game::Background& background =
        makeBackground({uniformPalette(RED), uniformPalette(BLUE), uniformPalette(GREEN)});
    makeSprite();
    driver.step();

    // Two changes 0.3 s apart: the first has painted nothing, the second fades from red.
    background.UpdateCampaignColorSet(1);
    stepSeconds(0.3);
    background.UpdateCampaignColorSet(2);
    // 1.4 s after the second change the blend is nearly done, hence green above 0.8. Blue has to
    // be zero: any trace of it would mean that the first fade had gone on painting. The 0.2 s that
    // follow complete the 1.6 s.
    stepSeconds(1.4);
    EXPECT_GT(sprite->color().g, 0.8f);
    EXPECT_NEAR(sprite->color().b, 0.0f, 1e-4f);
    stepSeconds(0.2);
    expectColour(sprite->color(), GREEN);

    // A change in the middle of a fade starts from the half-faded colour, not from the old entry.
    background.UpdateCampaignColorSet(0);
    stepSeconds(1.0);
    // A copy taken halfway from green to red, where red is near 0.5. The bounds are wide because
    // only a clearly mixed colour is needed.
    const Colour half = sprite->color();
    EXPECT_GT(half.r, 0.3f);
    EXPECT_LT(half.r, 0.7f);
    background.UpdateCampaignColorSet(1);
    // The new change has its own delay, so the mixed colour must still be showing here. A restart
    // from a palette entry would show pure red or green instead. The last reading comes 1.65 s
    // after the change, past the end of the blend.
    stepSeconds(0.45);
    expectColour(sprite->color(), half, 0.06f);
    stepSeconds(1.2);
    expectColour(sprite->color(), BLUE);
}

TEST_F(ColorSetterTest, EnablingAppliesTheEntrysAlphaAndAFadeLeavesTheRenderersOwn) {
    game::Background& background =
        makeBackground({uniformPalette(RED.withAlpha(0.8f)), uniformPalette(BLUE.withAlpha(1.0f))});
    auto& setter = makeSprite();
    expectColour(sprite->color(), RED.withAlpha(0.8f));
    driver.step();
    background.UpdateCampaignColorSet(1);
    // Written while the fade is already running. The final alpha of 0.25 matches neither entry
    // (0.8 and 1.0), which proves that the fade writes red, green and blue and leaves alpha to
    // whoever else sets it.
    sprite->setColor(sprite->color().withAlpha(0.25f));  // an obstacle fading out
    stepSeconds(1.6);
    expectColour(sprite->color(), BLUE.withAlpha(0.25f));

    // Reuse from the pool: enabled again, the entry's alpha comes back.
    setter.gameObject().setActive(false);
    // Enabling paints the whole entry of the current palette, so the 0.25 left by the previous use
    // is replaced by 1.0.
    setter.gameObject().setActive(true);
    expectColour(sprite->color(), BLUE);
}

TEST_F(ColorSetterTest, TheSpecialSourceSwitchesAtOnceAndSurvivesPooling) {
    auto normal = std::make_shared<engine::Palette>();
    normal->colours["obstaclesMainColor"] = RED;
    normal->colours["obstaclesSpecialMainColor"] = GREEN;
    makeBackground({normal});
    auto& setter = makeSprite();
    expectColour(sprite->color(), RED);

    setter.ToggleColorSource(true);
    expectColour(sprite->color(), GREEN);
    EXPECT_FALSE(setter.isFading());
    // Blue is in neither entry and serves as a marker: if the repeated toggle repainted the
    // sprite, it would turn green.
    sprite->setColor(BLUE);
    setter.ToggleColorSource(true);  // already special: nothing
    expectColour(sprite->color(), BLUE);

    setter.gameObject().setActive(false);
    setter.gameObject().setActive(true);
    // The choice of source is kept while the object is inactive, and enabling paints over the blue
    // marker from the special entry.
    expectColour(sprite->color(), GREEN);
    setter.ToggleColorSource(false);
    expectColour(sprite->color(), RED);
}

TEST_F(ColorSetterTest, EachSetterPaintsItsOwnProperty) {
    // Each entry has a different colour, so a setter that read the wrong one would fail its check.
    auto palette = std::make_shared<engine::Palette>();
    palette->colours["obstaclesMainColor"] = RED;
    palette->colours["obstaclesGridEnergyColor"] = GREEN;
    palette->colours["playerCoreColor"] = BLUE;
    palette->colours["cameraBackgroundColor"] = Colour{0.1f, 0.2f, 0.3f, 1.0f};
    palette->colours["backgroundGradientLightColor"] = Colour{0.9f, 0.8f, 0.7f, 1.0f};
    palette->colours["backgroundGradientDarkColor"] = Colour{0.2f, 0.1f, 0.3f, 1.0f};
    makeBackground({palette});

    auto& line = make<engine::LineRenderer>("Line");
    line.gameObject().addComponent<game::ObstacleMainColorSetterLineRenderer>();
    expectColour(line.startColor(), RED);
    expectColour(line.endColor(), RED);

    auto& trail = make<engine::TrailRenderer>("Trail");
    trail.gameObject().addComponent<game::ObstacleGridEnergyColorSetterTrailRenderer>();
    expectColour(trail.startColor(), GREEN);

    engine::GameObject& core = engine::GameObject::create("Core");
    // Kept inactive so that replaceBothParticleSystemColors is set before the setter is enabled
    // and paints.
    core.setActive(false);
    auto& particles = core.addComponent<engine::ParticleSystem>();
    // The two ends differ only in alpha. The setter replaces their red, green and blue but keeps
    // 0.2 and 0.9, unlike the sprite setter, which takes the entry's alpha when enabled.
    particles.startColor = engine::MinMaxColor(RED.withAlpha(0.2f), RED.withAlpha(0.9f));
    core.addComponent<game::PlayerCoreColorSetterParticle>().replaceBothParticleSystemColors = true;
    core.setActive(true);
    EXPECT_TRUE(particles.startColor.twoColors);
    expectColour(particles.startColor.min, BLUE.withAlpha(0.2f));
    expectColour(particles.startColor.max, BLUE.withAlpha(0.9f));

    auto& camera = make<engine::Camera>("Camera");
    camera.gameObject().addComponent<game::CameraBackgroundColorSetter>();
    expectColour(camera.backgroundColor(), Colour{0.1f, 0.2f, 0.3f, 1.0f});

    auto material = std::make_shared<engine::Material>("Gradient");
    // Both setters share one material but write different properties, so the second does not
    // overwrite the first.
    make<game::GradientLightColorSetter>("Light", [&](auto& s) { s.backgroundGradientMaterial = material; });
    make<game::GradientDarkColorSetter>("Dark", [&](auto& s) { s.backgroundGradientMaterial = material; });
    expectColour(material->getColor(game::LIGHT_COLOR_PROPERTY), Colour{0.9f, 0.8f, 0.7f, 1.0f});
    expectColour(material->getColor(game::DARK_COLOR_PROPERTY), Colour{0.2f, 0.1f, 0.3f, 1.0f});
}

TEST_F(ColorSetterTest, ASharedMaterialIsPaintedForEveryUserAndTurnsWhiteWhenItsResetterGoes) {
    makeBackground({uniformPalette(RED)});
    auto shared = std::make_shared<engine::Material>("Hull");
    engine::GameObject& hull = engine::GameObject::create("Hull");
    hull.setActive(false);
    hull.addComponent<engine::SpriteRenderer>().setSharedMaterial(shared);
    hull.addComponent<game::PlayerTintColorSetter>();
    hull.addComponent<game::SharedMaterialColorResetter>();
    hull.setActive(true);
    // The wing has no setter and is created after the painting, yet reads red, because the colour
    // is held by the material and not by the renderer.
    auto& other = make<engine::SpriteRenderer>("Wing");
    other.setSharedMaterial(shared);
    expectColour(other.materialColor(), RED);
    // The material outlives the hull, being held by the wing and by this test. Without the reset
    // it would carry the last tint on to its remaining users.
    engine::GameObject::destroy(hull);
    driver.step();
    expectColour(other.materialColor(), Colour::white());
}

}  // namespace
