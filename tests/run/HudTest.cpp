// The heads-up display in a run: which numbers show in campaign, arcade and challenge runs and under the
// hub, the count-up of the first orbs, the pause on coming back to the foreground, the lives panel's
// countdown at 0 lives, the goal panel's lines, and the in-run messages, each on its clock.

#include "run/RunFixture.h"

#include "engine/CanvasGroup.h"
#include "engine/Label.h"
#include "engine/Time.h"
#include "engine/WallClock.h"
#include "ui/UIGoalProgressPanel.h"
#include "ui/UILivesPanel.h"
#include "ui/UITimeCounterAnimator.h"

#include <chrono>

namespace {

using game::GameMode;
using game::GameState;
using testing_support::RecordingScreen;
using testing_support::RunFixture;
using namespace std::chrono_literals;

class HudTest : public RunFixture {
protected:
    ~HudTest() override {
        engine::Time::setTimeScale(1.0f);
        engine::WallClock::setFixed(std::nullopt);
    }
    void open(GameMode mode) {
        openGameplay(mode);
        pause = &make<RecordingScreen>("Pause");
        screens->Screens.PauseScreen = pause;
    }
    // Which groups show once their fades have ended: orbs, multiplier, lives, score.
    [[nodiscard]] std::string shown() {
        driver.runFor(0.5);
        std::string out;
        const std::pair<const char*, engine::CanvasGroup*> groups[] = {
            {"orbs ", hud->totalScoreTextCanvasGroup.get()},
            {"multiplier ", hud->multiplierTextCanvasGroup.get()},
            {"lives ", hud->livesPanelCanvasGroup.get()},
            {"score ", hud->arcadeScoreTextCanvasGroup.get()}};
        for (const auto& [name, group] : groups) {
            if (group->gameObject().activeInHierarchy() && group->alpha() > 0.99f) {
                out += name;
            }
        }
        return out;
    }
    void dies() {
        ship().Die();
        ASSERT_TRUE(settle([this] { return screens->IsScreenOnTop(gameOver); }, 400));
    }
    [[nodiscard]] game::UILivesPanel& lives() const { return *hud->livesPanel.get(); }
    [[nodiscard]] std::string livesText() const { return lives().livesTextAnimator.get()->shownText(); }
    [[nodiscard]] std::string countdownText() const { return lives().counter.get()->shownText(); }
    [[nodiscard]] bool groupShown(const engine::CanvasGroup* group) const {
        return group->gameObject().activeInHierarchy();
    }

    // The game's time stopped as the pause screen stops it (the time scale takes it at the next frame).
    void pauseGame(bool paused) {
        timeScale->PauseTimeScale = paused ? 0.0f : 1.0f;
        driver.step();
    }

