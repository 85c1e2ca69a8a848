// The screens between runs, built from the game's own templates over the real run layer: the landing
// screen's buttons by progress, play and the mode buttons, pause holding the run until its exit ends, the
// hub's entry, tabs, line and swipes, the campaign panel's end-of-run actions, the arcade and challenges
// panels, and the popups with their after-closing actions.

#include "run/RunFixture.h"

#include "engine/Art.h"
#include "engine/Canvas.h"
#include "engine/Label.h"
#include "engine/RectTransform.h"
#include "ui/ArcadeGameOverPanel.h"
#include "ui/CampaignGameOverPanel.h"
#include "ui/TweenButton.h"
#include "ui/UIGameModeButtonsPanel.h"
#include "ui/UIGenericPopup.h"
#include "ui/UILandingScreen.h"
#include "ui/UIPauseScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::GameMode;
using testing_support::RunFixture;

// Shared by the hub, landing, pause and popup tests below. A test calls open() to build the scene
// with its progress, opens a screen through screens, lets the animations run out with
// settleScreens(), and then reads or presses objects by their path in the template. The paths and
// label texts come from the content templates, so a renamed object or a reworded label there shows
// up here as a failing expectation.
class HubScreensTest : public RunFixture {
protected:
    // Set in the constructor, so the folder is known before a test body calls open() and the
    // templates are loaded from it.
    HubScreensTest() { engine::Art::setContentFolder(QUORVEL_CONTENT_DIR); }

    // The gameplay scene of a player past the tutorial with these orbs, with the game's screens.
    void open(int orbs, const std::function<void(core::GCore&)>& more = {}) {
        // The lambda holds copies of orbs and more. Extra setup runs last, after the tutorial flag
        // and the orbs are in place, so a test can override or build on that progress, as the
        // arcade test does when it takes the lives away.
        openGameplay(GameMode::Campaign, [orbs, more](core::GCore& game) {
            game.setHasCompletedTutorial();
            game.addOrbs(orbs, true);
            if (more) {
                more(game);
            }
        });
        engine::GameObject& canvas = engine::GameObject::create("Canvas");
        canvas.addComponent<engine::RectTransform>();
        canvas.addComponent<engine::Canvas>();
        // Instantiates a template under the canvas and switches it off, so a screen becomes
        // visible only when the test opens it. The component is fetched by its base class and cast
        // by the caller, which leaves a null pointer if the template carries another screen class.
        const auto place = [&](const char* name) -> game::UIScreenBase* {
            engine::GameObject& made = library.loadTemplate(name)->instantiate(&canvas.transform());
            made.setActive(false);
            return made.getComponent<game::UIScreenBase>();
        };
        landing = dynamic_cast<game::UILandingScreen*>(place("ui/landing_screen"));
        hub = dynamic_cast<game::UIGameOverScreen*>(place("ui/gameover_screen"));
        pause = dynamic_cast<game::UIPauseScreen*>(place("ui/pause_screen"));
        generic = dynamic_cast<game::UIGenericPopup*>(place("ui/generic_popup"));
        // Game code finds its screens through this table, so the instances made here must be
        // entered before a button is pressed that opens one of them, such as the landing's mode
        // buttons opening the hub.
        game::UIScreens& all = screens->Screens;
        all.LandingScreen = landing;
        all.GameOverScreen = hub;
        all.PauseScreen = pause;
        all.GenericPopup = generic;
        // The level double keeps its own tutorial flag apart from the one set on the core above,
        // and both have to agree that the tutorial is over.
        level->tutorialDone = true;
    }
    // Gives opening, closing and panel animations time to end. Checks made before this call see
    // the state in the middle of a change, and several tests rely on that difference.
    void settleScreens() { driver.runFor(1.5); }

