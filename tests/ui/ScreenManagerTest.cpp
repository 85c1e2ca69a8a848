// The screen framework: the stack, the pending queue behind popups, toggles, closing inside the stack,
// interactivity only on top, tweened transitions on unscaled time, the back action, selection for
// keyboard and controller users, and the tween buttons.

#include "engine/UiFixture.h"

#include "core/ScreenAspectChangeDetector.h"
#include "engine/Time.h"
#include "support/LogCapture.h"
#include "ui/NavigationController.h"
#include "ui/TweenButton.h"
#include "ui/UIScreenBase.h"
#include "ui/UIScreenManager.h"

#include <memory>

namespace {

using engine::GameObject;
using game::UIScreenBase;
using testing_support::LogCapture;
using testing_support::UiFixture;

std::vector<std::string> steps;  // what the screens did, in order

// A screen that notes its steps and backs out by closing itself.
class NotingScreen : public game::UIScreenTweened {
public:
    void OnGainedFocus() override {
        UIScreenTweened::OnGainedFocus();
        steps.push_back(gameObject().name() + " focus");
    }
    void OnLostFocus() override {
        UIScreenTweened::OnLostFocus();
        steps.push_back(gameObject().name() + " blur");
    }
    void OnEnterAnimationCompleted() override {
        steps.push_back(gameObject().name() + " entered");
        UIScreenTweened::OnEnterAnimationCompleted();
    }
    void OnExitAnimationCompleted() override {
        steps.push_back(gameObject().name() + " left");
        UIScreenTweened::OnExitAnimationCompleted();
    }
    void PerformBack() override {
        ++backs;
        game::UIScreenManagerBase::Instance()->CloseScreen(this, false);
    }
    int backs = 0;
};

class TestManager : public game::UIScreenManagerBase {
public:
    bool backEnabled = true;

protected:
    [[nodiscard]] bool backActionEnabled() const override { return backEnabled; }
};

class ScreenManagerTest : public UiFixture {
protected:
    ScreenManagerTest() {
        steps.clear();
        info = std::make_shared<game::ScreenTweenAnimationInfo>();
        info->showDurationPerItem = 0.4f;
        info->showDelayBetweenItems = 0.1f;
        info->hideDurationPerItem = 0.2f;
        info->hideDelayBetweenItems = 0.0f;
        info->movementDistance = 30.0f;
        info->hiddenAlpha = 0.0f;
        root = &canvas("Canvas");
        manager = &GameObject::create("Screens").addComponent<TestManager>();
        GameObject::create("Navigation").addComponent<game::NavigationController>();
    }
    ~ScreenManagerTest() override { engine::Time::setTimeScale(1.0f); }

    // A screen with items groups that fade and slide in.
    NotingScreen& screen(const std::string& name, bool popup = false, int items = 0) {
        GameObject& object = GameObject::create(name);
        object.transform().setParent(&root->transform(), false);
        object.addComponent<engine::RectTransform>().stretch();
        object.setActive(false);
        NotingScreen& s = object.addComponent<NotingScreen>();
        s.isPopupScreen = popup;
        s.tweenAnimationInfo = info;
        for (int i = 0; i < items; ++i) {
            GameObject& item = panel(object.transform(), name + " item", {0, 0}, {50, 20});
            s.addTweenedGroup(item.addComponent<engine::CanvasGroup>());
        }
        object.setActive(true);  // its creation step
        object.setActive(false);
        return s;
    }

