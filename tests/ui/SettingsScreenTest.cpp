// The settings: the sound switch, the account panels the services' flags call for (centred when only one
// service exists), a games-services login that makes the screen wait for its status (and gives it back
// when none comes), and the Facebook login panel's bonus line by zone.

#include "MenuFixture.h"

#include "ui/SoundTweenButton.h"
#include "ui/TweenButton.h"

namespace {

using testing_support::MenuFixture;

class SettingsScreenTest : public MenuFixture {
protected:
    // Registers the screen before showing it. buildScreen hands it back inactive, so OpenScreen
    // has to activate it, and the 60 frames let the animated entry finish before a test presses
    // anything.
    void open() {
        openGameplay();
        settingsScreen = &buildScreen<game::UISettingsScreen>("ui/settings_screen");
        screens->Screens.SettingsScreen = settingsScreen;
        screens->OpenScreen(settingsScreen, {}, true);
        driver.step(60);
    }
    // Local position, so the result is the shift within the panel itself, wherever the layout puts
    // the panel.
    [[nodiscard]] static glm::vec3 contentOf(const game::SettingsPanelBase& panel) {
        return panel.contentWrapper.get()->transform().localPosition();
    }

    // Null until open() has run, which is why each test calls that first.
    game::UISettingsScreen* settingsScreen = nullptr;
};

TEST_F(SettingsScreenTest, TheGamesServicesPanelsAloneAreCentredAndTheLoginWaitsForItsStatus) {
    open();
    ASSERT_TRUE(gcore->hasGameServices());
    ASSERT_FALSE(gcore->settingsHasFBLogin());  // no Facebook on the desktop
    game::SettingsGCLoginPanel& login = *settingsScreen->gameCenterLogin.get();
    game::SettingsGCUserPanel& user = *settingsScreen->gameCenterUser.get();
    EXPECT_TRUE(login.gameObject().activeSelf());
    EXPECT_FALSE(user.gameObject().activeSelf());
    EXPECT_FALSE(settingsScreen->gameFacebookLogin.get()->gameObject().activeSelf());
    EXPECT_FALSE(settingsScreen->gameFacebookUser.get()->gameObject().activeSelf());
    EXPECT_TRUE(settingsScreen->landscapeBottomSeparator.get()->activeSelf());
    // A lone service's panel is shifted along one axis: y in portrait, x in landscape. The exact
    // vectors also check that switching orientation resets the other axis to zero.
    EXPECT_EQ(contentOf(login), glm::vec3(0.0f, login.portraitOffsetToCentre, 0.0f));
    settingsScreen->UpdateOrientation(core::ScreenOrientation::Landscape);
    EXPECT_EQ(contentOf(login), glm::vec3(login.landscapeOffsetToCentre, 0.0f, 0.0f));
    settingsScreen->UpdateOrientation(core::ScreenOrientation::Portrait);

    // The local backend's first interactive sign-in fails; its status still gives the screen back.
    settingsScreen->gameCenterLoginButton.get()->press();
    EXPECT_TRUE(settle([this] { return settingsScreen->isInteractable(); }, 300));
    EXPECT_FALSE(gcore->isLoggedInGameServices());
    EXPECT_TRUE(login.gameObject().activeSelf());

    settingsScreen->gameCenterLoginButton.get()->press();
    EXPECT_FALSE(settingsScreen->isInteractable());
    // Waits for both the login and the screen's release, and asserts because the profile is
    // dereferenced below.
    ASSERT_TRUE(
        settle([this] { return gcore->isLoggedInGameServices() && settingsScreen->isInteractable(); }, 300));
    EXPECT_FALSE(login.gameObject().activeSelf());
    EXPECT_TRUE(user.gameObject().activeSelf());
    // A profile without a name is expected to show as "?". With rich text off, markup in a
    // player's name appears as plain characters.
    EXPECT_EQ(user.gamerTag.get()->text(), gcore->getGameServicesUserProfile()->name.value_or("?"));
    EXPECT_FALSE(user.gamerTag.get()->richText());
    EXPECT_EQ(user.GetDefaultSelection(), user.leaderboardButton.get());
}

TEST_F(SettingsScreenTest, ALoginStatusThatNeverComesGivesTheScreenBack) {
    open();
    // Replaces the status callback after open(), so the login result cannot reach the screen and
    // only the timeout can release it.
    gcore->setGamesServicesLoginStatusCB([](bool) {});  // the status goes nowhere
    settingsScreen->gameCenterLoginButton.get()->press();
    EXPECT_FALSE(settingsScreen->isInteractable());
    EXPECT_TRUE(settingsScreen->WaitingForLoginStatus());
    // Converts the timeout from seconds to frames at 60 a second, then adds half a second of
    // margin: a timeout of 10 would give 630 frames.
    driver.step(static_cast<int>(game::UISettingsScreen::LOGIN_STATUS_TIMEOUT * 60) + 30);
    EXPECT_TRUE(settingsScreen->isInteractable());
    EXPECT_FALSE(settingsScreen->WaitingForLoginStatus());
    // Back works again.
    settingsScreen->PerformBack();
    driver.step(60);
    EXPECT_TRUE(screens->IsScreenOnTop(gameOver));
}

TEST_F(SettingsScreenTest, TheSoundButtonSwitchesTheSoundAndShowsIt) {
    open();
    game::SoundTweenButton& sound = *settingsScreen->soundButton.get();
    // The presses toggle, so the expected order off, on holds only if the sound starts on.
    ASSERT_TRUE(gcore->getSoundState());
    EXPECT_EQ(sound.buttonImage.get()->spritePath(), "art/ui/sound_on.svg");
    sound.press();
    EXPECT_FALSE(gcore->getSoundState());
    EXPECT_FALSE(audio->isSoundEnabled());
    EXPECT_EQ(sound.buttonImage.get()->spritePath(), "art/ui/sound_off.svg");
    sound.press();
    EXPECT_TRUE(gcore->getSoundState());
    EXPECT_EQ(sound.buttonImage.get()->spritePath(), "art/ui/sound_on.svg");
}

TEST_F(SettingsScreenTest, TheFacebookLoginPanelOffersTheZonesBonusUntilItWasGiven) {
    open();
    game::SettingsFBLoginPanel& panel = *settingsScreen->gameFacebookLogin.get();
    // Activated by hand, since the screen keeps this panel hidden where there is no Facebook
    // login.
    panel.gameObject().setActive(true);
    const std::string connect = "Connect to Facebook to save your progress and play with friends.";
    struct Case {
        std::int32_t zone;
        const char* bonus;
    };
    // Each bonus ends in a line break and precedes the fixed sentence, so zone 3 gives "Get 750
    // orbs" above "Connect to Facebook...". Initialize must follow the zone change to rebuild the
    // text.
    for (const Case& c :
         std::vector<Case>{{1, "Get 75 orbs\n"}, {3, "Get 750 orbs\n"}, {5, "Get 5,000 orbs\n"}}) {
        gcore->setCurrentZone(c.zone, 0);
        panel.Initialize(true);
        EXPECT_EQ(panel.loginDescription.get()->text(), c.bonus + connect) << c.zone;
    }
    // The zone is still 5 here, so the stored flag alone removes the "Get 5,000 orbs" line.
    gcore->getMiscStorage().set("fbo", true);
    panel.Initialize(true);
    EXPECT_EQ(panel.loginDescription.get()->text(), connect);
}

}  // namespace
