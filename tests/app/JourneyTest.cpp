// The player's journey through the desktop program: start-up, the landing screen, runs and their ends,
// the game-over hub and each of its panels, and playing again in every mode, through the program's real
// window and input (mouse clicks on the buttons shown, keys for keyboard players).

#include "app/Journey.h"
#include "core/GCore.h"
#include "ui/UILandingScreen.h"

namespace journey {
namespace {

using game::GameMode;
using game::GameState;

// Enough orbs for the arcade (3,000) and the first two challenges.
constexpr int ORBS = 3500;

class PlayerJourney : public JourneyTest {
protected:
    game::UIScreenBase* hub() { return screens().GameOverScreen; }
    game::UIScreenBase* landing() { return screens().LandingScreen; }

    // The hub shows the mode's panel and takes input again.
    void expectPanel(const char* panel) {
        ASSERT_TRUE(waitForScreen(hub()));
        settle(0.6);
        EXPECT_NE(find(hub(), std::string("Panels/") + panel + "/PlayPanel"), nullptr) << panel;
    }
};

TEST_F(PlayerJourney, CampaignRunsThenEveryPanelOfTheHubAndARunInEachMode) {
    startPlayerWithOrbs(ORBS);
    screenshot("landing");
    EXPECT_NE(find(landing(), "Buttons/Column/Modes/Arcade"), nullptr);
    EXPECT_NE(find(landing(), "Buttons/Column/Modes/Challenges"), nullptr);

    click(landing(), "Buttons/Column/Play");
    ASSERT_TRUE(dashUntilTheRunIsUnderWay());
    EXPECT_EQ(run().gameMode(), GameMode::Campaign);
    screenshot("campaign-run");

    ASSERT_TRUE(dashUntilTheHub());
    expectPanel("Campaign");
    screenshot("hub-campaign");

    click(hub(), "Tabs/Arcade");
    expectPanel("Arcade");
    EXPECT_EQ(run().gameMode(), GameMode::Arcade);
    screenshot("hub-arcade");

    click(hub(), "Tabs/Challenges");
    expectPanel("Challenges");
    EXPECT_EQ(run().gameMode(), GameMode::Challenge);
    screenshot("hub-challenges");

    // A challenge run from its panel, back to the hub on the same panel.
    click(hub(), "Panels/Challenges/PlayPanel/Play");
    ASSERT_TRUE(dashUntilTheRunIsUnderWay());
    EXPECT_EQ(run().gameMode(), GameMode::Challenge);
    screenshot("challenge-run");
    ASSERT_TRUE(dashUntilTheHub());
    expectPanel("Challenges");

    // An arcade run.
    click(hub(), "Tabs/Arcade");
    expectPanel("Arcade");
    click(hub(), "Panels/Arcade/PlayPanel/Play");
    ASSERT_TRUE(dashUntilTheRunIsUnderWay());
    EXPECT_EQ(run().gameMode(), GameMode::Arcade);
    screenshot("arcade-run");
    ASSERT_TRUE(dashUntilTheHub());
    expectPanel("Arcade");
    screenshot("hub-arcade-after-run");

    // And the campaign again.
    click(hub(), "Tabs/Campaign");
    expectPanel("Campaign");
    click(hub(), "Panels/Campaign/PlayPanel/Play");
    ASSERT_TRUE(dashUntilTheRunIsUnderWay());
    EXPECT_EQ(run().gameMode(), GameMode::Campaign);
}

TEST_F(PlayerJourney, TheLandingsArcadeButtonLeadsToTheArcadePanelAndBackQuitsFromTheHub) {
    startPlayerWithOrbs(ORBS);
    click(landing(), "Buttons/Column/Modes/Arcade");
    expectPanel("Arcade");
    EXPECT_EQ(run().gameMode(), GameMode::Arcade);
    EXPECT_NE(run().gameState(), GameState::Gameplay);

    // Escape on the hub quits the game.
    pushKey(SDL_SCANCODE_ESCAPE, true);
    EXPECT_FALSE(program->frame(STEP));
}

TEST_F(PlayerJourney, AKeyboardPlayerMovesTheSelectionAndPressesWithReturn) {
    startPlayerWithOrbs(ORBS);
    // The selection starts on play; down moves it to the arcade button.
    EXPECT_EQ(manager()->SelectedObject(), find(landing(), "Buttons/Column/Play"));
    pressKey(SDL_SCANCODE_DOWN);
    settle(0.3);
    EXPECT_EQ(manager()->SelectedObject(), find(landing(), "Buttons/Column/Modes/Arcade"));
    screenshot("landing-keyboard");
    pressKey(SDL_SCANCODE_RETURN);
    expectPanel("Arcade");
    EXPECT_EQ(manager()->SelectedObject(), find(hub(), "Panels/Arcade/PlayPanel/Play"));
    screenshot("hub-keyboard");
    pressKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(dashUntilTheRunIsUnderWay());
    EXPECT_EQ(run().gameMode(), GameMode::Arcade);
    ASSERT_TRUE(dashUntilTheHub());
    expectPanel("Arcade");
}

TEST_F(PlayerJourney, TheScreensInALandscapeWindow) {
    startPlayer(
        [](core::GCore& game) {
            game.setHasCompletedTutorial();
            game.addOrbs(ORBS, true);
        },
        960, 540);
    screenshot("landscape-landing");
    click(landing(), "Buttons/Column/Modes/Challenges");
    expectPanel("Challenges");
    screenshot("landscape-hub-challenges");
    click(hub(), "Tabs/Arcade");
    expectPanel("Arcade");
    screenshot("landscape-hub-arcade");
    click(hub(), "Tabs/Campaign");
    expectPanel("Campaign");
    screenshot("landscape-hub-campaign");
}

}  // namespace
}  // namespace journey
