// Leaving the mini-game: the on-screen back button fades the mini-game's sound out first (0.5 s, or
// nothing to wait for when it is off) and then loads "Gameplay" with the logo; the device's back action
// on the menu loads it at once; a double press starts one load; and the back button the first visits
// hide comes back after the first match (or never hides where the device has no back action).

#include "minigame/MiniFixture.h"

#include "engine/GameObject.h"
#include "support/LogCapture.h"
#include "ui/TweenButton.h"

#include <gtest/gtest.h>

namespace {

using testing_support::MiniFixture;

class MiniWayBackTest : public MiniFixture {
protected:
    [[nodiscard]] game::TweenButton& backButton() const { return *rules->backButton.get(); }
    // Frames until the main scene has been loaded (at most limit).
    int framesUntilGameplay(int limit = 240) {
        int frames = 0;
        while (gameplayLoads == 0 && frames < limit) {
            driver.step();
            ++frames;
        }
        return frames;
    }
};

// With the sound on and with it off.
class MiniBackButtonTest : public MiniWayBackTest, public testing::WithParamInterface<bool> {};

TEST_P(MiniBackButtonTest, FadesTheSoundOutThenLoadsTheMainGameWithTheLogo) {
    const bool soundOn = GetParam();
    openMini();
    driver.runFor(0.6);
    if (!soundOn) {
        audio->SetSoundState(false);
        driver.runFor(0.6);
    }
    // What the routine before the load waits: the fade when the sound was on, then one frame.
    int routineFrames = 0;
    bool done = false;
    auto prepared = [&]() -> engine::Routine {
        co_await rules->PrepareForMainGame();
        done = true;
    };
    transitioner->startRoutine(prepared());
    while (!done && routineFrames < 120) {
        driver.step();
        ++routineFrames;
    }
    EXPECT_EQ(routineFrames, soundOn ? 31 : 1);
    EXPECT_FLOAT_EQ(miniBus(), 0.0f);
    EXPECT_FALSE(audio->soundsAvailable);

    // The button itself: the same fade, while the mask goes black, then the load.
    audio->SetSoundState(soundOn);
    driver.runFor(0.6);
    rules->BackButtonPressed();
    EXPECT_EQ(transitioner->lastRequestedScene(), "Gameplay");
    EXPECT_FALSE(backButton().interactable());
    const int frames = framesUntilGameplay();
    EXPECT_EQ(gameplayLoads, 1);
    EXPECT_FLOAT_EQ(miniBus(), 0.0f) << "faded out before the load";
    EXPECT_GE(frames, 30) << "behind the 0.5 s fade to black";
}

INSTANTIATE_TEST_SUITE_P(Sound, MiniBackButtonTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "On" : "Off";
                         });

TEST_F(MiniWayBackTest, ADoublePressOfBackStartsOneLoad) {
    openMini();
    testing_support::LogCapture log;
    rules->BackButtonPressed();
    rules->BackButtonPressed();
    // The device's back action on the menu in the same moment.
    key("Escape", true);
    driver.step();
    key("Escape", false);
    framesUntilGameplay();
    driver.runFor(1.0);
    EXPECT_EQ(gameplayLoads, 1);
}

TEST_F(MiniWayBackTest, TheDeviceBackOnTheMenuLoadsTheMainGameWithoutFadingTheSoundFirst) {
    openMini();
    driver.runFor(0.6);
    ASSERT_FLOAT_EQ(miniBus(), 1.0f);
    game::MiniMenuScreen* menu = game::MiniScreenManager::Instance()->Screens().MenuScreen();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(game::MiniScreenManager::Instance()->IsScreenOnTop(menu));
    key("Escape", true);
    driver.step();
    key("Escape", false);
    EXPECT_EQ(transitioner->lastRequestedScene(), "Gameplay");
    EXPECT_FALSE(menu->isInteractable());
    EXPECT_TRUE(audio->soundsAvailable);
    framesUntilGameplay();
    EXPECT_EQ(gameplayLoads, 1);
}

TEST_F(MiniWayBackTest, TheFirstVisitsHideTheBackButtonUntilAMatchHasEnded) {
    openMini(0);
    EXPECT_FALSE(backButton().gameObject().activeSelf());
    EXPECT_EQ(core::GCore::get().getSpecialCount(), 1) << "this visit is counted";
    rules->StartOver();
    rules->GameOver();
    EXPECT_TRUE(backButton().gameObject().activeSelf());
}

TEST_F(MiniWayBackTest, LaterVisitsShowTheBackButtonFromTheStart) {
    openMini(3);
    EXPECT_TRUE(backButton().gameObject().activeSelf());
}

}  // namespace
