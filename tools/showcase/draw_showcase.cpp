// The drawing showcase (content/showcase/scenes/DrawShowcase.json): a ship with its engine trail, a
// scrolling laser beam, a looping particle burst and labels with sprite tags.
//
//   draw_showcase [--seconds S]                 in a window (closes after S seconds when given)
//   draw_showcase --headless OUT.png [--frames N]  drawn without a window, N frames at 1/60 s (default 60)

#include "tools/showcase/ShowcaseMotion.h"

#include "engine/Component.h"
#include "engine/ContentLibrary.h"
#include "engine/DesktopDriver.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Log.h"
#include "engine/OffscreenTarget.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"

#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// Ends the program after a number of real seconds.
class QuitAfter : public engine::Component {
public:
    explicit QuitAfter(double seconds) : seconds_(seconds) {}
    void update() override {
        if (engine::Time::realtimeSinceStartup() >= seconds_) {
            gameObject().engine().requestQuit();
        }
    }

private:
    double seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string headless;
    int frames = 60;
    double seconds = 0.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--headless") {
            headless = argv[i + 1];
        } else if (option == "--frames") {
            frames = std::atoi(argv[i + 1]);
        } else if (option == "--seconds") {
            seconds = std::atof(argv[i + 1]);
        }
    }
    try {
        engine::Engine engine;
        engine::ContentLibrary library(engine::TypeRegistry::global());
        showcase::prepare(engine::TypeRegistry::global(), library, QUORVEL_CONTENT_DIR);
        if (!headless.empty()) {
            engine::HeadlessDriver driver(engine);
            engine::OffscreenTarget& target = driver.enableDrawing(kWidth, kHeight);
            engine::SceneManager scenes(engine, library);
            scenes.loadScene("DrawShowcase");
            driver.step(frames);
            std::string error;
            if (!target.savePng(headless, &error)) {
                engine::Log::error("{}", error);
                return 1;
            }
            return 0;
        }
        engine::DesktopDriver driver(engine,
                                     engine::WindowSettings{"Quorvel drawing showcase", kWidth, kHeight});
        std::string error;
        if (!driver.open(&error)) {
            engine::Log::error("{}", error);
            return 1;
        }
        engine::SceneManager scenes(engine, library);
        scenes.loadScene("DrawShowcase");
        if (seconds > 0.0) {
            auto& timer = engine::GameObject::create("QuitAfter");
            engine::GameObject::dontDestroyOnLoad(timer);
            timer.addComponent<QuitAfter>(seconds);
        }
        return driver.run();
    } catch (const std::exception& e) {
        engine::Log::error("{}", e.what());
        return 1;
    }
}
