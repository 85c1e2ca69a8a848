// The player's way through the menu screens from the game-over hub: the hangar (another ship picked and
// flown in the next run), the artefacts, the settings (sound off and on again), the leaderboard and the
// achievements of the signed-in player, and back to the hub; with the mouse, with the keyboard and, with the
// mouse, in landscape.
// The sound is heard as a player hears it: SDL's disk driver writes the program's mix to a file in real time.

#include "app/Journey.h"

#include "run/AudioManager.h"
#include "run/Player.h"
#include "ui/HangarTile.h"
#include "ui/LeaderboardsHelper.h"
#include "ui/UIHangarScreen.h"
#include "ui/UIScreenLeaderboard.h"
#include "ui/UISettingsScreen.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <vector>

namespace journey {
namespace {

class MenuJourney : public JourneyTest {
protected:
    MenuJourney() {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        if (driver != nullptr) {
            audioDriver = driver;
        }
        mixFile = std::filesystem::path(std::getenv("QUORVEL_DATA_DIR")) / "journey-mix.raw";
        std::filesystem::remove(mixFile);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", mixFile.c_str(), 1);
    }
    ~MenuJourney() override {
        // The program closes its audio device in the base's end; the next test gets the driver it had.
        program.reset();
        if (audioDriver) {
            setenv("SDL_AUDIODRIVER", audioDriver->c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }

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
    // Each key in turn, pressed until the element at path under the screen is selected (at most a few
    // times each); whether it is.
    bool selectWithKeys(const game::UIScreenBase* screen, const std::string& path,
                        std::initializer_list<SDL_Scancode> keys) {
        const engine::GameObject* target = find(screen, path);
        if (target == nullptr) {
            ADD_FAILURE() << path << " is not shown";
            return false;
        }
        for (const SDL_Scancode key : keys) {
            for (int presses = 0; presses < 4 && manager()->SelectedObject() != target; ++presses) {
                pressKey(key);
                settle(0.3);
            }
        }
        EXPECT_EQ(manager()->SelectedObject(), target) << path;
        return manager()->SelectedObject() == target;
    }
    void pressAndWait(SDL_Scancode key, const game::UIScreenBase* next) {
        pressKey(key);
        ASSERT_TRUE(waitForScreen(next));
        settle(0.5);
    }

    /* HEARING */

    // The bytes of the mix written so far.
    [[nodiscard]] std::uintmax_t mixWritten() const {
        std::error_code unknown;
        const std::uintmax_t bytes = std::filesystem::file_size(mixFile, unknown);
        return unknown ? 0 : bytes;
    }
    // The mix's 16-bit samples from byte `from` on.
    [[nodiscard]] std::vector<std::int16_t> mixSince(std::uintmax_t from) const {
        std::ifstream in(mixFile, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(from));
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
        return samples;
    }
    static bool silent(const std::vector<std::int16_t>& samples) {
        return std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; });
    }
    // Frames for `seconds` of game time, each at least a frame long in real time, so that the audio
    // device mixes along as it does in the game.
    void listen(double seconds) {
        waitUntil([] { return false; }, static_cast<int>(seconds / STEP), true);
    }
    // Frames (paced) until the mix written from byte `from` on holds a sound; whether it did in time.
    bool heardSince(std::uintmax_t from, double seconds = 5.0) {
        return waitUntil([&] { return !silent(mixSince(from)); }, static_cast<int>(seconds / STEP), true);
    }

    static std::string flying() {
        const game::Player* ship = game::Player::Instance();
        return ship != nullptr ? ship->gameObject().name() : std::string("none");
    }

