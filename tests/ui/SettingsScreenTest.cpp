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
    void open() {
        engine::Screen::setSize(1080, 1920);  // a portrait window, whatever the tests before left
        openGameplay();
        settingsScreen = &buildScreen<game::UISettingsScreen>("ui/settings_screen");
        screens->Screens.SettingsScreen = settingsScreen;
        screens->OpenScreen(settingsScreen, {}, true);
        driver.step(60);
    }
    [[nodiscard]] static glm::vec3 contentOf(const game::SettingsPanelBase& panel) {
        return panel.contentWrapper.get()->transform().localPosition();
    }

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
    EXPECT_EQ(contentOf(login), glm::vec3(0.0f, login.portraitOffsetToCentre, 0.0f));
    settingsScreen->UpdateOrientation(core::ScreenOrientation::Landscape);
    EXPECT_EQ(contentOf(login), glm::vec3(login.landscapeOffsetToCentre, 0.0f, 0.0f));
    settingsScreen->UpdateOrientation(core::ScreenOrientation::Portrait);

    // Each press waits for its status, failed or not (the local backend fails the first interactive
    // sign-in of a process, and answers at once), which gives the screen back.
    for (int press = 0; press < 2 && !gcore->isLoggedInGameServices(); ++press) {
        settingsScreen->gameCenterLoginButton.get()->press();
        ASSERT_TRUE(settle([this] { return settingsScreen->isInteractable(); }, 300));
        EXPECT_EQ(login.gameObject().activeSelf(), !gcore->isLoggedInGameServices());
    }
    ASSERT_TRUE(gcore->isLoggedInGameServices());
    EXPECT_FALSE(login.gameObject().activeSelf());
    EXPECT_TRUE(user.gameObject().activeSelf());
    EXPECT_EQ(user.gamerTag.get()->text(), gcore->getGameServicesUserProfile()->name.value_or("?"));
    EXPECT_FALSE(user.gamerTag.get()->richText());
    EXPECT_EQ(user.GetDefaultSelection(), user.leaderboardButton.get());
}

TEST_F(SettingsScreenTest, ALoginStatusThatNeverComesGivesTheScreenBack) {
    open();
    gcore->setGamesServicesLoginStatusCB([](bool) {});  // the status goes nowhere
    settingsScreen->gameCenterLoginButton.get()->press();
    EXPECT_FALSE(settingsScreen->isInteractable());
    EXPECT_TRUE(settingsScreen->WaitingForLoginStatus());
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
    ASSERT_TRUE(gcore->getSoundState());
    const auto shows = [&sound](const engine::Sprite& overlay) {
        return sound.buttonImage.get()->sprite().art == overlay.art;
    };
    sound.press();
    EXPECT_FALSE(gcore->getSoundState());
    EXPECT_FALSE(audio->isSoundEnabled());
    EXPECT_TRUE(shows(sound.muteOverlayImage));
    sound.press();
    EXPECT_TRUE(gcore->getSoundState());
    EXPECT_TRUE(shows(sound.activeOverlayImage));
}

TEST_F(SettingsScreenTest, TheFacebookLoginPanelOffersTheZonesBonusUntilItWasGiven) {
    open();
    game::SettingsFBLoginPanel& panel = *settingsScreen->gameFacebookLogin.get();
    panel.gameObject().setActive(true);
    const std::string connect = "Connect to Facebook to save your progress and play with friends.";
    struct Case {
        std::int32_t zone;
        const char* bonus;
    };
    for (const Case& c :
         std::vector<Case>{{1, "Get 75 orbs\n"}, {3, "Get 750 orbs\n"}, {5, "Get 5000 orbs\n"}}) {
        gcore->setCurrentZone(c.zone, 0);
        panel.Initialize(true);
        EXPECT_EQ(panel.loginDescription.get()->text(), c.bonus + connect) << c.zone;
    }
    gcore->getMiscStorage().set("fbo", true);
    panel.Initialize(true);
    EXPECT_EQ(panel.loginDescription.get()->text(), connect);
}

}  // namespace