    // Returns null when the path does not exist. The three helpers below turn that into "not
    // shown", "<no label>" and a failed assertion.
    static engine::GameObject* at(const game::UIScreenBase* screen, const std::string& path) {
        engine::Transform* found = screen->transform().find(path);
        return found != nullptr ? &found->gameObject() : nullptr;
    }
    // Visibility counts the parents too, so an active button inside an inactive panel is not
    // shown. A path that does not exist also gives false, so when an object is renamed in a
    // template, the checks that expect it hidden need the new path as well.
    static bool shown(const game::UIScreenBase* screen, const std::string& path) {
        const engine::GameObject* object = at(screen, path);
        return object != nullptr && object->activeInHierarchy();
    }
    static std::string text(const game::UIScreenBase* screen, const std::string& path) {
        const engine::GameObject* object = at(screen, path);
        const auto* label = object != nullptr ? object->getComponent<engine::Label>() : nullptr;
        return label != nullptr ? label->text() : "<no label>";
    }
    // Presses the button component directly, without input or hit testing. A failed ASSERT here
    // leaves only this helper, and the test body that called it carries on.
    static void press(const game::UIScreenBase* screen, const std::string& path) {
        engine::GameObject* object = at(screen, path);
        ASSERT_NE(object, nullptr) << path;
        auto* button = object->getComponent<game::TweenButton>();
        ASSERT_NE(button, nullptr) << path;
        button->press();
    }
    // The HUD is opened first so that the hub lies over it, the same stack a landing mode button
    // leaves. The data is what the hub is told about the finished run; the empty default stands
    // for no result.
    void openHub(const std::any& data = {}) {
        screens->OpenScreen(hud, false, false);
        screens->OpenScreen(hub, data, true);
        settleScreens();
    }
    [[nodiscard]] game::UIGameModeButtonsPanel& tabs() const { return *hub->gameModeButtonsPanel.get(); }
    // Position of the marker line under the tabs: x is -400 for the campaign, 0 for the arcade and
    // 400 for the challenges.
    [[nodiscard]] glm::vec2 linePosition() const {
        return tabs()
            .selectedLine.get()
            ->gameObject()
            .getComponent<engine::RectTransform>()
            ->anchoredPosition();
    }

    // Null until open() has run. The screens belong to the scene, and these pointers only refer to
    // them.
    game::UILandingScreen* landing = nullptr;
    game::UIGameOverScreen* hub = nullptr;
    game::UIPauseScreen* pause = nullptr;
    game::UIGenericPopup* generic = nullptr;
};

/* LANDING */

struct LandingCase {
    // The name becomes the suffix of the generated test name, so it must be unique in the list and
    // made of letters, digits or underscores.
    const char* name;
    int orbs;
    bool arcadeVisited;
    bool challengeRecorded;
    // Expected visibility, in the order the test checks it: the arcade button, its marker, the
    // challenges button, its marker.
    bool arcade, arcadeNew, challenges, challengesNew;
};

class LandingButtons : public HubScreensTest, public testing::WithParamInterface<LandingCase> {};

TEST_P(LandingButtons, EachModeButtonShowsOnceUnlockedWithItsNewMarker) {
    const LandingCase& c = GetParam();
    open(c.orbs, [&c](core::GCore& game) {
        // Visiting the arcade page is what takes its marker away: at 3000 orbs the button stays in
        // both cases, and only the one with the visit expects no marker.
        if (c.arcadeVisited) {
            game.setPage(core::GCore::Pages::Arcade);
        }
        // Recording the unlock is what raises the challenges marker. With the same 900 orbs and no
        // record, the button shows without it.
        if (c.challengeRecorded) {
            game.onChallengeUnlocked(std::string("ch01"));
        }
    });
    screens->OpenScreen(landing, {}, true);
    settleScreens();
    EXPECT_TRUE(shown(landing, "Buttons/Column/Play"));
    EXPECT_EQ(shown(landing, "Buttons/Column/Modes/Arcade"), c.arcade);
    EXPECT_EQ(shown(landing, "Buttons/Column/Modes/Arcade/New"), c.arcadeNew);
    EXPECT_EQ(shown(landing, "Buttons/Column/Modes/Challenges"), c.challenges);
    EXPECT_EQ(shown(landing, "Buttons/Column/Modes/Challenges/New"), c.challengesNew);
}

