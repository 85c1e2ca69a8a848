// The shaft's scenery in each zone, as content builds it (gradient, side columns, drifting elements, grid
// band, stars), on the run's camera climbing after a ship, with palette-coloured test walls.
//
//   draw_shaft --zone Z [--seconds S]                    in a window (closes after S seconds when given)
//   draw_shaft --zone Z --time-frames N [--empty 1]      in a window without vsync: times N whole frames
//                                                        and prints their percentiles (--empty 1: of a
//                                                        camera alone, the floor to set them against)
//   draw_shaft --zone Z --headless OUT.png [--frames N]  drawn without a window, N frames at 1/60 s

#include "tools/showcase/ShowcaseRunner.h"

#include "tools/showcase/ShaftScene.h"

#include "engine/Camera.h"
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

// Switches to the zone at the second frame (the first palette fades to it, as at a zone change).
class ZoneDirector : public engine::Component {
public:
    explicit ZoneDirector(int zone) : zone_(zone) {}
    void update() override {
        if (engine::Time::frameCount() == 2 && game::Background::Instance() != nullptr) {
            game::Background::Instance()->UpdateCampaignColorSet(zone_);
        }
    }

private:
    int zone_;
};

}  // namespace

int main(int argc, char** argv) {
    int zone = 0;
    bool empty = false;
    const showcase::RunOptions options =
        showcase::readOptions(argc, argv, {150}, [&](std::string_view option, const char* value) {
            if (option == "--zone") {
                zone = std::atoi(value);
            } else if (option == "--empty") {
                empty = std::atoi(value) != 0;
            }
        });
    try {
        engine::Engine engine;
        game::registerGameTypes(engine::TypeRegistry::global());
        engine::ContentLibrary library(engine::TypeRegistry::global());
        library.mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives" / "prefabs");
        return showcase::run(engine, options, "Quorvel shaft", kWidth, kHeight, [&] {
            if (empty) {  // the floor of a frame: a camera with nothing to draw
                engine::GameObject::create("Camera").addComponent<engine::Camera>();
                return;
            }
            showcase::buildShaftScene(library);
            engine::GameObject::create("Director").addComponent<ZoneDirector>(zone);
        });
    } catch (const std::exception& e) {
        engine::Log::error("{}", e.what());
        return 1;
    }
}
