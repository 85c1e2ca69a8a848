// The input-device service and the run's dash gate: which device kind each frame's input stands for,
// the cursor and the change events, the controller buzz, and when a press or a touch is a dash.

#include "RunFixture.h"

#include "engine/ActionMap.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasImage.h"
#include "engine/EventSystem.h"
#include "engine/RectTransform.h"
#include "run/InputController.h"
#include "run/PlayerInput.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using game::InputType;

// Builds SDL events by hand, hands them to the engine's input and steps one frame, so a test can
// put several devices into a single frame and read the outcome afterwards. The device tests look
// at the resulting kind, the cursor, the change events and the buzzes, which a derived controller
// records in place of real hardware. The dash tests play a run with one HUD button, and a probe
// component stores the gate's answer during each update for the test to read after the step.
// Several switches and events are static, so tests put them back or unsubscribe before they end.
SDL_Event keyDown(const char* name) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_GetScancodeFromName(name);
    return e;
}
SDL_Event keyUp(const char* name) {
    SDL_Event e = keyDown(name);
    e.type = SDL_KEYUP;
    return e;
}
// The relative motion is set apart from the position and is not worked out from it: the pointer
// may jump across the view while dx stays 1.
SDL_Event mouseMove(int x, int y, int dx = 1) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    return e;
}
// The position matters only where a click should land on something; the tests that look just at
// the device kind leave it at 0, 0.
SDL_Event mouseButton(bool down, int x = 0, int y = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event padButton(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    // Press and release carry the same controller id, so they belong to one device.
    e.cbutton.which = 3;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    return e;
}
// A finger at a fraction of the view.
SDL_Event finger(bool down, std::int64_t id, float x, float y) {
    SDL_Event e{};
    e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
    e.tfinger.fingerId = id;
    // SDL gives finger positions from 0 to 1, so a pixel position is divided by the view size
    // first.
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// An input controller whose controller can buzz: it keeps what it was asked to do.
class BuzzingInput : public game::InputController {
public:
    // Answers canVibrate; a test clears it midway to act as a controller that cannot buzz.
    bool deviceVibrates = true;
    std::vector<std::pair<float, float>> buzzes;  // (left motor, right motor)

protected:
    [[nodiscard]] bool canVibrate() const override { return deviceVibrates; }
    // The third argument is dropped, so the tests say nothing about its value.
    void vibrate(float left, float right, float) override { buzzes.emplace_back(left, right); }
};

// Records every change of device kind.
struct ChangeLog {
    void onChange(InputType previous, InputType current) { changes.emplace_back(previous, current); }
    std::vector<std::pair<InputType, InputType>> changes;
};

// Gives each test its own engine, one recording controller and a log of kind changes. The log is
// subscribed before the first step, so it misses no change made in a frame, and a test's first
// recorded change starts from Touch.
class DeviceKindTest : public ::testing::Test {
protected:
    DeviceKindTest() {
        // Registers the types once per program, so calling it for every test does no harm.
        testing_support::useGameTypes();
        engine::Screen::setSize(600, 800);
        engine.input().setViewSize({600.0f, 800.0f});
        engine.input().setActionMap(engine::ActionMap::load(QUORVEL_CONTENT_DIR "/input/ActionMap.json"));
        input = &engine::GameObject::create("Input").addComponent<BuzzingInput>();
        game::InputController::OnInputTypeChanged.add(&log, &ChangeLog::onChange);
        driver.step();
    }
    ~DeviceKindTest() override {
        // The event is static and would otherwise keep a pointer to the log of a fixture that no
        // longer exists.
        game::InputController::OnInputTypeChanged.remove(&log, &ChangeLog::onChange);
        engine::GameObject::destroy(input->gameObject());
        // Gives the engine a frame to carry out the destruction while it is still alive.
        driver.step();
    }
    // An empty list still steps one frame, which is how a test lets time pass without input.
    void frame(const std::vector<SDL_Event>& events) {
        for (const SDL_Event& e : events) {
            engine.input().handle(e);
        }
        driver.step();
    }

    // The driver is built from the engine, and members are made in the order they are declared, so
    // this one has to stay above it.
    engine::Engine engine;
    engine::HeadlessDriver driver{engine, 1.0 / 60.0};
    BuzzingInput* input = nullptr;
    ChangeLog log;
};

TEST_F(DeviceKindTest, EachFrameTakesTheKindOfTheDeviceUsedWithTouchFirstThenTheMouse) {
    ASSERT_EQ(game::InputController::Instance(), input);
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        InputType expected;
    };
    // The cases run in sequence on one controller, and each starts from the kind and the held
    // inputs the one before left, so they cannot be reordered freely. Finger 7 goes down in one
    // case, rests through the next and is lifted in the third, and all three count as Touch.
    const std::vector<Case> cases = {
        {"a key", {keyDown("Space"), keyUp("Space")}, InputType::Keyboard},
        {"nothing keeps the kind", {}, InputType::Keyboard},
        {"a controller button", {padButton(true), padButton(false)}, InputType::Controller},
        {"a key release alone is no press", {keyUp("Space")}, InputType::Controller},
        {"the mouse moving", {mouseMove(10, 10)}, InputType::Mouse},
        {"a pad button while the mouse moves", {padButton(true), mouseMove(12, 10)}, InputType::Mouse},
        {"a finger beats the mouse and the pad",
         {finger(true, 7, 0.5f, 0.5f), mouseMove(20, 10), padButton(true)},
         InputType::Touch},
        {"the finger still on the screen", {padButton(false), padButton(true)}, InputType::Touch},
        {"the finger lifted this frame", {finger(false, 7, 0.5f, 0.5f)}, InputType::Touch},
        {"then a key", {keyDown("Return")}, InputType::Keyboard},
        {"a mouse click without motion", {mouseButton(true), mouseButton(false)}, InputType::Mouse},
    };
    for (const Case& c : cases) {
        frame(c.events);
        EXPECT_EQ(input->inputType(), c.expected) << c.what;
        EXPECT_EQ(engine.input().cursorVisible(), c.expected == InputType::Mouse) << c.what;
    }
    // Eleven cases give six changes, because a frame that keeps the kind reports nothing: the
    // three Touch frames in a row appear as one entry.
    const std::vector<std::pair<InputType, InputType>> expectedChanges = {
        {InputType::Touch, InputType::Keyboard},   {InputType::Keyboard, InputType::Controller},
        {InputType::Controller, InputType::Mouse}, {InputType::Mouse, InputType::Touch},
        {InputType::Touch, InputType::Keyboard},   {InputType::Keyboard, InputType::Mouse},
    };
    EXPECT_EQ(log.changes, expectedChanges);
}

TEST_F(DeviceKindTest, OnlyAControllerThatCanBuzzBuzzesOnTheSideOfTheScrape) {
    for (const auto& [events, kind] : std::vector<std::pair<std::vector<SDL_Event>, InputType>>{
             {{finger(true, 1, 0.5f, 0.5f), finger(false, 1, 0.5f, 0.5f)}, InputType::Touch},
             {{mouseMove(5, 5)}, InputType::Mouse},
             {{keyDown("Space")}, InputType::Keyboard}}) {
        frame(events);
        ASSERT_EQ(input->inputType(), kind);
        // The controller claims it can vibrate all through this loop, so the refusal comes from
        // the device kind alone.
        EXPECT_FALSE(input->TryVibrateController(game::ScreenSide::Left));
    }
    EXPECT_TRUE(input->buzzes.empty());

    frame({padButton(true)});
    ASSERT_EQ(input->inputType(), InputType::Controller);
    EXPECT_TRUE(input->TryVibrateController(game::ScreenSide::Left));
    EXPECT_TRUE(input->TryVibrateController(game::ScreenSide::Right));
    // A scrape on the left drives the left motor at 0.1 and leaves the right at 0, and a scrape on
    // the right mirrors it.
    const std::vector<std::pair<float, float>> expected = {{0.1f, 0.0f}, {0.0f, 0.1f}};
    EXPECT_EQ(input->buzzes, expected);

    // The kind is still Controller, so this isolates the other condition; vibrate must not be
    // called, and the count stays at 2.
    input->deviceVibrates = false;
    EXPECT_FALSE(input->TryVibrateController(game::ScreenSide::Left));
    EXPECT_EQ(input->buzzes.size(), 2u);
}

TEST_F(DeviceKindTest, ALaterControllerLeavesTheFirstInCharge) {
    auto& second = engine::GameObject::create("Input 2").addComponent<game::InputController>();
    frame({keyDown("Space")});
    EXPECT_EQ(game::InputController::Instance(), input);
    EXPECT_EQ(second.inputType(), InputType::Touch);  // idle: it never looks at the devices
    // One key press gives one change; a second controller reading the devices as well would have
    // reported another.
    EXPECT_EQ(log.changes.size(), 1u);
}

// What the dash gate answered in each frame's update, before the ship looks.
class DashProbe : public engine::Component {
public:
    void update() override { answers.push_back(game::PlayerInput::DashInput()); }
    // Before the first frame there is no answer, and back() on an empty vector is undefined, so
    // that case counts as no dash.
    [[nodiscard]] bool last() const { return !answers.empty() && answers.back(); }
    std::vector<bool> answers;
};

// A run with the device service, the dash gate and a HUD canvas holding one button at the bottom left
// (screen pixels x 0..120, y 680..800).
class DashGateTest : public testing_support::RunFixture {
protected:
    DashGateTest() {
        engine::Screen::setSize(600, 800);
        // The input view matches the screen size, and the tests work out their pixel positions and
        // finger fractions from this 600 by 800.
        engine.input().setViewSize({600.0f, 800.0f});
        engine.input().setActionMap(engine::ActionMap::load(QUORVEL_CONTENT_DIR "/input/ActionMap.json"));
        devices = &engine::GameObject::create("Input").addComponent<game::InputController>();
        gate = &engine::GameObject::create("DashInput").addComponent<game::PlayerInput>();
        engine::GameObject::create("EventSystem").addComponent<engine::EventSystem>();
        engine::GameObject& canvas = engine::GameObject::create("HUD");
        canvas.addComponent<engine::RectTransform>();
        canvas.addComponent<engine::Canvas>();
        engine::GameObject& pause = engine::GameObject::create("Pause");
        pause.transform().setParent(&canvas.transform(), false);
        auto& rect = pause.addComponent<engine::RectTransform>();
        // With both anchors and the pivot in the bottom left corner, the size delta is the
        // button's own size. Mouse positions count from the top, so its 120 pixels of height run
        // from 800 - 120 = 680 to 800.
        rect.setAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        rect.setPivot({0.0f, 0.0f});
        rect.setSizeDelta({120.0f, 120.0f});
        pause.addComponent<engine::CanvasImage>();
        pauseButton = &pause.addComponent<engine::Button>();
        // Counting clicks shows that a press withheld from the ship still reached the button.
        pauseButton->addListener([this] { ++pauseClicks; });
        probe = &engine::GameObject::create("Probe").addComponent<DashProbe>();
    }
    void frame(const std::vector<SDL_Event>& events) {
        for (const SDL_Event& e : events) {
            engine.input().handle(e);
        }
        driver.step();
    }
    // One frame with a Space press (and its release after the frame).
    bool spaceFrame() {
        frame({keyDown("Space")});
        // Read before the release frame, which adds an answer of its own that last() would return
        // instead.
        const bool dashed = probe->last();
        frame({keyUp("Space")});
        return dashed;
    }

    game::InputController* devices = nullptr;
    game::PlayerInput* gate = nullptr;
    engine::Button* pauseButton = nullptr;
    DashProbe* probe = nullptr;
    int pauseClicks = 0;
};

TEST_F(DashGateTest, NothingDashesBeforeTheOpeningDashHasEndedNorWhilePausedUnlessForced) {
    openGameplay();
    ASSERT_NE(controller->gameState(), game::GameState::Gameplay);
    EXPECT_FALSE(spaceFrame()) << "attract scroll";
    // A tap asks for a dash without any device, and it must be held back before the run just like
    // a key.
    game::PlayerInput::tap();
    driver.step();
    EXPECT_FALSE(probe->last()) << "a tap before the run";

    // The HUD is opened directly instead of through startRun, so that Space can be pressed all
    // through the start sequence.
    screens->OpenScreen(hud, true, true);
    bool pressedBeforeGameplay = false;
    for (int i = 0; i < 120 && controller->gameState() != game::GameState::Gameplay; ++i) {
        // The call stands left of the ||, so the key is still pressed in every round after an
        // early true. A round takes two frames, so the loop gives up after 240.
        pressedBeforeGameplay = spaceFrame() || pressedBeforeGameplay;
    }
    ASSERT_EQ(controller->gameState(), game::GameState::Gameplay);
    EXPECT_FALSE(pressedBeforeGameplay) << "during the start sequence's opening dash";
    EXPECT_TRUE(spaceFrame()) << "in play";

    controller->setIsGamePaused(true);
    EXPECT_FALSE(spaceFrame()) << "paused";
    game::PlayerInput::IsDashInputForcedEnabled = true;
    driver.step();
    // No key goes down in this frame: the forced flag alone makes the gate answer yes, even while
    // paused.
    EXPECT_TRUE(probe->last()) << "forced while paused";
    game::PlayerInput::IsDashInputForcedEnabled = false;
    controller->setIsGamePaused(false);

    game::PlayerInput::IsDashInputEnabled = false;
    EXPECT_FALSE(spaceFrame()) << "dash input off";
    // Entering Initialization restores the static switch, which also leaves it on for the tests
    // that follow.
    controller->UpdateGameState(game::GameState::Initialization);
    EXPECT_TRUE(game::PlayerInput::IsDashInputEnabled) << "a new run turns it back on";
}

TEST_F(DashGateTest, AClickOnAHudButtonIsTheButtonsWhileAKeyDashesWhereverTheMouseRests) {
    openGameplay();
    startRun();
    const int overButton = 740;  // pixels from the top: inside the button's 680..800
    // Motion and press share a frame, so the press has to be judged at the pointer's new place.
    frame({mouseMove(60, overButton), mouseButton(true, 60, overButton)});
    EXPECT_EQ(devices->inputType(), InputType::Mouse);
    EXPECT_FALSE(probe->last()) << "a click on the pause button";
    frame({mouseButton(false, 60, overButton)});
    EXPECT_EQ(pauseClicks, 1);

    frame({mouseMove(300, 300), mouseButton(true, 300, 300)});
    EXPECT_TRUE(probe->last()) << "a click on the shaft";
    frame({mouseButton(false, 300, 300)});

    // The motion gets a frame of its own and an empty one follows, so the keyboard is the only
    // device used when Space goes down.
    frame({mouseMove(60, overButton)});
    frame({});
    EXPECT_TRUE(spaceFrame()) << "Space with the mouse resting on the button";
    EXPECT_EQ(devices->inputType(), InputType::Keyboard);
}

TEST_F(DashGateTest, OnlyTheFirstFingerDownInAFrameIsJudged) {
    openGameplay();
    startRun();
    // The same point as in the mouse test, 60 by 740 pixels, becomes 0.1 and 0.925 as fractions.
    const float buttonX = 60.0f / 600.0f;
    const float buttonY = 740.0f / 800.0f;
    frame({finger(true, 1, 0.5f, 0.3f)});
    EXPECT_TRUE(probe->last()) << "a touch on the shaft";
    frame({finger(false, 1, 0.5f, 0.3f)});

    // Finger 2 is handled first and lands on the button, so the frame gives no dash, although
    // finger 3 is on the shaft.
    frame({finger(true, 2, buttonX, buttonY), finger(true, 3, 0.5f, 0.3f)});
    EXPECT_FALSE(probe->last()) << "the first of two fingers landed on the button";
    frame({});
    EXPECT_FALSE(probe->last()) << "fingers resting on the screen ask for nothing";
    frame({finger(false, 2, buttonX, buttonY), finger(false, 3, 0.5f, 0.3f)});

    // The same two places in the opposite order turn the answer around.
    frame({finger(true, 4, 0.5f, 0.3f), finger(true, 5, buttonX, buttonY)});
    EXPECT_TRUE(probe->last()) << "the first finger on the shaft";
}

TEST_F(DashGateTest, ASecondDashGateRemovesItself) {
    auto& second = engine::GameObject::create("DashInput 2").addComponent<game::PlayerInput>();
    engine::GameObject* object = &second.gameObject();
    // No frame has run since the second gate was added, so its object is still there to be asked
    // about the pending removal.
    EXPECT_TRUE(object->destroyRequested());
    EXPECT_EQ(game::PlayerInput::Instance(), gate);
}

TEST_F(DashGateTest, TheDesktopStartsOnTheKeyboardWithTheCursorHidden) {
    openGameplay();
    game::InputController* input = devices;
    input->InitializeInput();
    EXPECT_EQ(input->inputType(), InputType::Keyboard);
    EXPECT_FALSE(engine.input().cursorVisible());
    // These helpers judge the kind passed in, not the current one: the device is on Keyboard here,
    // yet Touch still counts as touch or mouse.
    EXPECT_TRUE(game::InputController::IsKeyboardOrController(InputType::Controller));
    EXPECT_FALSE(game::InputController::IsKeyboardOrController(InputType::Mouse));
    EXPECT_TRUE(game::InputController::IsTouchOrMouse(InputType::Touch));
    EXPECT_FALSE(game::InputController::IsTouchOrMouse(InputType::Keyboard));
}

}  // namespace