    std::shared_ptr<game::ScreenTweenAnimationInfo> info;
    engine::Canvas* root = nullptr;
    TestManager* manager = nullptr;
};

TEST_F(ScreenManagerTest, TheStackKeepsTheLastOpenedOnTopAndOnlyTheTopInteractable) {
    NotingScreen& a = screen("A");
    NotingScreen& b = screen("B");
    EXPECT_EQ(manager->GetScreenOnTop(), nullptr);
    EXPECT_FALSE(manager->IsScreenOnTop(&a));
    manager->OpenScreen(&a, {}, false);
    EXPECT_TRUE(a.gameObject().activeSelf());
    EXPECT_TRUE(a.isInteractable());
    manager->OpenScreen(&b, std::string("data"), false);
    EXPECT_EQ(std::any_cast<std::string>(b.data()), "data");
    EXPECT_TRUE(manager->IsScreenOnTop(&b));
    EXPECT_TRUE(manager->IsScreenOpen(&a));
    EXPECT_FALSE(a.isInteractable());
    EXPECT_FALSE(a.isInFocus());
    // The unanimated entry completes inside the call, before the screen gains focus.
    EXPECT_EQ(steps, (std::vector<std::string>{"A entered", "A focus", "A blur", "B entered", "B focus"}));
    // Only the top screen is made interactable with a selection update; others keep the given flag.
    a.UpdateInteractableState(true, true);
    EXPECT_TRUE(a.isInteractable());
    a.UpdateInteractableState(false, false);

    steps.clear();
    manager->CloseScreen(&b, false);
    EXPECT_FALSE(b.gameObject().activeSelf());
    EXPECT_TRUE(manager->IsScreenOnTop(&a));
    EXPECT_TRUE(a.isInteractable());
    EXPECT_EQ(steps, (std::vector<std::string>{"B blur", "B left", "A focus"}));
}

TEST_F(ScreenManagerTest, OpeningAnOpenScreenAndClosingAClosedOneAreLoggedAndChangeNothing) {
    NotingScreen& a = screen("A");
    NotingScreen& b = screen("B");
    LogCapture log;
    manager->OpenScreen(&a, {}, false);
    manager->OpenScreen(&a, {}, false);
    manager->CloseScreen(&b, false);
    EXPECT_EQ(log.count(engine::LogLevel::Error, "Screen A is already open"), 1);
    EXPECT_EQ(log.count(engine::LogLevel::Error, "Screen B is not open"), 1);
    EXPECT_EQ(manager->openScreens(), std::vector<UIScreenBase*>{&a});
}

TEST_F(ScreenManagerTest, RequestsWaitBehindAPopupAndOpenOneAtEachAnimationEnd) {
    NotingScreen& hub = screen("Hub");
    NotingScreen& popup = screen("Popup", true);
    NotingScreen& next = screen("Next");
    NotingScreen& last = screen("Last");
    manager->OpenScreen(&hub, {}, false);
    manager->OpenScreen(&popup, {}, false);
    manager->OpenScreen(&next, 7, false);
    manager->OpenScreen(&hub, {}, false);  // queued too, though open: the popup test comes first
    manager->OpenScreen(&last, {}, false);
    EXPECT_EQ(manager->queuedCount(), 3u);
    EXPECT_TRUE(manager->IsScreenOnTop(&popup));

    LogCapture log;
    manager->CloseScreen(&popup, false);
    // Next opened at the popup's close end, its own enter end served the (dropped) hub request, and the
    // close end of nothing further; Last waits for the next animation end.
    EXPECT_TRUE(manager->IsScreenOnTop(&next));
    EXPECT_EQ(std::any_cast<int>(next.data()), 7);
    EXPECT_EQ(log.count(engine::LogLevel::Error, "Screen Hub is already open"), 1);
    EXPECT_EQ(manager->queuedCount(), 1u);
    manager->CloseScreen(&next, false);
    EXPECT_TRUE(manager->IsScreenOnTop(&last));
    EXPECT_EQ(manager->queuedCount(), 0u);
}

TEST_F(ScreenManagerTest, ADroppedQueuedRequestGivesTheTopItsFocusBack) {
    NotingScreen& hub = screen("Hub");
    NotingScreen& popup = screen("Popup", true);
    manager->OpenScreen(&hub, {}, false);
    manager->OpenScreen(&popup, {}, false);
    manager->OpenScreen(&hub, {}, false);  // waits, and is open by the time it is served
    LogCapture log;
    manager->CloseScreen(&popup, false);
    EXPECT_EQ(log.count(engine::LogLevel::Error, "Screen Hub is already open"), 1);
    EXPECT_TRUE(hub.isInteractable());  // not stuck without focus
    EXPECT_TRUE(hub.isInFocus());
}

TEST_F(ScreenManagerTest, ToggleClosesAnimatedAndOpensTheNewScreenWhenTheExitEnds) {
    NotingScreen& settings = screen("Settings", false, 2);
    NotingScreen& scores = screen("Scores");
    manager->OpenScreen(&settings, {}, false);
    manager->ToggleScreen(&settings, &scores, 3, false);
    EXPECT_FALSE(manager->IsScreenOpen(&settings));
    EXPECT_FALSE(manager->IsScreenOpen(&scores));  // waits for the exit animation
    EXPECT_TRUE(settings.gameObject().activeSelf());
    driver.runFor(0.25);
    EXPECT_TRUE(manager->IsScreenOnTop(&scores));
    EXPECT_FALSE(settings.gameObject().activeSelf());
    EXPECT_EQ(std::any_cast<int>(scores.data()), 3);

    // A toggle from a screen that is not open logs, and its screen opens at the next animation end.
    NotingScreen& other = screen("Other");
    LogCapture log;
    manager->ToggleScreen(&settings, &other, {}, false);
    EXPECT_EQ(log.count(engine::LogLevel::Error, "Screen Settings is not open"), 1);
    manager->CloseScreen(&scores, false);
    EXPECT_TRUE(manager->IsScreenOnTop(&other));
}

TEST_F(ScreenManagerTest, AScreenInsideTheStackClosesWithoutTouchingTheTop) {
    NotingScreen& a = screen("A");
    NotingScreen& b = screen("B");
    NotingScreen& c = screen("C");
    manager->OpenScreen(&a, {}, false);
    manager->OpenScreen(&b, {}, false);
    manager->OpenScreen(&c, {}, false);
    manager->CloseScreen(&b, false);
    EXPECT_EQ(manager->openScreens(), (std::vector<UIScreenBase*>{&a, &c}));
    EXPECT_TRUE(c.isInteractable());
    manager->CloseScreen(&c, false);
    EXPECT_TRUE(manager->IsScreenOnTop(&a));
    EXPECT_TRUE(a.isInteractable());
}

TEST_F(ScreenManagerTest, TransitionsRunOnUnscaledTimeWhileTheGameIsPaused) {
    NotingScreen& pause = screen("Pause", false, 3);
    engine::Time::setTimeScale(0.0f);
    manager->OpenScreen(&pause, {}, true);
    std::vector<engine::CanvasGroup*> groups;
    for (engine::Transform* child : pause.transform().children()) {
        groups.push_back(child->gameObject().getComponent<engine::CanvasGroup>());
    }
    // Every item waits hidden above its place, even before its turn.
    for (engine::CanvasGroup* g : groups) {
        EXPECT_EQ(g->alpha(), 0.0f);
        EXPECT_EQ(g->gameObject().getComponent<engine::RectTransform>()->anchoredPosition(),
                  glm::vec2(0, 30));
    }
    EXPECT_FALSE(pause.isInteractable());
    // Items at 0, 0.1 and 0.2 s for 0.4 s each: done at 0.6 s.
    driver.runFor(0.3);
    EXPECT_GT(groups[0]->alpha(), 0.5f);
    EXPECT_LT(groups[2]->alpha(), groups[1]->alpha());
    EXPECT_FALSE(pause.isInteractable());
    driver.runFor(0.35);
    EXPECT_TRUE(pause.isInteractable());
    for (engine::CanvasGroup* g : groups) {
        EXPECT_FLOAT_EQ(g->alpha(), 1.0f);
        EXPECT_NEAR(g->gameObject().getComponent<engine::RectTransform>()->anchoredPosition().y, 0.0f, 1e-4f);
    }

    // Closed during a new entry: the entry stops, and the screen never turns interactable on its way out.
    manager->CloseScreen(&pause, true);
    driver.runFor(0.3);
    EXPECT_FALSE(pause.gameObject().activeSelf());
    EXPECT_NEAR(groups[0]->gameObject().getComponent<engine::RectTransform>()->anchoredPosition().y, -30.0f,
                1e-3f);
    manager->OpenScreen(&pause, {}, true);
    driver.runFor(0.1);
    manager->CloseScreen(&pause, true);
    driver.runFor(0.7);
    EXPECT_FALSE(pause.isInteractable());
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "Pause entered"), 1);
}

