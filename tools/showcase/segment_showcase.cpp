// The segment showcase: segment templates stacked up the shaft in a zone's palette, each built as the course
// builds it and timed for a ship that climbs with the camera: every hole (or the gap of a laser, a closing
// wall, a row of platforms) meets the centre of the view as it passes there.
//
//   segment_showcase --zone Z --segments a,b,c [--seconds S]          in a window
//   segment_showcase --zone Z --segments a,b,c --headless PREFIX [--frames A,B]   drawn to PNGs
// Template names are those of the content ("segments/z2/fast_a").

#include "tools/showcase/ShowcaseRunner.h"

#include "tools/showcase/ShaftScene.h"

#include "engine/Art.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "level/SegmentBase.h"
#include "level/SegmentSpawner.h"
#include "run/DashPositionBase.h"
#include "run/GameTypes.h"
#include "world/Background.h"
#include "world/ObstacleBase.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
// The showcase camera's climb, units per second.
constexpr float kClimbSpeed = 3.0f;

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

std::vector<std::string> split(const char* list) {
    std::vector<std::string> out;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        if (!item.empty()) {
            out.push_back(item);
        }
    }
    return out;
}

void stack(engine::ContentLibrary& library, const std::vector<std::string>& names) {
    auto& spawner = engine::GameObject::create("Spawner").addComponent<game::SegmentSpawner>();
    spawner.setLastDashPosition(
        std::make_shared<game::IdleDashPosition>(glm::vec3(0.0f), false, false, nullptr));
    float y = 4.0f;
    for (const std::string& name : names) {
        engine::GameObject& object = library.loadTemplate(name)->instantiate(
            glm::vec3(0.0f, y, 0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        auto* segment = object.getComponent<game::SegmentBase>();
        if (segment == nullptr) {
            engine::Log::error("{} is not a segment", name);
            continue;
        }
        segment->Init(true, false, nullptr);
        for (game::ObstacleBase* obstacle : segment->Obstacles) {
            obstacle->Segment = segment;
            obstacle->PrepareForActivation(obstacle->transform().position().y / kClimbSpeed);
            obstacle->Activate();
        }
        y += segment->Height + game::SegmentSpawner::DISTNACE_BETWEEN_SEGMENTS;
    }
}

}  // namespace

int main(int argc, char** argv) {
    int zone = 0;
    std::vector<std::string> names;
    const showcase::RunOptions options =
        showcase::readOptions(argc, argv, {150}, [&](std::string_view option, const char* value) {
            if (option == "--zone") {
                zone = std::atoi(value);
            } else if (option == "--segments") {
                names = split(value);
            }
        });
    try {
        engine::Engine engine;
        game::registerGameTypes(engine::TypeRegistry::global());
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        engine::ContentLibrary library(engine::TypeRegistry::global());
        library.mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives" / "prefabs");
        return showcase::run(engine, options, "Quorvel segments", kWidth, kHeight, [&] {
            const showcase::ShaftScene scene = showcase::buildShaftScene(library, false);
            scene.background->gravityParticleSystemTemplate = library.loadTemplate("effects/gravity_field");
            engine::GameObject::create("Director").addComponent<ZoneDirector>(zone);
            stack(library, names);
        });
    } catch (const std::exception& e) {
        engine::Log::error("{}", e.what());
        return 1;
    }
}
