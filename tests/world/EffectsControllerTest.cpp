// The background flashes: the dash flash and its window after a palette change, the sprint flashing's
// loops, alarms and end at a loop boundary, and the gradient reset when the controller goes.

#include "WorldFixture.h"

#include "engine/Material.h"
#include "level/SegmentBase.h"
#include "run/AudioManager.h"
#include "run/DashPositionBase.h"
#include "run/EventsController.h"
#include "world/EffectsController.h"
#include "world/SceneColorSetters.h"

namespace {

using engine::Colour;
using game::EventsController;
using testing_support::expectColour;

class CountingAudio : public game::AudioManager {
public:
    void PlaySprintAlarm() override { ++alarms; }
    int alarms = 0;
};

class EffectsControllerTest : public testing_support::WorldFixture {
protected:
    EffectsControllerTest() {
        auto first = std::make_shared<engine::Palette>();
        first->colours = {{"backgroundGradientLightColor", Colour{0.2f, 0.2f, 0.2f, 1.0f}},
                          {"backgroundGradientDarkColor", Colour{0.0f, 0.0f, 0.0f, 1.0f}},
                          {"backgroundGradientLightFlashColor", Colour{1.0f, 1.0f, 1.0f, 1.0f}},
                          {"backgroundGradientDarkFlashColor", Colour{0.4f, 0.4f, 0.4f, 1.0f}},
                          {"backgroundGradientLightSpecialFlashColor", Colour{1.0f, 0.0f, 0.0f, 1.0f}},
                          {"backgroundGradientDarkSpecialFlashColor", Colour{0.5f, 0.0f, 0.0f, 1.0f}}};
        auto second = std::make_shared<engine::Palette>(*first);
        second->colours["backgroundGradientLightColor"] = Colour{0.0f, 0.0f, 0.6f, 1.0f};
        background = &makeBackground({first, second});
        audio = &make<CountingAudio>("Audio");
        effects = &make<game::EffectsController>("Effects", [this](game::EffectsController& e) {
            e.backgroundGradientMaterial = material;
            // A pulse: up over the first half of the loop, down over the second.
            e.specialBackgroundFlashCurve =
                engine::Curve({{0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}});
        });
    }
    [[nodiscard]] Colour light() const { return material->getColor(game::LIGHT_COLOR_PROPERTY); }
    [[nodiscard]] Colour dark() const { return material->getColor(game::DARK_COLOR_PROPERTY); }

    std::shared_ptr<engine::Material> material = std::make_shared<engine::Material>("Gradient");
    game::Background* background = nullptr;
    CountingAudio* audio = nullptr;
    game::EffectsController* effects = nullptr;
};

TEST_F(EffectsControllerTest, TheDashFlashLerpsTowardTheFlashColoursAndZeroIsTheRestColours) {
    effects->UpdateBackgroundFlashColor(0.5f);
    expectColour(light(), {0.6f, 0.6f, 0.6f, 1.0f});
    expectColour(dark(), {0.2f, 0.2f, 0.2f, 1.0f});
    effects->UpdateBackgroundFlashColor(3.0f);  // clamped
    expectColour(light(), Colour::white());
    effects->UpdateBackgroundFlashColor(0.0f);
    expectColour(light(), {0.2f, 0.2f, 0.2f, 1.0f});
    expectColour(dark(), Colour::black());
}

TEST_F(EffectsControllerTest, APaletteChangeHoldsDashFlashesOffForTheFade) {
    background->UpdateCampaignColorSet(1);
    stepSeconds(1.0);
    effects->UpdateBackgroundFlashColor(1.0f);
    expectColour(light(), Colour::white());  // never written: the material's unset colour
    EXPECT_TRUE(effects->isChangingDifficultyColors());
    // A second change 1 s later keeps the window open for its own 1.6 s.
    background->UpdateCampaignColorSet(0);
    stepSeconds(1.0);
    EXPECT_TRUE(effects->isChangingDifficultyColors());
    stepSeconds(0.7);
    EXPECT_FALSE(effects->isChangingDifficultyColors());
    effects->UpdateBackgroundFlashColor(0.0f);
    expectColour(light(), {0.2f, 0.2f, 0.2f, 1.0f});
}

TEST_F(EffectsControllerTest, TheSprintFlashingLoopsWithAnAlarmAndEndsAtALoopBoundary) {
    effects->StartBackgroundSpecialFlashing();
    effects->StartBackgroundSpecialFlashing();  // one flashing, one alarm
    EXPECT_EQ(audio->alarms, 1);
    stepSeconds(0.5);  // the peak of the first loop
    expectColour(light(), {1.0f, 0.0f, 0.0f, 1.0f}, 0.15f);
    effects->UpdateBackgroundFlashColor(0.0f);  // dash flashes are ignored while it runs
    EXPECT_GT(light().r, 0.8f);
    stepSeconds(0.6);
    EXPECT_EQ(audio->alarms, 2);
    stepSeconds(1.0);
    EXPECT_EQ(audio->alarms, 3);

    // The ship dashes to the sprint's last position: the loop plays out, then the rest colours return.
    game::SegmentGroup sprint{game::SegmentGroupType::Sprint};
    auto& segment = make<game::SegmentBase>("Sprint");
    segment.SegmentGroup = &sprint;
    const auto last = std::make_shared<game::IdleDashPosition>(glm::vec3(0.0f), true, false, &segment);
    EventsController::TriggerOnPlayerDashStarted(last.get());
    EXPECT_FALSE(effects->isBackgroundSpecialFlashingRunning());
    stepSeconds(0.3);
    EXPECT_TRUE(effects->isFlashingRoutineActive());
    EXPECT_GT(light().r, 0.25f);
    stepSeconds(0.7);
    EXPECT_FALSE(effects->isFlashingRoutineActive());
    EXPECT_EQ(audio->alarms, 3);  // none at the boundary where it ends
    expectColour(light(), {0.2f, 0.2f, 0.2f, 1.0f});
    expectColour(dark(), Colour::black());
}

TEST_F(EffectsControllerTest, AStartWhileTheFlashingFinishesKeepsOneFlashing) {
    effects->StartBackgroundSpecialFlashing();
    stepSeconds(0.3);
    EventsController::TriggerOnGameStateUpdated(game::GameState::Gameplay, game::GameState::GameOver);
    EXPECT_FALSE(effects->isBackgroundSpecialFlashingRunning());
    effects->StartBackgroundSpecialFlashing();
    EXPECT_EQ(audio->alarms, 1);
    stepSeconds(1.0);
    EXPECT_TRUE(effects->isFlashingRoutineActive());
    EXPECT_EQ(audio->alarms, 2);
}

TEST_F(EffectsControllerTest, TheGradientIsWhiteAndBlackAgainWhenTheControllerGoes) {
    effects->UpdateBackgroundFlashColor(0.5f);
    engine::GameObject::destroy(effects->gameObject());
    driver.step();
    expectColour(light(), Colour::white());
    expectColour(dark(), Colour::black());
    EXPECT_EQ(game::EffectsController::Instance(), nullptr);
}

}  // namespace