    RecordingScreen* pause = nullptr;
};

TEST_F(HudTest, ACampaignRunShowsTheOrbTotalOnceAboveZeroAndTheMultiplierAboveOne) {
    open(GameMode::Campaign);
    startRun();
    ASSERT_EQ(router->campaign().TotalOrbsCount(), 0);  // a fresh profile
    const int multiplier = router->campaign().MultiplierLevel() + 1;
    ASSERT_GT(multiplier, 1);  // a run starts at x2
    EXPECT_EQ(shown(), "multiplier ");
    EXPECT_EQ(hud->multiplierTextAnimator.get()->shownText(), "<sprite=2> x" + std::to_string(multiplier));
    router->CollectOrb();
    driver.step();
    // The label comes in and counts up to the total.
    EXPECT_TRUE(groupShown(hud->totalScoreTextCanvasGroup.get()));
    EXPECT_LT(hud->totalScoreTextCanvasGroup.get()->alpha(), 1.0f);
    EXPECT_EQ(shown(), "orbs multiplier ");
    EXPECT_EQ(hudOrbs(), router->campaign().TotalOrbsCount());
    EXPECT_EQ(hud->totalScoreTextAnimator.get()->shownText(),
              "<sprite=0> " + std::to_string(router->campaign().TotalOrbsCount()));
    router->CollectMultiplier();
    driver.runFor(0.6);
    EXPECT_EQ(hud->multiplierTextAnimator.get()->shownText(),
              "<sprite=2> x" + std::to_string(multiplier + 1));
    // A multiplier of 1 hides.
    hud->UpdateMultiplierLabel(1, true);
    EXPECT_EQ(shown(), "orbs ");

    // Under the hub only the orb total stays.
    hud->UpdateMultiplierLabel(multiplier, false);
    EXPECT_EQ(shown(), "orbs multiplier ");
    dies();
    EXPECT_FALSE(hud->isInFocus());
    EXPECT_EQ(shown(), "orbs ");
}

TEST_F(HudTest, AnArcadeRunShowsLivesAndScoreAndTheHubShowsTheOrbTotalBesideTheLives) {
    open(GameMode::Arcade);
    gcore->addOrbs(40, true);
    router->campaign().setTotalOrbsCount(40);
    startRun();
    EXPECT_EQ(shown(), "lives ");
    EXPECT_EQ(livesText(), "<sprite=3> " + std::to_string(router->arcade().CurrentLives()));
    router->CollectArcadeScore(router->arcade().CurrentScoreCollectableValue());
    EXPECT_EQ(shown(), "lives score ");

    // Back from the pause screen, the score hides until the next score change, then counts from 0.
    screens->OpenScreen(pause, {}, false);
    screens->CloseScreen(pause, false);
    EXPECT_EQ(shown(), "lives ");
    router->CollectArcadeScore(router->arcade().CurrentScoreCollectableValue());
    driver.step();
    EXPECT_LT(hud->arcadeScoreTextAnimator.get()->currentAmount(), router->arcade().ArcadeScore());
    EXPECT_EQ(shown(), "lives score ");
    EXPECT_EQ(hudArcadeScore(), router->arcade().ArcadeScore());

    dies();
    EXPECT_EQ(shown(), "orbs lives ");
    // The hub hands over to a menu: the top-right text goes.
    hud->setAllowTopRightText(false);
    EXPECT_EQ(shown(), "orbs ");
}

TEST_F(HudTest, AChallengeRunShowsOnlyTheLives) {
    open(GameMode::Challenge);
    router->campaign().setTotalOrbsCount(900);
    startRun();
    EXPECT_EQ(shown(), "lives ");
}

TEST_F(HudTest, ComingBackToTheForegroundOpensThePauseOnlyDuringPlay) {
    open(GameMode::Campaign);
    hud->onApplicationPause(false);  // before a run: attract scroll
    EXPECT_FALSE(screens->IsScreenOpen(pause));
    startRun();
    hud->onApplicationPause(true);  // leaving opens nothing
    EXPECT_FALSE(screens->IsScreenOpen(pause));
    controller->setIsGamePaused(true);  // already paused
    hud->onApplicationPause(false);
    EXPECT_FALSE(screens->IsScreenOpen(pause));
    controller->setIsGamePaused(false);
    hud->onApplicationPause(false);
    EXPECT_TRUE(screens->IsScreenOnTop(pause));
    screens->CloseScreen(pause, false);
    dies();  // in the hub
    hud->onApplicationPause(false);
    EXPECT_FALSE(screens->IsScreenOpen(pause));
    hud->PerformBack();  // ignored
    EXPECT_TRUE(screens->IsScreenOpen(hud));
}

TEST_F(HudTest, AtZeroLivesTheHubCountsDownToTheRefillOnceAndThenShowsFiveLives) {
    const engine::WallClock::TimePoint start = engine::WallClock::now();
    engine::WallClock::setFixed(start);
    open(GameMode::Arcade);
    gcore->setLives(1, true);
    router->arcade().setCurrentLives(1);
    startRun();
    dies();
    ASSERT_EQ(gcore->getLives(), 0);
    EXPECT_EQ(shown(), "lives ");
    EXPECT_FALSE(groupShown(lives().livesCanvasGroup.get()));
    EXPECT_TRUE(groupShown(lives().counterCanvasGroup.get()));
    EXPECT_EQ(livesText(), "<sprite=3> 0");
    EXPECT_TRUE(lives().counter.get()->IsRunning());
    const std::string first = countdownText();
    EXPECT_TRUE(first == "59:59" || first == "1:00:00") << first;

    // A second refresh while it runs does not start it again.
    engine::WallClock::setFixed(start + 10min);
    driver.step();
    EXPECT_EQ(countdownText(), "50:00");
    lives().UpdateUIPanels(true);
    driver.step();
    EXPECT_EQ(countdownText(), "50:00");

    // The hour is up: five lives.
    engine::WallClock::setFixed(start + 1h + 1s);
    driver.runFor(0.5);
    EXPECT_FALSE(lives().counter.get()->IsRunning());
    EXPECT_EQ(router->arcade().CurrentLives(), 5);
    EXPECT_TRUE(groupShown(lives().livesCanvasGroup.get()));
    EXPECT_FALSE(groupShown(lives().counterCanvasGroup.get()));
    EXPECT_EQ(livesText(), "<sprite=3> 5");
}

TEST_F(HudTest, AShowAskedForDuringAHideShowsTheGroupAgain) {
    open(GameMode::Campaign);
    router->campaign().setTotalOrbsCount(30);
    startRun();
    engine::CanvasGroup& orbs = *hud->totalScoreTextCanvasGroup.get();
    EXPECT_EQ(shown(), "orbs multiplier ");
    hud->UpdateOrbsCountLabel(0, false);
    driver.step(3);
    EXPECT_LT(orbs.alpha(), 1.0f);  // fading out
    hud->UpdateOrbsCountLabel(30, true);
    driver.runFor(1.0);
    EXPECT_TRUE(orbs.gameObject().activeSelf());  // the hide's end did not come
    EXPECT_FLOAT_EQ(orbs.alpha(), 1.0f);
}

TEST_F(HudTest, TheGoalMessageRunsNineSecondsOfRealTimeAndASecondOneReplacesTheFirst) {
    open(GameMode::Campaign);
    engine::CanvasGroup& panel = *messages->goalProgressPanelCanvasGroup.get();
    messages->ShowGameplayProgressMessage(false);
    EXPECT_TRUE(panel.gameObject().activeSelf());
    EXPECT_FALSE(messages->goalProgressPanel.get()->zoneNumberText.get()->text().empty());
    pauseGame(true);  // paused: it runs on
    driver.runFor(1.1);
    EXPECT_FLOAT_EQ(panel.alpha(), 1.0f);
    driver.runFor(4.0);
    // The second replaces the first: it fades in again and runs its own nine seconds.
    messages->ShowGameplayProgressMessage(true);
    EXPECT_FLOAT_EQ(panel.alpha(), 0.0f);
    driver.runFor(4.5);  // past the first one's end
    EXPECT_TRUE(panel.gameObject().activeSelf());
    EXPECT_FLOAT_EQ(panel.alpha(), 1.0f);
    driver.runFor(4.6);
    EXPECT_FALSE(panel.gameObject().activeSelf());
    EXPECT_FALSE(messages->isProgressMessageShowing());

    // Hidden early, 3 s into its stay: it fades out from 1 over 1 s.
    messages->HideGameplayProgressMessage();  // none running: nothing
    EXPECT_FALSE(panel.gameObject().activeSelf());
    messages->ShowGameplayProgressMessage(false);
    driver.runFor(4.0);
    messages->HideGameplayProgressMessage();
    driver.runFor(0.5);
    EXPECT_GT(panel.alpha(), 0.0f);
    EXPECT_LT(panel.alpha(), 1.0f);
    driver.runFor(0.6);
    EXPECT_FALSE(panel.gameObject().activeSelf());
}

TEST_F(HudTest, TheTutorialTextFadesOnGameTimeAndTheChallengeMessageOnRealTime) {
    open(GameMode::Campaign);
    engine::CanvasGroup& tutorial = *messages->tutorialMessageCanvasGroup.get();
    messages->HideTutorialMessage();  // none shown: nothing
    EXPECT_FALSE(tutorial.gameObject().activeSelf());
    messages->ShowTutorialMessage("Tap to dash");
    EXPECT_EQ(messages->tutorialMessageText.get()->text(), "Tap to dash");
    driver.runFor(0.5);
    pauseGame(true);
    driver.step();
    const float held = tutorial.alpha();
    EXPECT_GT(held, 0.2f);
    driver.runFor(2.0);
    EXPECT_FLOAT_EQ(tutorial.alpha(), held);  // paused: it stands still
    pauseGame(false);
    // A second text replaces the first and fades in again from 0.
    messages->ShowTutorialMessage("Dash through the gap");
    EXPECT_FLOAT_EQ(tutorial.alpha(), 0.0f);
    driver.runFor(1.1);
    EXPECT_FLOAT_EQ(tutorial.alpha(), 1.0f);
    messages->HideTutorialMessage();
    driver.runFor(1.1);
    EXPECT_FALSE(tutorial.gameObject().activeSelf());

    // The challenge message, paused, on real time: fully shown from 1 s to 2.5 s (fast) or 2 s to 4 s.
    engine::CanvasGroup& challenge = *messages->challengeMessageCanvasGroup.get();
    pauseGame(true);
    struct Case {
        bool fast;
        float length;
        double fullFrom;
        double fullTo;
    };
    for (const Case& c : {Case{true, 3.5f, 1.0, 2.5}, Case{false, 5.0f, 2.0, 4.0}}) {
        EXPECT_FLOAT_EQ(
            messages->ShowChallengeGameplayMessage("Challenge complete!", "You won 2 lives", c.fast),
            c.length);
        EXPECT_EQ(challengeTitle(), "Challenge complete!");
        driver.runFor(c.fullFrom - 0.1);
        EXPECT_LT(challenge.alpha(), 1.0f);
        driver.runFor(0.15);
        EXPECT_FLOAT_EQ(challenge.alpha(), 1.0f);
        driver.runFor(c.fullTo - c.fullFrom - 0.1);
        EXPECT_FLOAT_EQ(challenge.alpha(), 1.0f);
        driver.runFor(c.length - c.fullTo + 0.1);
        EXPECT_FALSE(challenge.gameObject().activeSelf());
    }
}

TEST_F(HudTest, TheGoalPanelShowsItsLinesOneAfterAnotherAndANewGoalStartsOver) {
    open(GameMode::Campaign);
    engine::GameObject& object = engine::GameObject::create("Goal");
    auto& description = object.addComponent<engine::Label>();
    auto& panel = object.addComponent<game::UIGoalProgressPanel>();
    panel.goalDescription.component = engine::WeakComponent<engine::Label>(description);
    panel.UpdateContent(false, false);
    const std::vector<std::string> lines = panel.shown().DescriptionTexts;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(description.text(), lines.front());
    if (lines.size() == 1) {
        EXPECT_FALSE(panel.isCycling());  // one line shows at once, nothing moves
        return;
    }
    pauseGame(true);  // real time
    driver.runFor(2.3);
    EXPECT_LT(description.color().a, 1.0f);
    driver.runFor(0.3);
    EXPECT_EQ(description.text(), lines[1]);
    // Again within the cycle: from the first line.
    panel.UpdateContent(false, false);
    EXPECT_EQ(description.text(), lines.front());
    EXPECT_FLOAT_EQ(description.color().a, 1.0f);
    driver.runFor(2.0 * static_cast<double>(lines.size()) + 1.0);
    EXPECT_EQ(description.text(), lines.back());
    EXPECT_FLOAT_EQ(description.color().a, 1.0f);
    EXPECT_FALSE(panel.isCycling());
}

}  // namespace
