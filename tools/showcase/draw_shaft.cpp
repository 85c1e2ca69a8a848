// The shaft's scenery in each zone: palettes, gradient, grid band, stars and a palette-coloured test wall.
//
//   draw_shaft --zone Z [--seconds S]                 in a window (closes after S seconds when given)
//   draw_shaft --zone Z --headless OUT.png [--frames N]  drawn without a window, N frames at 1/60 s

#include "tools/showcase/ShaftScene.h"

#include "engine/DesktopDriver.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Log.h"
#include "engine/OffscreenTarget.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "run/GameTypes.h"
#include "world/Background.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// Switches to the zone at the second frame (the first palette fades to it, as at a zone change) and
// ends the program after a number of real seconds.
class ZoneDirector : public engine::Component {
public:
    ZoneDirector(int zone, double seconds) : zone_(zone), seconds_(seconds) {}
    void update() override {
        if (engine::Time::frameCount() == 2 && game::Background::Instance() != nullptr) {
            game::Background::Instance()->UpdateCampaignColorSet(zone_);
        }
        if (seconds_ > 0.0 && engine::Time::realtimeSinceStartup() >= seconds_) {
            gameObject().engine().requestQuit();
        }
    }

private:
    int zone_;
    double seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string headless;
    int frames = 150;
    int zone = 0;
    double seconds = 0.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--headless") {
            headless = argv[i + 1];
        } else if (option == "--frames") {
            frames = std::atoi(argv[i + 1]);
        } else if (option == "--zone") {
            zone = std::atoi(argv[i + 1]);
        } else if (option == "--seconds") {
            seconds = std::atof(argv[i + 1]);
        }
    }
    try {
        engine::Engine engine;
        game::registerGameTypes(engine::TypeRegistry::global());
        engine::ContentLibrary library(engine::TypeRegistry::global());
        library.mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives" / "prefabs");
        auto start = [&] {
            showcase::buildShaftScene(library);
            engine::GameObject::create("Director").addComponent<ZoneDirector>(zone, seconds);
        };
        if (!headless.empty()) {
            engine::HeadlessDriver driver(engine);
            engine::OffscreenTarget& target = driver.enableDrawing(kWidth, kHeight);
            start();
            driver.step(frames);
            std::string error;
            if (!target.savePng(headless, &error)) {
                engine::Log::error("{}", error);
                return 1;
            }
            return 0;
        }
        engine::DesktopDriver driver(engine, engine::WindowSettings{"Quorvel shaft", kWidth, kHeight});
        std::string error;
        if (!driver.open(&error)) {
            engine::Log::error("{}", error);
            return 1;
        }
        start();
        return driver.run();
    } catch (const std::exception& e) {
        engine::Log::error("{}", e.what());
        return 1;
    }
}