// The orb counts sit around the unlock limits: 0 is below both, 900 is past the first challenge at
// 800 but short of the arcade, and 3000 is exactly the arcade's limit, which already counts as
// unlocked.
INSTANTIATE_TEST_SUITE_P(
    ByProgress, LandingButtons,
    testing::Values(LandingCase{"NewPlayer", 0, false, false, false, false, false, false},
                    LandingCase{"NewChallenge", 900, false, true, false, false, true, true},
                    LandingCase{"ChallengeSeen", 900, false, false, false, false, true, false},
                    LandingCase{"ArcadeNew", 3000, false, false, true, true, true, false},
                    LandingCase{"ArcadeVisited", 3000, true, false, true, false, true, false}),
    [](const testing::TestParamInfo<LandingCase>& param) { return std::string(param.param.name); });

// Both presses come before the driver steps again, so the second one hits a landing screen that is
// still on its way out. A count of 2 would mean that it started another run.
TEST_F(HubScreensTest, PlayStartsExactlyOneCampaignRunHoweverOftenItIsPressed) {
    open(3000);
    screens->OpenScreen(landing, {}, true);
    settleScreens();
    press(landing, "Buttons/Column/Play");
    press(landing, "Buttons/Column/Play");
    settleScreens();
    EXPECT_TRUE(screens->IsScreenOnTop(hud));
    EXPECT_FALSE(screens->IsScreenOpen(landing));
    EXPECT_EQ(level->initializeSegmentsCalls, 1);
    EXPECT_EQ(controller->gameMode(), GameMode::Campaign);
}

TEST_F(HubScreensTest, AModeButtonSwitchesTheModeAndOpensTheHudAndTheHubOverIt) {
    open(3000);
    screens->OpenScreen(landing, {}, true);
    settleScreens();
    // Drops the sounds made while the landing opened, so the comparison below sees only what the
    // press itself causes.
    audio->calls.clear();
    press(landing, "Buttons/Column/Modes/Arcade");
    EXPECT_EQ(audio->calls, std::vector<std::string>{"initial start"});
    EXPECT_EQ(controller->gameMode(), GameMode::Arcade);
    // Read before settling: the stack must change at once with the press, the HUD below and the
    // hub above, with the landing already gone from it.
    EXPECT_EQ(screens->openScreens(), (std::vector<game::UIScreenBase*>{hud, hub}));
    settleScreens();
    EXPECT_FALSE(screens->IsScreenOpen(landing));
    EXPECT_EQ(camera->followType(), game::CameraFollowType::GameOver);
    EXPECT_EQ(controller->playerState(), game::PlayerState::Decomposed);
    EXPECT_EQ(level->initializeSegmentsCalls, 0) << "no run starts from the landing's mode buttons";
    EXPECT_TRUE(shown(hub, "Panels/Arcade/PlayPanel/Play"));
}

/* PAUSE */

TEST_F(HubScreensTest, PauseHoldsTheRunUntilItsExitAnimationHasEndedAndBackResumes) {
    open(0);
    startRun();
    screens->OpenScreen(pause, {}, true);
    EXPECT_TRUE(controller->isGamePaused());
    settleScreens();
    ASSERT_TRUE(screens->IsScreenOnTop(pause));
    pause->PerformBack();  // the back action: exactly the resume button's way
    EXPECT_FALSE(screens->IsScreenOpen(pause));
    // A few steps are too short for the fade to end. The screen already counts as closed here
    // while the game is still paused, which keeps the run from moving behind a pause screen that
    // is still visible.
    driver.step(3);
    EXPECT_TRUE(controller->isGamePaused()) << "still fading out";
    settleScreens();
    EXPECT_FALSE(controller->isGamePaused());
    EXPECT_TRUE(screens->IsScreenOnTop(hud));
}

