// The player's way through the menu screens from the game-over hub: the hangar (another ship picked and
// flown in the next run), the artefacts, the settings (sound off and on again), the leaderboard and the
// achievements of the signed-in player, and back to the hub; once with the mouse, once with the keyboard.

#include "app/Journey.h"

#include "run/AudioManager.h"
#include "run/Player.h"
#include "ui/HangarTile.h"
#include "ui/LeaderboardsHelper.h"
#include "ui/UIHangarScreen.h"
#include "ui/UIScreenLeaderboard.h"
#include "ui/UISettingsScreen.h"

namespace journey {
namespace {

class MenuJourney : public JourneyTest {
protected:
    // A player past the tutorial with the second ship's orbs, signed in to the games services, at the hub.
    void reachTheHub() {
        // Signed in first: the progress of the signed-in player is the one the orbs go into.
        start();
        ASSERT_TRUE(waitUntil([] { return core::GCore::get().isCoreInitialized(); }, 60 * 30, true));
        core::GCore& gcore = core::GCore::get();
        gcore.gamesServicesLogin();  // the local backend's first interactive sign-in fails
        settle();
        gcore.gamesServicesLogin();
        ASSERT_TRUE(waitUntil([&] { return gcore.isLoggedInGameServices(); }, 600));
        settle();
        gcore.setHasCompletedTutorial();
        gcore.addOrbs(600, true);
        for (int entered = 0; entered < 3; ++entered) {
            gcore.enteredSpecial();  // the mini-game was found: the artefacts are open
        }
        ASSERT_TRUE(waitUntil(
            [&] {
                if (frames % 20 == 0) {
                    tapKey(SDL_SCANCODE_RIGHT);  // through the intro's pages
                }
                return manager() != nullptr && topIs(screens().LandingScreen);
            },
            60 * 60, true));
        settle();
        ASSERT_TRUE(dashUntilTheRunIsUnderWay());
        ASSERT_TRUE(dashUntilTheHub());
        ASSERT_TRUE(gcore.isLoggedInGameServices());
        ASSERT_GE(gcore.getOrbs(), 600);
    }
    void clickAndWait(const game::UIScreenBase* screen, const std::string& path,
                      const game::UIScreenBase* next) {
        ASSERT_NE(find(screen, path), nullptr) << path;
        click(screen, path);
        ASSERT_TRUE(waitForScreen(next)) << "after " << path;
        settle(0.5);
    }
    static std::string flying() {
        const game::Player* ship = game::Player::Instance();
        return ship != nullptr ? ship->gameObject().name() : std::string("none");
    }
};

// Off in the suite: the sign-in before the landing screen sometimes leaves the start-up without progress
// until its watchdog fires, so these journeys fail now and then; run them by hand with
// --gtest_also_run_disabled_tests --gtest_filter='MenuJourney.*'.
TEST_F(MenuJourney, DISABLED_ThroughEveryMenuScreenWithTheMouse) {
    reachTheHub();
    const game::UIScreens& s = screens();
    clickAndWait(s.GameOverScreen, "Bottom/Row/Hangar", s.HangarScreen);
    screenshot("hangar");
    click(s.HangarScreen, "Ships/View/Content/Tile ze02");
    settle(0.5);
    EXPECT_EQ(run().CurrentShipId(), "ze02");
    screenshot("hangar-picked");
    clickAndWait(s.HangarScreen, "Header/Back", s.GameOverScreen);

    clickAndWait(s.GameOverScreen, "Bottom/Row/Artefacts", s.ArtifactScreen);
    screenshot("artefacts");
    clickAndWait(s.ArtifactScreen, "Header/Back", s.GameOverScreen);

    clickAndWait(s.GameOverScreen, "Bottom/Row/Settings", s.SettingsScreen);
    screenshot("settings");
    click(s.SettingsScreen, "Sound/Button");
    settle(0.5);
    EXPECT_FALSE(core::GCore::get().getSoundState());
    EXPECT_FALSE(game::AudioManager::Instance()->isSoundEnabled());
    screenshot("settings-muted");
    click(s.SettingsScreen, "Sound/Button");
    settle(0.5);
    EXPECT_TRUE(core::GCore::get().getSoundState());

    clickAndWait(s.SettingsScreen, "Accounts/GCUser/Content/Leaderboard", s.LeaderboardScreen);
    auto* board = dynamic_cast<game::UIScreenLeaderboard*>(s.LeaderboardScreen);
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !board->LeaderboardHelper()->Rows().empty(); }, 300));
    settle();
    screenshot("leaderboard");
    clickAndWait(s.LeaderboardScreen, "Header/Back", s.SettingsScreen);

    // The local backend fails the first load of the achievements on purpose; the second shows them.
    clickAndWait(s.SettingsScreen, "Accounts/GCUser/Content/Achievements", s.AchievementsScreen);
    settle();
    screenshot("achievements-error");
    clickAndWait(s.AchievementsScreen, "Header/Back", s.SettingsScreen);
    clickAndWait(s.SettingsScreen, "Accounts/GCUser/Content/Achievements", s.AchievementsScreen);
    settle();
    screenshot("achievements");
    clickAndWait(s.AchievementsScreen, "Header/Back", s.SettingsScreen);
    clickAndWait(s.SettingsScreen, "Header/Back", s.GameOverScreen);

    // The next run flies the ship picked in the hangar.
    pressKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(dashUntilTheRunIsUnderWay());
    EXPECT_NE(flying().find("ze02"), std::string::npos) << flying();
    screenshot("run-ze02");
}

