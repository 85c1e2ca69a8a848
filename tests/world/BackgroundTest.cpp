// The background's palettes: the first one announced at creation, zone changes, zones beyond the list,
// the arcade cycle every 10 s and its return to the first palette at game over, the mode changes.

#include "WorldFixture.h"

#include "run/EventsController.h"

#include <set>
#include <stdexcept>

namespace {

using engine::Colour;
using game::EventsController;
using game::GameMode;
using game::GameState;
using testing_support::uniformPalette;

// Keeps the announced pointers in order of arrival, so tests can check both how often an event
// fired and which colour set it named. The two events have separate lists because creation must
// show up as an initialization and not as a change.
struct PaletteLog {
    void changed(const game::ColorSet* set) { changes.push_back(set); }
    void initialized(const game::ColorSet* set) { initializations.push_back(set); }
    std::vector<const game::ColorSet*> changes;
    std::vector<const game::ColorSet*> initializations;
};

class BackgroundTest : public testing_support::WorldFixture {
protected:
    // Subscribing here, before a test body calls makeBackground, is what lets the log catch the
    // announcement made during creation.
    BackgroundTest() {
        EventsController::OnColorSetChanged.add(&log, &PaletteLog::changed);
        EventsController::OnColorSetInitialized.add(&log, &PaletteLog::initialized);
    }
    // The events are static and outlive the fixture, so each handler is removed with the same
    // object and method it was added with. A handler left behind would write into a destroyed log
    // during a later test.
    ~BackgroundTest() override {
        EventsController::OnColorSetChanged.remove(&log, &PaletteLog::changed);
        EventsController::OnColorSetInitialized.remove(&log, &PaletteLog::initialized);
    }
    // Red carries the index, i / 10, so an active red of 0.2 means palette 2. Shade goes into
    // green and tells a campaign list from an arcade list when a test uses both. A count of 0
    // gives an empty list.
    static std::vector<std::shared_ptr<const engine::Palette>> palettes(int count, float shade = 0.0f) {
        std::vector<std::shared_ptr<const engine::Palette>> list;
        for (int i = 0; i < count; ++i) {
            list.push_back(uniformPalette(Colour{static_cast<float>(i) / 10.0f, shade, 0.0f, 1.0f}));
        }
        return list;
    }
    // Every entry of a uniform palette has the same colour, so reading one entry is enough to
    // identify the palette. A live background is required, as the instance is dereferenced.
    [[nodiscard]] static float active() {
        return game::Background::Instance()->ColorSet().PlayerCoreColor().r;
    }
    PaletteLog log;
};

TEST_F(BackgroundTest, TheFirstZoneIsAnnouncedOnceAndZoneChangesFireOnlyWhenThePaletteChanges) {
    game::Background& background = makeBackground(palettes(4));
    ASSERT_EQ(log.initializations.size(), 1u);
    EXPECT_EQ(log.initializations[0], &background.ColorSet());
    EXPECT_TRUE(log.changes.empty());

    background.UpdateCampaignColorSet(0);  // the active palette: nothing
    EXPECT_TRUE(log.changes.empty());
    background.UpdateCampaignColorSet(2);
    ASSERT_EQ(log.changes.size(), 1u);
    EXPECT_FLOAT_EQ(active(), 0.2f);
    EXPECT_EQ(&background.CampaignColorSet(), &background.ColorSet());

    // Zones beyond the list get a random palette of it, drawn again at every call.
    std::set<float> seen;
    // With four equally likely palettes, the chance that 40 independent draws miss one of them is
    // about 4 * 0.75^40, or 0.00004. The set can compare floats exactly because a given palette
    // yields the same red each time.
    for (int i = 0; i < 40; ++i) {
        background.UpdateCampaignColorSet(6);
        seen.insert(active());
        EXPECT_LT(background.CurrentCampaignColorSetIndex(), 4);
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(BackgroundTest, ArcadePalettesCycleEveryTenSecondsAndGameOverBringsTheFirstBack) {
    game::Background& background = makeBackground(palettes(2, 0.5f), palettes(3));
    EventsController::TriggerOnGameModeChanged(GameMode::Arcade);
    EXPECT_FLOAT_EQ(active(), 0.0f);
    const game::ColorSet* campaign = &background.CampaignColorSet();

    // Entering Gameplay starts the clock. The readings below fall at 9.9, 10.1, 20.1 and 25.0 s,
    // to either side of the 10 s marks, so none depends on which frame lands exactly on a mark.
    EventsController::TriggerOnGameStateUpdated(GameState::AutoScrolling, GameState::Gameplay);
    stepSeconds(9.9);
    EXPECT_FLOAT_EQ(active(), 0.0f);
    stepSeconds(0.2);
    EXPECT_FLOAT_EQ(active(), 0.1f);
    stepSeconds(10.0);
    EXPECT_FLOAT_EQ(active(), 0.2f);
    stepSeconds(4.9);  // 25 s of play
    EXPECT_FLOAT_EQ(active(), 0.2f);
    EXPECT_EQ(&background.CampaignColorSet(), campaign);  // arcade palettes leave the campaign one

    EventsController::TriggerOnGameStateUpdated(GameState::Gameplay, GameState::GameOver);
    EXPECT_FLOAT_EQ(active(), 0.2f);
    // The game over event alone leaves palette 2 showing; the return to the first palette happens
    // in the next frame, so this step has to come between the two checks.
    driver.step();
    EXPECT_FLOAT_EQ(active(), 0.0f);
    EXPECT_FALSE(background.isArcadeCycleRunning());

    // An index beyond the list is the first palette; the cycle goes on from there.
    background.UpdateArcadeColorSet(2);
    // Index 3 is the first one outside a list of three. The call before it moved to palette 2, so
    // a red of 0 here comes from the fallback and not from a palette left in place.
    background.UpdateArcadeColorSet(3);
    EXPECT_FLOAT_EQ(active(), 0.0f);
    EXPECT_EQ(background.CurrentArcadeColorSetIndex(), 0);
    background.UpdateToNextArcadeColorSet();
    EXPECT_FLOAT_EQ(active(), 0.1f);
}

TEST_F(BackgroundTest, ACampaignRunNeverCyclesAndAModeChangeRestoresItsPalette) {
    game::Background& background = makeBackground(palettes(3, 0.5f), palettes(3));
    background.UpdateCampaignColorSet(1);
    EventsController::TriggerOnGameStateUpdated(GameState::AutoScrolling, GameState::Gameplay);
    // Longer than the 10 s arcade period, so a cycle running by mistake would have had time to
    // change the palette.
    stepSeconds(12.0);
    EXPECT_FALSE(background.isArcadeCycleRunning());
    // The count is not zero, since the zone change above was already logged. Comparing against it
    // shows that game over adds nothing in a campaign, even after the frame in which an arcade run
    // would go back to its first palette.
    const std::size_t changes = log.changes.size();
    EventsController::TriggerOnGameStateUpdated(GameState::Gameplay, GameState::GameOver);
    driver.step();
    EXPECT_EQ(log.changes.size(), changes);

    EventsController::TriggerOnGameModeChanged(GameMode::Challenge);
    // Green tells the lists apart: 0.0 belongs to the arcade palettes and 0.5 to the campaign
    // ones, so Challenge draws from the arcade list.
    EXPECT_FLOAT_EQ(game::Background::Instance()->ColorSet().PlayerCoreColor().g, 0.0f);
    // Without a level the campaign palette is the first zone's.
    EventsController::TriggerOnGameModeChanged(GameMode::Campaign);
    EXPECT_EQ(&background.ColorSet(), &background.CampaignColorSet());
    EXPECT_FLOAT_EQ(background.ColorSet().PlayerCoreColor().g, 0.5f);
    EXPECT_THROW(EventsController::TriggerOnGameModeChanged(static_cast<GameMode>(7)), std::invalid_argument);
}

TEST_F(BackgroundTest, TheInstanceGoesWithItsSceneAndEmptyListsStillGiveAPalette) {
    game::Background& background = makeBackground({});
    EXPECT_EQ(game::Background::Instance(), &background);
    EXPECT_EQ(background.ColorSet().CameraBackgroundColor().r, 0.0f);
    background.UpdateArcadeColorSet(0);
    // The instance is checked only after a step, which gives the destruction a frame to be carried
    // out.
    engine::GameObject::destroy(background.gameObject());
    driver.step();
    EXPECT_EQ(game::Background::Instance(), nullptr);
}

TEST(Palettes, EveryZonePaletteOfTheGameHasAllSixteenEntries) {
    // This test has no fixture, so it registers the game's types itself before the library has to
    // build a Palette from a record.
    testing_support::useGameTypes();
    engine::ContentLibrary library{engine::TypeRegistry::global()};
    library.mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives" / "prefabs");
    for (const char* zone : {"neon", "ember", "abyss", "toxic", "aurora"}) {
        const auto palette = library.loadRecord<engine::Palette>(std::string("palettes/") + zone);
        // An assertion rather than an expectation, because the entry checks below dereference the
        // palette. A zone that fails to load ends the test there.
        ASSERT_NE(palette, nullptr) << zone;
        for (const char* entry :
             {"playerCoreColor", "playerTintColor", "playerGridEnergyColor", "obstaclesMainColor",
              "obstaclesTintColor", "obstaclesSpecialMainColor", "obstaclesSpecialTintColor",
              "obstaclesGridEnergyColor", "cameraBackgroundColor", "backgroundGradientLightColor",
              "backgroundGradientDarkColor", "backgroundGradientLightFlashColor",
              "backgroundGradientDarkFlashColor", "backgroundGradientLightSpecialFlashColor",
              "backgroundGradientDarkSpecialFlashColor", "uiGoalDescriptionColor"}) {
            EXPECT_EQ(palette->colours.count(entry), 1u) << zone << " " << entry;
        }
    }
}

}  // namespace
