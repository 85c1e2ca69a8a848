// The screen showcase (content: ui/test_screen): a menu screen of the game's screen framework entering
// with its transition, with keyboard, controller and mouse selection of its buttons, a list of ship tiles
// in a scroll view that follows a controller's selection, and a sound button that switches its look and
// fits its pill to its text.
//
//   ui_showcase [--seconds S]                    in a window (closes after S seconds when given)
//   ui_showcase --headless OUT.png [--frames N]  drawn without a window, N frames at 1/60 s (default 60)

#include "tools/showcase/ShowcaseRunner.h"

#include "engine/Art.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasScaler.h"
#include "engine/ContentLibrary.h"
#include "engine/DesktopDriver.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/OffscreenTarget.h"
#include "engine/RectTransform.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "run/GameTypes.h"
#include "ui/NavigationController.h"
#include "ui/ScrollView.h"
#include "ui/SoundTweenButton.h"
#include "ui/TweenButton.h"
#include "ui/UIButtonResizer.h"
#include "ui/UIScreenBase.h"
#include "ui/UIScreenManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// The showcase's manager: the back action is always on (there is no game core here).
class ShowcaseScreens : public game::UIScreenManagerBase {
protected:
    [[nodiscard]] bool backActionEnabled() const override { return true; }
};

// The camera, the canvas and the screen, opened with its transition.
void buildScene(engine::ContentLibrary& library) {
    auto& camera = engine::GameObject::create("Camera").addComponent<engine::Camera>();
    camera.setBackgroundColor(engine::Colour::fromRgb(0x070A1C));
    engine::GameObject::create("EventSystem").addComponent<engine::EventSystem>();
    engine::GameObject::create("Navigation").addComponent<game::NavigationController>();
    auto& screens = engine::GameObject::create("Screens").addComponent<ShowcaseScreens>();
    engine::GameObject& canvasObject = engine::GameObject::create("Canvas");
    canvasObject.addComponent<engine::RectTransform>();
    canvasObject.addComponent<engine::Canvas>();
    canvasObject.addComponent<engine::CanvasScaler>().referenceResolution = {1080.0f, 1920.0f};
    engine::GameObject& screenObject =
        library.loadTemplate("ui/test_screen")->instantiate(&canvasObject.transform());
    auto* screen = screenObject.getComponent<game::UIScreenTweened>();
    screenObject.setActive(false);
    engine::Transform* subtitle = screenObject.transform().find("Subtitle");
    for (const char* name : {"Play", "Arcade", "Hangar", "Settings"}) {
        engine::Transform* t = screenObject.transform().find(std::string("Buttons/") + name);
        auto* button = t != nullptr ? t->gameObject().getComponent<game::TweenButton>() : nullptr;
        if (button != nullptr && subtitle != nullptr) {
            engine::Label* label = subtitle->gameObject().getComponent<engine::Label>();
            button->addListener([label, name] { label->setText(std::string(name) + " pressed"); });
        }
    }
    // The ship tiles: registered with their list, their prices in the screens' number format.
    if (engine::Transform* view = screenObject.transform().find("Ships/View")) {
        auto* list = view->gameObject().getComponent<game::ScrollView>();
        engine::Transform* content = view->find("Content");
        const std::int64_t prices[] = {0, 500, 1500, 4000, 12500, 40000};
        std::size_t i = 0;
        for (engine::Transform* tile :
             content != nullptr ? content->children() : std::vector<engine::Transform*>{}) {
            if (auto* button = tile->gameObject().getComponent<game::TweenButton>();
                button != nullptr && list != nullptr) {
                list->AddButton(*button, false);
            }
            if (engine::Transform* cost = tile->find("Cost")) {
                const std::int64_t price = prices[std::min(i, std::size(prices) - 1)];
                cost->gameObject().getComponent<engine::Label>()->setText(
                    price == 0 ? std::string("Owned")
                               : game::UIScreenManager::NUMBER_FORMAT_INFO.format("{0:N0} orbs", {price}));
            }
            ++i;
        }
    }
    // The sound button: its look and its text switch; the pill follows the text's width.
    if (engine::Transform* t = screenObject.transform().find("Sound")) {
        auto* sound = t->gameObject().getComponent<game::SoundTweenButton>();
        engine::Transform* labelObject = t->find("Label");
        if (sound != nullptr && labelObject != nullptr) {
            auto* label = labelObject->gameObject().getComponent<engine::Label>();
            auto* resizer = labelObject->gameObject().getComponent<game::UIButtonResizer>();
            auto on = std::make_shared<bool>(true);
            sound->SetSoundEnabled(true);
            if (resizer != nullptr) {
                resizer->UpdateButtonSize();
            }
            sound->addListener([sound, label, resizer, on] {
                *on = !*on;
                sound->SetSoundEnabled(*on);
                label->setText(*on ? "Sound on" : "Sound off");
                if (resizer != nullptr) {
                    resizer->UpdateButtonSize();
                }
            });
        }
    }
    screens.OpenScreen(screen, {}, true);
}

}  // namespace

int main(int argc, char** argv) {
    const showcase::RunOptions options = showcase::readOptions(argc, argv, {60});
    try {
        game::registerGameTypes(engine::TypeRegistry::global());
        engine::Engine engine;
        engine.input().setActionMap(
            engine::ActionMap::load(std::string(QUORVEL_CONTENT_DIR) + "/input/ActionMap.json"));
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        engine::ContentLibrary library(engine::TypeRegistry::global());
        library.mountFolder(std::string(QUORVEL_CONTENT_DIR) + "/archives/prefabs");
        return showcase::run(engine, options, "Quorvel screen showcase", kWidth, kHeight,
                             [&] { buildScene(library); });
    } catch (const std::exception& e) {
        engine::Log::error("{}", e.what());
        return 1;
    }
}
