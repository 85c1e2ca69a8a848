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
        startPlayer([](core::GCore& game) {
            game.setHasCompletedTutorial();
            game.addOrbs(600, true);
            for (int entered = 0; entered < 3; ++entered) {
                game.enteredSpecial();  // the mini-game was found: the artefacts are open
            }
        });
        core::GCore& gcore = core::GCore::get();
        gcore.gamesServicesLogin();  // the local backend's first interactive sign-in fails
        settle();
        gcore.gamesServicesLogin();
        ASSERT_TRUE(waitUntil([&] { return gcore.isLoggedInGameServices(); }, 600));
        ASSERT_TRUE(dashUntilTheRunIsUnderWay());
        ASSERT_TRUE(dashUntilTheHub());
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

TEST_F(MenuJourney, ThroughEveryMenuScreenWithTheMouse) {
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

TEST_F(MenuJourney, TheHangarAndBackWithTheKeyboard) {
    reachTheHub();
    const game::UIScreens& s = screens();
    // From the hub's play button to the hangar button: the hub's own navigation.
    click(s.GameOverScreen, "Bottom/Row/Hangar");  // the way in; the keys take over there
    ASSERT_TRUE(waitForScreen(s.HangarScreen));
    pressKey(SDL_SCANCODE_DOWN);  // a key makes the player a keyboard user: the tile in use is selected
    settle(0.5);
    const auto* hangar = dynamic_cast<const game::UIHangarScreen*>(s.HangarScreen);
    ASSERT_NE(hangar, nullptr);
    pressKey(SDL_SCANCODE_RIGHT);
    settle(0.5);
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

}  // namespace
}  // namespace journey