TEST_F(ScreenManagerTest, TheBackActionGoesToTheInteractableTopOnly) {
    NotingScreen& a = screen("A", false, 1);
    manager->OpenScreen(&a, {}, true);
    key("Escape");  // during the enter animation: dropped
    EXPECT_EQ(a.backs, 0);
    driver.runFor(0.5);
    manager->backEnabled = false;
    key("Escape");
    EXPECT_EQ(a.backs, 0);
    manager->backEnabled = true;
    key("Escape");
    EXPECT_EQ(a.backs, 1);
    EXPECT_FALSE(manager->IsScreenOpen(&a));
}

TEST_F(ScreenManagerTest, ControllerUsersGetTheDefaultSelectionAndMoveItAcrossTheScreensButtons) {
    NotingScreen& menu = screen("Menu");
    std::vector<game::TweenButton*> buttons;
    menu.gameObject().setActive(true);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            buttons.push_back(&button<game::TweenButton>(
                menu.transform(), "B" + std::to_string(row) + std::to_string(column),
                {100.0f + 150.0f * static_cast<float>(column), 180.0f - 100.0f * static_cast<float>(row)}));
        }
    }
    menu.gameObject().setActive(false);
    menu.defaultSelectablePair.SetPortraitObject(&buttons[0]->gameObject());
    menu.defaultSelectablePair.SetLandscapeObject(&buttons[0]->gameObject());
    NotingScreen& below = screen("Below");
    manager->OpenScreen(&below, {}, false);

    // Mouse users see no selection: the default waits in the screen's memory.
    click(5, 5);
    manager->OpenScreen(&menu, {}, false);
    EXPECT_EQ(events->selectedObject(), nullptr);
    EXPECT_EQ(menu.previousSelectable(), &buttons[0]->gameObject());
    // A controller press selects it; the selection moves with the pad and is remembered.
    pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    driver.step();
    EXPECT_EQ(events->selectedObject(), &buttons[0]->gameObject());
    pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(events->selectedObject(), &buttons[3]->gameObject());
    driver.step();
    EXPECT_EQ(menu.previousSelectable(), &buttons[3]->gameObject());
    // The buttons of the screen below are not reachable while it is covered.
    EXPECT_FALSE(below.isInteractable());
    // The selected button shows itself highlighted: 1.1 times its scale at once here (no fade).
    EXPECT_FLOAT_EQ(buttons[3]->transform().localScale().x, 1.1f);
    int pressed = 0;
    buttons[3]->addListener([&pressed] { ++pressed; });
    pad(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(pressed, 1);
    // Back to the mouse: the selection is cleared.
    click(5, 5);
    EXPECT_EQ(events->selectedObject(), nullptr);
}