/* THE HUB */

TEST_F(HubScreensTest, TheHubOpensOnTheModesPanelAndItsTabsOnlyOnceTheFirstChallengeIsOpen) {
    // 500 orbs lie below the first challenge at 800, so the tab bar stays hidden. Only the tabs
    // depend on that limit, and the swipe below still changes the mode.
    open(500);
    openHub();
    EXPECT_FALSE(shown(hub, "Tabs")) << "below the first challenge";
    EXPECT_TRUE(shown(hub, "Panels/Campaign/PlayPanel"));
    EXPECT_FALSE(shown(hub, "Panels/Arcade/PlayPanel"));
    // A swipe still reaches the arcade panel, which shows what unlocks the arcade.
    hub->OnSwipe(-1.0f);
    settleScreens();
    EXPECT_EQ(controller->gameMode(), GameMode::Arcade);
    EXPECT_TRUE(shown(hub, "Panels/Arcade/Goal/Goal"));
    EXPECT_EQ(text(hub, "Panels/Arcade/Goal/Goal"), "Arcade mode opens at 3000 <sprite=0>");
    EXPECT_FALSE(shown(hub, "Panels/Arcade/PlayPanel/Play"));
    EXPECT_FALSE(shown(hub, "Panels/Arcade/Actions/Score"));
}

// The panels lie in the order campaign, arcade, challenges. A swipe of -1 moves towards the
// challenges and +1 towards the campaign, and a swipe past either end has nowhere to go.
TEST_F(HubScreensTest, TabsSlideTheLineToTheModeAndSwipesWaitForASwitchToEnd) {
    open(3500);
    openHub();
    ASSERT_TRUE(shown(hub, "Tabs"));
    EXPECT_EQ(linePosition(), glm::vec2(-400.0f, 0.0f));
    press(hub, "Tabs/Challenges");
    // Checked before settling, because the hub blocks input only during the switch. Had the swipe
    // below been accepted or queued, the mode would end up as Arcade instead of Challenge.
    EXPECT_FALSE(hub->isInteractable()) << "while the panels change";
    hub->OnSwipe(1.0f);  // ignored mid-switch
    settleScreens();
    EXPECT_EQ(controller->gameMode(), GameMode::Challenge);
    EXPECT_EQ(linePosition(), glm::vec2(400.0f, 0.0f));
    EXPECT_TRUE(hub->isInteractable());
    EXPECT_FALSE(shown(hub, "Panels/Campaign/PlayPanel"));
    EXPECT_EQ(text(hub, "Panels/Challenges/Title/Label"), "Challenge 1");
    // The open side of the outer panel: nothing; the other side: the arcade.
    hub->OnSwipe(-1.0f);
    settleScreens();
    EXPECT_EQ(controller->gameMode(), GameMode::Challenge);
    hub->OnSwipe(1.0f);
    settleScreens();
    EXPECT_EQ(controller->gameMode(), GameMode::Arcade);
    EXPECT_EQ(linePosition(), glm::vec2(0.0f, 0.0f));
    // A mode without a tab has no line position, and the lookup must throw rather than return some
    // default place.
    EXPECT_THROW((void)game::UIGameModeButtonsPanel::GetSelectedLinePosition(static_cast<GameMode>(7)),
                 std::invalid_argument);
}

/* CAMPAIGN PANEL */

struct ActionCase {
    // The end type decides which action the campaign panel offers, and orbs is the bonus handed
    // over with it.
    core::GameEndType type;
    int orbs;
    const char* shownAction;  // under Panels/Campaign/Actions; nullptr for none
    // True makes the test check the reward label. With false only the action itself is checked, so
    // such a row says nothing about the label.
    bool bonusLabel;
    const char* name;
};

class CampaignActions : public HubScreensTest, public testing::WithParamInterface<ActionCase> {};