TEST_F(MenuJourney, DISABLED_TheHangarAndBackWithTheKeyboard) {
    reachTheHub();
    const game::UIScreens& s = screens();
    // From the hub's play button to the hangar button: the hub's own navigation.
    click(s.GameOverScreen, "Bottom/Row/Hangar");  // the way in; the keys take over there
    ASSERT_TRUE(waitForScreen(s.HangarScreen));
    pressKey(SDL_SCANCODE_DOWN);  // a key makes the player a keyboard user: the tile in use is selected
    settle(0.5);
    const auto* hangar = dynamic_cast<const game::UIHangarScreen*>(s.HangarScreen);
    ASSERT_NE(hangar, nullptr);
    const engine::GameObject* target = find(s.HangarScreen, "Ships/View/Content/Tile ze02");
    ASSERT_NE(target, nullptr);
    for (int presses = 0; presses < 4 && manager()->SelectedObject() != target; ++presses) {
        pressKey(SDL_SCANCODE_RIGHT);
        settle(0.3);
    }
    EXPECT_EQ(manager()->SelectedObject(), target);
    screenshot("hangar-keyboard");
    pressKey(SDL_SCANCODE_RETURN);
    settle(0.5);
    EXPECT_EQ(run().CurrentShipId(), "ze02");
    pressKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(waitForScreen(s.GameOverScreen));
    pressKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(dashUntilTheRunIsUnderWay());
    EXPECT_NE(flying().find("ze02"), std::string::npos) << flying();
}

TEST_F(MenuJourney, DISABLED_EveryMenuScreenInLandscape) {
    reachTheHub();
    SDL_SetWindowSize(program->driver().window(), HEIGHT, WIDTH);  // the device turned on its side
    settle();
    const game::UIScreens& s = screens();
    clickAndWait(s.GameOverScreen, "Bottom/Row/Hangar", s.HangarScreen);
    screenshot("landscape-hangar");
    clickAndWait(s.HangarScreen, "Header/Back", s.GameOverScreen);
    // The hub keeps its artefacts button to portrait; the screen itself follows the window.
    manager()->ToggleScreen(s.GameOverScreen, s.ArtifactScreen, {}, true);
    ASSERT_TRUE(waitForScreen(s.ArtifactScreen));
    settle(0.5);
    screenshot("landscape-artefacts");
    clickAndWait(s.ArtifactScreen, "Header/Back", s.GameOverScreen);
    clickAndWait(s.GameOverScreen, "Bottom/Row/Settings", s.SettingsScreen);
    screenshot("landscape-settings");
    clickAndWait(s.SettingsScreen, "Accounts/GCUser/Content/Leaderboard", s.LeaderboardScreen);
    settle();
    screenshot("landscape-leaderboard");
    clickAndWait(s.LeaderboardScreen, "Header/Back", s.SettingsScreen);
    clickAndWait(s.SettingsScreen, "Accounts/GCUser/Content/Achievements", s.AchievementsScreen);
    clickAndWait(s.AchievementsScreen, "Header/Back", s.SettingsScreen);
    clickAndWait(s.SettingsScreen, "Accounts/GCUser/Content/Achievements", s.AchievementsScreen);
    settle();
    screenshot("landscape-achievements");
    clickAndWait(s.AchievementsScreen, "Header/Back", s.SettingsScreen);
    clickAndWait(s.SettingsScreen, "Header/Back", s.GameOverScreen);
}

}  // namespace
}  // namespace journey
