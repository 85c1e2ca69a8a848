// The start-up and scene flow: the screen's shape and its events, the preloader's views, the move into
// the first scene behind the mask (the activation threshold, the ready confirmation, the logo), and the
// entry component's variant rule.

#include "core/CanvasScalerUpdater.h"
#include "core/GameLogo.h"
#include "core/Init.h"
#include "core/SceneTransitioner.h"
#include "core/ScreenAspectChangeDetector.h"
#include "core/ScreenUtils.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/CanvasImage.h"
#include "engine/CanvasScaler.h"
#include "engine/ContentLibrary.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Label.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Workers.h"
#include "support/TestFolder.h"
#include "ui/UIPreloaderScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

namespace {

using core::ScreenOrientation;
using core::ScreenUtils;

class StartupFlowTest : public ::testing::Test {
protected:
    ~StartupFlowTest() override { engine::Screen::reset(); }
    engine::Engine engine;
    engine::HeadlessDriver driver{engine, 1.0 / 60.0};
};

TEST_F(StartupFlowTest, ShapeFollowsThePixelSize) {
    struct Case {
        int w, h;
        ScreenOrientation orientation;
    };
    for (const Case& c :
         {Case{1080, 1920, ScreenOrientation::Portrait}, Case{1920, 1080, ScreenOrientation::Landscape},
          Case{1000, 1000, ScreenOrientation::Portrait}}) {
        engine::Screen::setSize(c.w, c.h);
        EXPECT_EQ(ScreenUtils::ScreenOrientation(), c.orientation) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(ScreenUtils::AspectRatio(), static_cast<float>(c.w) / static_cast<float>(c.h));
        EXPECT_FLOAT_EQ(ScreenUtils::AspectRatioReversed(),
                        static_cast<float>(c.h) / static_cast<float>(c.w));
    }
}

TEST_F(StartupFlowTest, AResizeRaisesTheAspectThenTheOrientationLikeARotation) {
    engine::Screen::setSize(1000, 1600);
    auto& detector = engine::GameObject::create("Detector").addComponent<core::ScreenAspectChangeDetector>();
    std::vector<std::string> heard;
    int owner = 0;
    core::ScreenAspectChangeDetector::OnAspectChanged.add(&owner, [&](float) { heard.push_back("aspect"); });
    core::ScreenAspectChangeDetector::OnOrientationChanged.add(&owner, [&](ScreenOrientation o) {
        heard.push_back(o == ScreenOrientation::Landscape ? "landscape" : "portrait");
    });
    driver.step();
    EXPECT_TRUE(heard.empty());  // the starting shape raises nothing

    engine::Screen::setSize(1000, 1700);
    driver.step();
    EXPECT_EQ(heard, (std::vector<std::string>{"aspect"}));

    heard.clear();
    engine::Screen::setSize(1700, 1000);
    driver.step();
    EXPECT_EQ(heard, (std::vector<std::string>{"aspect", "landscape"}));

    // A second detector destroys itself; events keep coming from the first, once per change.
    engine::GameObject::create("Detector2").addComponent<core::ScreenAspectChangeDetector>();
    driver.step();
    EXPECT_EQ(core::ScreenAspectChangeDetector::Instance(), &detector);
    heard.clear();
    engine::Screen::setSize(1000, 1700);
    driver.step();
    EXPECT_EQ(heard, (std::vector<std::string>{"aspect", "portrait"}));

    core::ScreenAspectChangeDetector::OnAspectChanged.remove(&owner);
    core::ScreenAspectChangeDetector::OnOrientationChanged.remove(&owner);
    engine::GameObject::destroy(detector.gameObject());
    driver.step();
}

TEST_F(StartupFlowTest, TheCanvasTakesTheReferenceOfTheOrientation) {
    engine::Screen::setSize(1920, 1080);
    engine::GameObject& canvas = engine::GameObject::create("Canvas");
    canvas.setActive(false);
    auto& scaler = canvas.addComponent<engine::CanvasScaler>();
    canvas.addComponent<core::CanvasScalerUpdater>().portraitMatchWidthOrHeight = 0.0f;
    canvas.setActive(true);  // enabled while landscape: set at once, without an event
    EXPECT_EQ(scaler.referenceResolution, glm::vec2(3840.0f, 2160.0f));
    EXPECT_FLOAT_EQ(scaler.matchWidthOrHeight, 1.0f);

    auto& detector = engine::GameObject::create("Detector").addComponent<core::ScreenAspectChangeDetector>();
    engine::Screen::setSize(1080, 1920);
    driver.step();
    EXPECT_EQ(scaler.referenceResolution, glm::vec2(2160.0f, 3840.0f));
    EXPECT_FLOAT_EQ(scaler.matchWidthOrHeight, 0.0f);
    engine::GameObject::destroy(canvas);
    engine::GameObject::destroy(detector.gameObject());
    driver.step();
}

// The preloader's elements as the entry scene lays them out on its canvas: the spinner image, the bar
// group with its fill image first, the error group with its label first and the retry button.
class PreloaderTest : public StartupFlowTest {
protected:
    PreloaderTest() {
        engine::GameObject::create("EventSystem").addComponent<engine::EventSystem>();
        engine::GameObject& root = engine::GameObject::create("Preloader");
        root.setActive(false);
        root.addComponent<engine::RectTransform>();
        root.addComponent<engine::Canvas>();
        const auto child = [](engine::GameObject& parent, const char* name) -> engine::GameObject& {
            engine::GameObject& made = engine::GameObject::create(name);
            made.addComponent<engine::RectTransform>();
            made.transform().setParent(&parent.transform());
            return made;
        };
        spinner = &child(root, "Spinner").addComponent<engine::CanvasImage>();
        engine::GameObject& bar = child(root, "Bar");
        fill = &child(bar, "Fill").addComponent<engine::CanvasImage>();
        fill->setType(engine::CanvasImage::Type::Filled);
        engine::GameObject& error = child(root, "Error");
        errorLabel = &child(error, "Text").addComponent<engine::Label>();
        engine::GameObject& retry = child(error, "Retry");
        retry.addComponent<engine::CanvasImage>();
        retryButton = &retry.addComponent<engine::Button>();
        screen = &root.addComponent<game::UIPreloaderScreen>();
        screen->infinite.component = engine::WeakComponent<engine::CanvasImage>(spinner);
        screen->progressBar.component =
            engine::WeakComponent<engine::CanvasGroup>(&bar.addComponent<engine::CanvasGroup>());
        screen->errorGroup.component =
            engine::WeakComponent<engine::CanvasGroup>(&error.addComponent<engine::CanvasGroup>());
        screen->retryButton.component = engine::WeakComponent<engine::Button>(retryButton);
        screen->onRetryPressed = [this] { ++retries; };
        root.setActive(true);
    }
    ~PreloaderTest() override {
        for (engine::GameObject* object : std::vector<engine::GameObject*>(engine.objects())) {
            engine::GameObject::destroy(*object);
        }
        driver.step();
    }
    game::UIPreloaderScreen* screen = nullptr;
    engine::CanvasImage* spinner = nullptr;
    engine::CanvasImage* fill = nullptr;
    engine::Label* errorLabel = nullptr;
    engine::Button* retryButton = nullptr;
    int retries = 0;
};

using State = game::UIPreloaderScreen::PreloadState;

TEST_F(PreloaderTest, ProgressFillsTheBarAndZeroChangesNothing) {
    screen->Show();
    driver.runFor(1.2);
    EXPECT_EQ(screen->state(), State::Infinite);
    EXPECT_FLOAT_EQ(screen->infiniteAlpha(), 1.0f);

    screen->OnNewProgress(0);
    EXPECT_EQ(screen->state(), State::Infinite);

    screen->OnNewProgress(40);
    EXPECT_EQ(screen->state(), State::Progress);
    driver.runFor(0.6);
    EXPECT_NEAR(screen->fillAmount(), 0.4f, 1e-4f);
    EXPECT_NEAR(fill->fillAmount(), 0.4f, 1e-4f);    // the bar's image shows it
    EXPECT_FLOAT_EQ(screen->infiniteAlpha(), 0.0f);  // out in 0.2 s
    EXPECT_FLOAT_EQ(spinner->colour().a, 0.0f);
    screen->OnNewProgress(80);
    driver.runFor(0.6);
    EXPECT_NEAR(screen->fillAmount(), 0.8f, 1e-4f);
    EXPECT_NEAR(screen->progressBarAlpha(), 1.0f, 1e-4f);
}

TEST_F(PreloaderTest, AnErrorThenRetryGoesBackToWhatWasShown) {
    screen->Show();
    screen->OnErrorMessage("first");
    screen->OnErrorMessage("second");
    EXPECT_EQ(screen->state(), State::Error);
    EXPECT_EQ(screen->errorText(), "second");
    EXPECT_EQ(errorLabel->text(), "second");
    driver.runFor(1.1);
    EXPECT_NEAR(screen->errorAlpha(), 1.0f, 1e-4f);

    // No progress yet: back to the spinner, without the start delay.
    EXPECT_TRUE(screen->OnRetry());
    EXPECT_EQ(screen->state(), State::Infinite);
    EXPECT_FALSE(screen->OnRetry());

    // After progress: back to the bar, keeping its fill.
    screen->OnNewProgress(30);
    driver.runFor(0.6);
    screen->OnErrorMessage("lost");
    EXPECT_TRUE(screen->OnRetry());
    EXPECT_EQ(screen->state(), State::Progress);
    EXPECT_NEAR(screen->fillAmount(), 0.3f, 1e-4f);
}

// The retry button works only once the error view can be read, and then exactly once per press; it is
// selected for keyboard and controller users, and a press outside the error view does nothing.
TEST_F(PreloaderTest, TheRetryButtonPressesOnlyAReadableErrorView) {
    screen->Show();
    driver.runFor(0.5);
    retryButton->press();  // no error shown
    EXPECT_EQ(retries, 0);

    screen->OnErrorMessage("The archive could not be read.");
    driver.step();
    retryButton->press();  // still fading in
    EXPECT_EQ(retries, 0);
    driver.runFor(0.5);
    EXPECT_TRUE(screen->isErrorReadable());
    EXPECT_EQ(engine::EventSystem::current()->selectedObject(), &retryButton->gameObject());
    retryButton->onSubmit();
    EXPECT_EQ(retries, 1);

    EXPECT_TRUE(screen->OnRetry());  // what the entry component does on the press
    EXPECT_EQ(engine::EventSystem::current()->selectedObject(), nullptr);
    retryButton->press();  // the view is fading out
    EXPECT_EQ(retries, 1);
}

TEST(InitRules, TheTvBoxVariantNeedsTheExactMaker) {
    struct Case {
        std::string manufacturer, model;
        bool shield;
    };
    for (const Case& c : {Case{"NVIDIA", "SHIELD Android TV", true}, Case{"Nvidia", "SHIELD", false},
                          Case{"NVIDIA", "Shield", false}, Case{"NVIDIA", "", false}}) {
        services::ConnectedDisplayInfo info;
        info.manufacturer = c.manufacturer;
        info.model = c.model;
        EXPECT_EQ(core::Init::isTVnVIDIAShield(info), c.shield) << c.manufacturer << " " << c.model;
    }
    EXPECT_FALSE(core::Init::isTVnVIDIAShield(std::nullopt));
}

// A transitioner whose held-back load reports the progress the test sets (never more than the real one).
class ScriptedProgressTransitioner : public core::SceneTransitioner {
public:
    float progress = 0.0f;

protected:
    [[nodiscard]] float loadProgress(const engine::SceneManager::Load& load) const override {
        return std::min(progress, load.progress());
    }
};

// Loaded in the background before the fade, a scene waits for the load to reach 0.89: any progress below
// leaves the screen uncovered, and the fade starts in the frame the load reaches it.
TEST_F(StartupFlowTest, TheFadeStartsInTheFrameTheLoadReachesTheActivationThreshold) {
    const std::filesystem::path folder = testing_support::freshTestFolder("startup");
    std::filesystem::create_directories(folder / "scenes");
    std::ofstream(folder / "scenes" / "Next.json") << R"({"objects": [{"name": "Built"}]})";
    engine::ContentLibrary library;
    library.mountFolder(folder);
    engine::SceneManager scenes(engine, library);
    engine::GameObject& root = engine::GameObject::create("Transitioner");
    auto& move = root.addComponent<ScriptedProgressTransitioner>();

    move.LoadScene("Next", false, false, core::SceneTransitioner::FADEOUT_FAST);
    for (const float below : {0.0f, 0.5f, 0.88f, 0.8899f}) {
        move.progress = below;
        for (int frame = 0; frame < 5; ++frame) {
            engine::workers::waitIdle();
            driver.step();
        }
        EXPECT_FLOAT_EQ(move.maskAlpha(), 0.0f) << below;
    }
    move.progress = core::SceneTransitioner::ACTIVATION_PROGRESS;
    driver.step();  // the wait ends and the 0.2 s fade starts in this frame...
    driver.step();
    EXPECT_NEAR(move.maskAlpha(), 1.0f / 12.0f, 1e-3f);  // ...so one frame of it has passed by the next
    EXPECT_FALSE(scenes.isLoaded("Next"));               // activation waits for the mask
    for (int frame = 0; frame < 20 && !scenes.isLoaded("Next"); ++frame) {
        driver.step();
    }
    EXPECT_TRUE(scenes.isLoaded("Next"));
    engine::GameObject::destroy(root);
    driver.step();
}

// The transitioner moves into a scene built in code (no scene manager): the mask covers the screen, the
// scene opens once confirmed, and the mask is gone 0.5 s later plus the fade.
TEST_F(StartupFlowTest, TheOpeningWaitsForTheConfirmationAndShowsTheLogoWhenAsked) {
    int built = 0;
    engine.registerScene("Gameplay", [&built] { ++built; });
    engine::GameObject& root = engine::GameObject::create("Transitioner");
    root.setActive(false);
    engine::GameObject& camera = engine::GameObject::create("Camera");
    camera.transform().setParent(&root.transform());
    engine::GameObject& logoObject = engine::GameObject::create("Logo");
    logoObject.transform().setParent(&root.transform());
    engine::GameObject& animator = engine::GameObject::create("Animator");
    animator.transform().setParent(&logoObject.transform());
    auto& logo = logoObject.addComponent<core::GameLogo>();
    logo.logoAnimator.object = engine::WeakObject(&animator);
    auto& move = root.addComponent<core::SceneTransitioner>();
    move.transitionCamera.object = engine::WeakObject(&camera);
    root.setActive(true);
    EXPECT_FALSE(move.isCameraActive());

    move.WaitForSceneReadyConfirmation();
    move.LoadScene("Gameplay", true, false, core::SceneTransitioner::FADEOUT_FAST);
    EXPECT_TRUE(move.isCameraActive());
    driver.runFor(0.3);
    EXPECT_FLOAT_EQ(move.maskAlpha(), 1.0f);
    EXPECT_EQ(built, 1);
    driver.runFor(2.0);
    EXPECT_FLOAT_EQ(move.maskAlpha(), 1.0f);  // not confirmed: still covered
    EXPECT_FALSE(logo.isShown());

    move.ConfirmSceneReady();
    driver.runFor(0.55);
    EXPECT_TRUE(logo.isShown());  // the logo shows while the mask fades over its 2.5 s
    driver.runFor(2.6);
    EXPECT_FLOAT_EQ(move.maskAlpha(), 0.0f);
    EXPECT_FALSE(move.isTransitioning());
    EXPECT_TRUE(move.isCameraActive());  // stays with the logo

    move.HideGameLogo();
    driver.runFor(0.3);
    EXPECT_FALSE(move.isCameraActive());
    engine::GameObject::destroy(root);
    driver.step();
}

}  // namespace