TEST_P(CampaignActions, ThePanelShowsTheRunsOneActionWithItsBonusText) {
    const ActionCase& c = GetParam();
    // An unlocked challenge not seen yet keeps its badge up.
    open(3500, [](core::GCore& game) { game.onChallengeUnlocked(std::string("ch01")); });
    const auto fails = [](core::GameEndedResult::Completion done) { done(false); };
    // A run without a result is passed as an empty any, not as a GameEndedResult of type NONE, so
    // this row covers the hub opened with no data.
    if (c.type == core::GameEndType::NONE) {
        openHub();  // a challenge run's end, or the landing's mode buttons: no data
    } else {
        openHub(std::any(core::GameEndedResult(c.type, fails, c.orbs)));
    }
    // Walks through the action objects and expects exactly the one named by the row, or none for a
    // null name. An action added to the panel belongs in this list, or its wrong appearance goes
    // unnoticed.
    for (const char* each : {"WatchAd", "Rate", "FacebookLogin", "FacebookShare", "NewShip", "ArcadeUnlocked",
                             "ChallengeUnlocked"}) {
        const bool expected = c.shownAction != nullptr && std::string(each) == c.shownAction;
        EXPECT_EQ(shown(hub, std::string("Panels/Campaign/Actions/") + each), expected) << each;
    }
    if (c.shownAction != nullptr && c.bonusLabel) {
        const std::string reward = std::string("Panels/Campaign/Actions/") + c.shownAction + "/Reward";
        EXPECT_TRUE(shown(hub, reward));
        // 1500 is written with a thousands separator, followed by the orb sprite's tag.
        EXPECT_EQ(text(hub, reward), "+1,500 <sprite=0>");
    }
}

// FB_LOGIN appears twice because its bonus can be 0 when it has been given before; the login
// action must be offered in both cases.
INSTANTIATE_TEST_SUITE_P(
    EveryEndType, CampaignActions,
    testing::Values(ActionCase{core::GameEndType::NONE, 0, nullptr, false, "None"},
                    ActionCase{core::GameEndType::RATE_GAME, 0, "Rate", false, "Rate"},
                    ActionCase{core::GameEndType::FB_LOGIN, 1500, "FacebookLogin", true, "LoginWithBonus"},
                    ActionCase{core::GameEndType::FB_LOGIN, 0, "FacebookLogin", false, "LoginBonusGiven"},
                    ActionCase{core::GameEndType::FB_SHARE_ZONE, 0, "FacebookShare", false, "Share"},
                    ActionCase{core::GameEndType::ARCADE, 0, "ArcadeUnlocked", false, "Arcade"},
                    ActionCase{core::GameEndType::CHALLENGE, 0, "ChallengeUnlocked", false, "Challenge"}),
    [](const testing::TestParamInfo<ActionCase>& param) { return std::string(param.param.name); });

class BonusVideo : public HubScreensTest, public testing::WithParamInterface<bool> {};