    std::filesystem::path mixFile;
    std::optional<std::string> audioDriver;
};

TEST_F(MenuJourney, ThroughEveryMenuScreenWithTheMouse) {
    reachTheHub();
    screenshot("hub");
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
    EXPECT_TRUE(heardSince(mixWritten())) << "the hub's music is not heard";
    click(s.SettingsScreen, "Sound/Button");
    settle(0.5);
    EXPECT_FALSE(core::GCore::get().getSoundState());
    EXPECT_FALSE(game::AudioManager::Instance()->isSoundEnabled());
    screenshot("settings-muted");
    // Once the fade has ended (and what was mixed before it is written), the mix stays silent.
    listen(game::AudioManager::SOUND_CONTROL_FADE_TIME + 0.5);
    const std::uintmax_t mutedFrom = mixWritten();
    listen(1.5);
    const std::vector<std::int16_t> muted = mixSince(mutedFrom);
    EXPECT_FALSE(muted.empty()) << "the audio device writes no mix";
    EXPECT_TRUE(silent(muted)) << "sound is heard while it is off";
    const std::uintmax_t onFrom = mixWritten();
    click(s.SettingsScreen, "Sound/Button");
    settle(0.5);
    EXPECT_TRUE(core::GCore::get().getSoundState());
    EXPECT_TRUE(heardSince(onFrom)) << "no sound once it is on again";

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

TEST_F(MenuJourney, ThroughEveryMenuScreenWithTheKeyboard) {
    reachTheHub();
    const game::UIScreens& s = screens();
    // The hub's own navigation: from the play button down to its bottom row.
    ASSERT_TRUE(selectWithKeys(s.GameOverScreen, "Bottom/Row/Hangar", {SDL_SCANCODE_DOWN}));
    pressAndWait(SDL_SCANCODE_RETURN, s.HangarScreen);
    pressKey(SDL_SCANCODE_DOWN);  // the tile in use is selected first
    settle(0.5);
    ASSERT_TRUE(selectWithKeys(s.HangarScreen, "Ships/View/Content/Tile ze02", {SDL_SCANCODE_RIGHT}));
    screenshot("hangar-keyboard");
    pressKey(SDL_SCANCODE_RETURN);
    settle(0.5);
    EXPECT_EQ(run().CurrentShipId(), "ze02");
    pressAndWait(SDL_SCANCODE_ESCAPE, s.GameOverScreen);

    ASSERT_TRUE(
        selectWithKeys(s.GameOverScreen, "Bottom/Row/Artefacts", {SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT}));
    pressAndWait(SDL_SCANCODE_RETURN, s.ArtifactScreen);
    screenshot("artefacts-keyboard");
    pressAndWait(SDL_SCANCODE_ESCAPE, s.GameOverScreen);

    ASSERT_TRUE(
        selectWithKeys(s.GameOverScreen, "Bottom/Row/Settings", {SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT}));
    pressAndWait(SDL_SCANCODE_RETURN, s.SettingsScreen);
    const std::string leaderboard = "Accounts/GCUser/Content/Leaderboard";
    const std::string achievements = "Accounts/GCUser/Content/Achievements";
    ASSERT_TRUE(selectWithKeys(s.SettingsScreen, leaderboard, {SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT}));
    screenshot("settings-keyboard");
    pressAndWait(SDL_SCANCODE_RETURN, s.LeaderboardScreen);
    settle();
    screenshot("leaderboard-keyboard");
    pressAndWait(SDL_SCANCODE_ESCAPE, s.SettingsScreen);
    // The local backend fails the first load of the achievements on purpose; the second shows them.
    for (int visit = 0; visit < 2; ++visit) {
        ASSERT_TRUE(selectWithKeys(s.SettingsScreen, achievements, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT}));
        pressAndWait(SDL_SCANCODE_RETURN, s.AchievementsScreen);
        settle();
        pressAndWait(SDL_SCANCODE_ESCAPE, s.SettingsScreen);
    }
    pressAndWait(SDL_SCANCODE_ESCAPE, s.GameOverScreen);

    // The next run flies the ship picked in the hangar.
    pressKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(dashUntilTheRunIsUnderWay());
    EXPECT_NE(flying().find("ze02"), std::string::npos) << flying();
}

TEST_F(MenuJourney, EveryMenuScreenInLandscape) {
    reachTheHub();
    SDL_SetWindowSize(program->driver().window(), HEIGHT, WIDTH);  // the device turned on its side
    settle();
    const game::UIScreens& s = screens();
    clickAndWait(s.GameOverScreen, "Bottom/Row/Hangar", s.HangarScreen);
    screenshot("landscape-hangar");
    clickAndWait(s.HangarScreen, "Header/Back", s.GameOverScreen);
    screenshot("landscape-hub");
    clickAndWait(s.GameOverScreen, "Bottom/Row/Artefacts", s.ArtifactScreen);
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