TEST_F(ScreenManagerTest, TweenButtonsScaleOnUnscaledTimeAndClickReleasesTheSelection) {
    NotingScreen& menu = screen("Menu");
    manager->OpenScreen(&menu, {}, false);
    game::TweenButton& b = button<game::TweenButton>(menu.transform(), "Play", {100, 100}, {100, 50});
    b.colours.fadeDuration = 0.2f;
    driver.step();
    engine::Time::setTimeScale(0.0f);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 150;
    move.motion.y = 175;
    move.motion.xrel = 1;
    send(move);
    driver.runFor(0.1);
    const float midway = b.transform().localScale().x;
    EXPECT_GT(midway, 1.0f);
    EXPECT_LT(midway, 1.1f);
    EXPECT_EQ(manager->HoveredObject(), &b.gameObject());
    b.onPointerEnter();  // the same target again does not restart the tween
    driver.runFor(0.15);
    EXPECT_FLOAT_EQ(b.transform().localScale().x, 1.1f);
    int clicks = 0;
    b.addListener([&clicks] { ++clicks; });
    click(150, 175);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events->selectedObject(), nullptr);  // a clicked button does not stay selected
}

TEST_F(ScreenManagerTest, AResizedWindowShowsTheOpenScreensOtherLayoutAndMovesTheSelection) {
    GameObject::create("Aspect").addComponent<core::ScreenAspectChangeDetector>();
    NotingScreen& menu = screen("Menu");
    menu.gameObject().setActive(true);
    GameObject& tall = panel(menu.transform(), "Tall", {0, 0}, {100, 200});
    GameObject& wide = panel(menu.transform(), "Wide", {0, 0}, {200, 100});
    auto& tallPlay = button<game::TweenButton>(tall.transform(), "Play", {10, 10});
    auto& widePlay = button<game::TweenButton>(wide.transform(), "Play", {10, 10});
    menu.gameObject().setActive(false);
    game::UIOrientationPair layouts;
    layouts.SetPortraitObject(&tall);
    layouts.SetLandscapeObject(&wide);
    menu.toggledByOrientationPairs = {layouts};
    game::UIOrientationPair play;
    play.SetPortraitObject(&tallPlay.gameObject());
    play.SetLandscapeObject(&widePlay.gameObject());
    menu.selectablePairs = {play};
    menu.defaultSelectablePair = play;

    // 400 x 300: the wide layout, its button selected for the controller user.
    pad(SDL_CONTROLLER_BUTTON_DPAD_UP);
    manager->OpenScreen(&menu, {}, false);
    EXPECT_TRUE(wide.activeSelf());
    EXPECT_FALSE(tall.activeSelf());
    EXPECT_EQ(events->selectedObject(), &widePlay.gameObject());

    // The window made taller than wide: the other layout, and its twin takes the selection.
    target = &driver.enableDrawing(300, 400);
    engine::Screen::setSize(300, 400);
    driver.step();
    EXPECT_TRUE(tall.activeSelf());
    EXPECT_FALSE(wide.activeSelf());
    EXPECT_EQ(events->selectedObject(), &tallPlay.gameObject());
    driver.step();
    EXPECT_EQ(menu.previousSelectable(), &tallPlay.gameObject());

    // A closed screen no longer follows the window.
    manager->CloseScreen(&menu, false);
    target = &driver.enableDrawing(400, 300);
    engine::Screen::setSize(400, 300);
    driver.step();
    EXPECT_TRUE(tall.activeSelf());
}

}  // namespace