TEST_P(BonusVideo, PaysItsOrbsOnlyWhenWatchedAndIsOfferedOnce) {
    const bool watched = GetParam();
    {
        open(1000);
        // Plays the part of the ad: a watched video pays the orbs first and then reports success,
        // an unwatched one only reports false.
        core::GameEndedResult offer(1500, [watched](core::GameEndedResult::RewardCompletion done) {
            if (watched) {
                core::GCore::get().addOrbs(1500, true);
            }
            done(watched, nullptr);
        });
        openHub(std::any(offer));
        ASSERT_TRUE(shown(hub, "Panels/Campaign/Actions/WatchAd"));
        EXPECT_EQ(text(hub, "Panels/Campaign/Actions/WatchAd/Reward"), "+1,500 <sprite=0>");
        press(hub, "Panels/Campaign/Actions/WatchAd");
        settleScreens();
        // The offer is gone after either result, and the hub must take input again even when the
        // video was not watched.
        EXPECT_FALSE(shown(hub, "Panels/Campaign/Actions/WatchAd"));
        EXPECT_TRUE(hub->isInteractable());
        // The reward callback has already paid, so the panel must not add the orbs itself: 1000 +
        // 1500 gives 2500, while a second payment would give 4000.
        EXPECT_EQ(router->campaign().TotalOrbsCount(), watched ? 2500 : 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(WatchedOrNot, BonusVideo, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Watched" : "NotWatched");
                         });

class FacebookLogin : public HubScreensTest, public testing::WithParamInterface<bool> {};

// The login is reached through the generic popup. Its start is counted by the callback, which lets
// the test tell "pressed" from "popup closed".
TEST_P(FacebookLogin, AskedInAPopupItStartsOnlyWhenConfirmedAndOnlyOnceThePopupHasClosed) {
    const bool confirm = GetParam();
    {
        open(1000);
        int started = 0;
        openHub(std::any(core::GameEndedResult(
            core::GameEndType::FB_LOGIN,
            [&started](core::GameEndedResult::Completion done) {
                ++started;
                done(false);
            },
            0)));
        press(hub, "Panels/Campaign/Actions/FacebookLogin");
        settleScreens();
        ASSERT_TRUE(screens->IsScreenOnTop(generic));
        EXPECT_TRUE(shown(generic, "Box/Buttons/Cancel"));
        press(generic, confirm ? "Box/Buttons/Confirm" : "Box/Buttons/Cancel");
        // Checked straight after the press, with no driver step in between, when the popup has yet
        // to finish closing.
        EXPECT_EQ(started, 0) << "only once the popup has closed";
        settleScreens();
        EXPECT_EQ(started, confirm ? 1 : 0);
        EXPECT_TRUE(screens->IsScreenOnTop(hub));
        // Holds for both answers: after cancelling, the login is not offered again in this visit
        // to the hub.
        EXPECT_FALSE(shown(hub, "Panels/Campaign/Actions/FacebookLogin"));
    }
}

INSTANTIATE_TEST_SUITE_P(ConfirmedOrCancelled, FacebookLogin, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Confirmed" : "Cancelled");
                         });

/* ARCADE AND CHALLENGES PANELS */

TEST_F(HubScreensTest, WithoutLivesOrAdsTheArcadePanelOffersNoPlayAndSelectsTheTab) {
    open(3500, [](core::GCore& game) { game.setLives(0, true); });
    // The mode is set before the hub opens, because the hub picks its first panel from it.
    controller->setGameMode(GameMode::Arcade);
    openHub();
    EXPECT_FALSE(shown(hub, "Panels/Arcade/PlayPanel/Play"));
    EXPECT_FALSE(shown(hub, "Panels/Arcade/PlayPanel/WatchAd")) << "no reward ads on this device";
    EXPECT_TRUE(shown(hub, "Panels/Arcade/Actions/Score"));
    EXPECT_EQ(text(hub, "Panels/Arcade/Goal/Best"), "Best: 0");
    // A life back (the refill) shows play through the lives event.
    router->arcade().setCurrentLives(1);
    // No settling in between: the panel must answer the lives event at once, without being opened
    // again.
    EXPECT_TRUE(shown(hub, "Panels/Arcade/PlayPanel/Play"));
}

TEST_F(HubScreensTest, WithEveryChallengeDoneTheChallengesPanelLeadsBackToTheCampaign) {
    open(100000);
    controller->setGameMode(GameMode::Challenge);
    // An index equal to the count is one past the last challenge and means that none is left to
    // play. The 100000 orbs keep locked challenges from being the reason for the missing play
    // button.
    level->setCurrentChallengeIndex(level->ChallengesCount());
    openHub();
    EXPECT_EQ(text(hub, "Panels/Challenges/Title/Label"), "Every challenge completed!");
    EXPECT_FALSE(shown(hub, "Panels/Challenges/Actions/Description"));
    EXPECT_FALSE(shown(hub, "Panels/Challenges/PlayPanel/Play"));
    ASSERT_TRUE(shown(hub, "Panels/Challenges/Goal/GotoCampaign"));
    press(hub, "Panels/Challenges/Goal/GotoCampaign");
    settleScreens();
    EXPECT_EQ(controller->gameMode(), GameMode::Campaign);
}

TEST_F(HubScreensTest, ALockedChallengeShowsItsTitleWithTheOrbsThatUnlockIt) {
    open(1000);  // the first challenge is open at 800, the second at 1600
    controller->setGameMode(GameMode::Challenge);
    // The index counts from 0, so 1 is the challenge titled "Challenge 2". With 1000 orbs it is
    // still locked, since it needs 1600.
    level->setCurrentChallengeIndex(1);
    openHub();
    EXPECT_EQ(text(hub, "Panels/Challenges/Title/Label"), "Challenge 2");
    EXPECT_EQ(text(hub, "Panels/Challenges/Actions/Description"), "Unlocks at 1600 <sprite=0>");
    EXPECT_FALSE(shown(hub, "Panels/Challenges/PlayPanel/Play"));
    EXPECT_TRUE(shown(hub, "Panels/Challenges/Goal/GotoCampaign"));
}

/* POPUPS */

TEST_F(HubScreensTest, APopupWithoutCancelConfirmsOnBackAndOneWithCancelCancels) {
    open(0);
    // Both rounds use the same popup object, so the second also proves that the cancel button
    // comes back after a popup without one.
    for (const bool cancel : {false, true}) {
        std::vector<std::string> calls;
        game::GenericPopupData data;
        data.Title = "Title";
        data.Description = "Text";
        data.HasCancelButton = cancel;
        data.ConfirmCallbackAfterClosing = [&calls] { calls.push_back("confirmed"); };
        data.CancelCallbackAfterClosing = [&calls] { calls.push_back("cancelled"); };
        screens->OpenScreen(generic, data, true);
        settleScreens();
        EXPECT_EQ(shown(generic, "Box/Buttons/Cancel"), cancel);
        EXPECT_EQ(text(generic, "Box/Title"), "Title");
        generic->PerformBack();
        generic->PerformBack();  // a second press while it closes does nothing
        // The callbacks refer to this round's calls list, so the popup has to finish closing
        // before the round ends and the list is destroyed.
        settleScreens();
        EXPECT_EQ(calls, std::vector<std::string>{cancel ? "cancelled" : "confirmed"});
    }
}

TEST_F(HubScreensTest, TwoQueuedPopupsEachRunTheirOwnAfterClosingActionOnceAfterTheirOwnAnswer) {
    open(0);
    std::vector<std::string> calls;
    // The name is captured by value because the callbacks run long after this lambda has returned,
    // while the list is captured by reference so that both popups write into one order of events.
    const auto record = [&calls](const std::string& name) {
        game::GenericPopupData data;
        data.Title = name;
        data.ConfirmCallbackBeforeClosing = [&calls, name] { calls.push_back(name + " pressed"); };
        data.ConfirmCallbackAfterClosing = [&calls, name] { calls.push_back(name + " closed"); };
        return data;
    };
    screens->OpenScreen(generic, record("first"), true);
    screens->OpenScreen(generic, record("second"), true);  // waits behind the first
    settleScreens();
    // One popup object serves both requests, so the second waits with its data. If that data were
    // applied early, the first answer would run the second's callbacks.
    EXPECT_EQ(screens->queuedCount(), 1u);
    press(generic, "Box/Buttons/Confirm");
    settleScreens();
    // The second popup is already on top here, yet none of its callbacks have run: opening it must
    // not count as an answer.
    EXPECT_EQ(calls, (std::vector<std::string>{"first pressed", "first closed"}));
    ASSERT_TRUE(screens->IsScreenOnTop(generic));
    EXPECT_EQ(text(generic, "Box/Title"), "second");
    press(generic, "Box/Buttons/Confirm");
    settleScreens();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"first pressed", "first closed", "second pressed", "second closed"}));
    EXPECT_FALSE(screens->IsScreenOpen(generic));
}

}  // namespace