namespace {

// The items of a screen: their alpha and their slide offset.
std::vector<std::pair<float, float>> itemLooks(const UIScreenBase& screen) {
    std::vector<std::pair<float, float>> looks;
    for (engine::Transform* child : screen.transform().children()) {
        looks.emplace_back(child->gameObject().getComponent<engine::CanvasGroup>()->alpha(),
                           child->gameObject().getComponent<engine::RectTransform>()->anchoredPosition().y);
    }
    return looks;
}

TEST_F(ScreenManagerTest, AScreenReopenedDuringItsExitStaysOpenWhateverTheWayItOpens) {
    for (const bool animatedOpen : {true, false}) {
        SCOPED_TRACE(animatedOpen ? "animated open" : "unanimated open");
        steps.clear();
        NotingScreen& hub = screen("Hub", false, 1);
        NotingScreen& popup = screen("Popup", true, 2);
        manager->OpenScreen(&hub, {}, false);
        manager->OpenScreen(&popup, {}, false);
        manager->CloseScreen(&popup, true);
        driver.runFor(0.1);  // halfway through its 0.2 s exit
        manager->OpenScreen(&popup, {}, animatedOpen);
        driver.runFor(1.0);
        // The old exit is gone: it neither hides the reopened popup nor ends a close a second time.
        EXPECT_TRUE(popup.gameObject().activeSelf());
        EXPECT_TRUE(manager->IsScreenOnTop(&popup));
        EXPECT_TRUE(popup.isInteractable());
        EXPECT_FALSE(hub.isInteractable());
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "Popup left"), 0);
        EXPECT_EQ(itemLooks(popup), (std::vector<std::pair<float, float>>{{1.0f, 0.0f}, {1.0f, 0.0f}}));
        // It still closes as usual, and the hub takes over.
        manager->CloseScreen(&popup, true);
        driver.runFor(0.5);
        EXPECT_FALSE(popup.gameObject().activeSelf());
        EXPECT_TRUE(hub.isInteractable());
        manager->CloseScreen(&hub, false);
    }
}

TEST_F(ScreenManagerTest, AnUnanimatedOpenAfterAnAnimatedCloseShowsTheItemsInPlace) {
    NotingScreen& settings = screen("Settings", false, 2);
    manager->OpenScreen(&settings, {}, true);
    driver.runFor(1.0);
    manager->CloseScreen(&settings, true);
    driver.runFor(1.0);
    EXPECT_EQ(itemLooks(settings), (std::vector<std::pair<float, float>>{{0.0f, -30.0f}, {0.0f, -30.0f}}));
    manager->OpenScreen(&settings, {}, false);
    EXPECT_EQ(itemLooks(settings), (std::vector<std::pair<float, float>>{{1.0f, 0.0f}, {1.0f, 0.0f}}));
}

// A scene change destroys the screens while they fade in or out; nothing of theirs may run after.
TEST_F(ScreenManagerTest, AScreenDestroyedDuringItsTransitionIsNotCalledBack) {
    engine.registerScene("Elsewhere", [] {});
    NotingScreen& entering = screen("Entering", false, 2);
    NotingScreen& leaving = screen("Leaving", true, 2);
    manager->OpenScreen(&entering, {}, true);
    driver.runFor(0.1);
    manager->OpenScreen(&leaving, {}, false);
    manager->CloseScreen(&leaving, true);
    driver.runFor(0.05);
    steps.clear();
    engine.loadScene("Elsewhere");
    driver.runFor(1.0);
    EXPECT_EQ(steps, std::vector<std::string>{});
}

}  // namespace
