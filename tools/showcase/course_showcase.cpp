// The course showcase: the first zone's standard segments as the game builds them, flown by an autopilot
// that dashes from each rest when the ship reaches the height its segment timed the walls for. The camera
// follows the ship; segments slide in above and their walls go once they fall below the view.
//
//   course_showcase [--seconds S] [--zone z1|z2|arcade|opening]   in a window
//   course_showcase --headless PREFIX [--frames A,B,C]            drawn without a window at those frames

#include "tools/showcase/ShowcaseRunner.h"

#include "engine/Art.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/ContentAssets.h"
#include "engine/ContentLibrary.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PhysicsWorld.h"
#include "engine/Random.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "level/SegmentGroup.h"
#include "level/SegmentSpawner.h"
#include "run/CameraController.h"
#include "run/GameTypes.h"
#include "run/Player.h"
#include "run/PlayerInput.h"
#include "run/PlayerStateController.h"
#include "world/Background.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

class ShowcaseSpawner : public game::SegmentSpawner {
public:
    std::vector<game::SegmentTemplate> templates;
    game::SegmentGroup group{game::SegmentGroupType::Slow};
    std::size_t dealt = 0;

protected:
    game::SegmentPick NextSegmentTemplate() override {
        return templates.empty() ? game::SegmentPick{}
                                 : game::SegmentPick{templates[dealt++ % templates.size()], &group};
    }
};

// Dashes once the ship has drifted to the safe start its segment chose for the rest it is at. It taps after
// the frame's updates, so the ship reads the tap in the next frame (a tap is for the frame after it).
class Autopilot : public engine::Component {
public:
    void lateUpdate() override {
        game::Player* ship = game::Player::Instance();
        if (ship == nullptr || ship->IsDashing() || ship->PreviousDashPosition == nullptr) {
            return;
        }
        const auto& safe = ship->PreviousDashPosition->SafeDashPositonY;
        if (!safe.has_value() || ship->transform().position().y >= *safe) {
            game::PlayerInput::tap();
        }
    }
};

std::string zone = "z1";
double seconds = 0.0;

const std::map<std::string, std::vector<std::string>>& courses() {
    static const std::map<std::string, std::vector<std::string>> all = {
        {"z1",
         {"segments/z1/collect_a", "segments/z1/special_b", "segments/z1/fast_a", "segments/z1/collect_b",
          "segments/z1/slow_b", "segments/z1/fast_b", "segments/z1/special_a", "segments/z1/sprint"}},
        {"z2",
         {"segments/z2/collect_a", "segments/z2/slow_b", "segments/z2/collect_b", "segments/z2/slow_a"}},
        {"arcade",
         {"segments/arcade/endurance_a", "segments/arcade/power_up", "segments/arcade/endurance_b"}},
        {"opening",
         {"segments/tutorial/tap_to_dash", "segments/tutorial/through_the_gap",
          "segments/tutorial/moving_gap", "segments/shared/goal_message"}},
    };
    return all;
}

void buildScene() {
    engine::Random::game().setSeed(7);
    engine::Engine::current().physics().setGravity({0.0f, 0.0f});
    engine::ContentLibrary& library = engine::ContentLibrary::global();
    library.mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives" / "prefabs");

    engine::GameObject& backgroundObject = engine::GameObject::create("Background");
    backgroundObject.setActive(false);
    backgroundObject.addComponent<game::Background>().campaignColorSets = {
        library.loadRecord<engine::Palette>(zone == "z2" ? "palettes/ember" : "palettes/neon")};
    backgroundObject.setActive(true);

    auto& spawner = engine::GameObject::create("Spawner").addComponent<ShowcaseSpawner>();
    for (const std::string& name : courses().at(courses().count(zone) != 0 ? zone : "z1")) {
        spawner.templates.push_back(library.loadTemplate(name));
    }
    engine::GameObject& cameraObject = engine::GameObject::create("Camera");
    cameraObject.transform().setPosition({0.0f, 0.0f, -10.0f});
    auto& camera = cameraObject.addComponent<engine::Camera>();
    camera.setBackgroundColor(engine::Colour::fromHex("#0B0820").value_or(engine::Colour::black()));
    auto& follow = cameraObject.addComponent<game::CameraController>();
    follow.ChangeCameraFollowType(game::CameraFollowType::Gameplay, false, 0.0f);

    game::Player* ship = library.loadTemplate("ships/fb01_player")
                             ->instantiate(glm::vec3(0.0f), glm::quat(1, 0, 0, 0))
                             .getComponent<game::Player>();
    game::PlayerInput::IsDashInputEnabled = true;
    auto here = std::make_shared<game::IdleDashPosition>(glm::vec3(0.0f), false, false, nullptr);
    ship->PreviousDashPosition = here;
    spawner.EnqueuePlayerDashPosition(here);
    spawner.setLastDashPosition(here);
    spawner.CacheNextDashPosition();
    game::PlayerStateController::SwitchToDashingPlayerState();
    engine::GameObject::create("Autopilot").addComponent<Autopilot>();
    engine::GameObject::create("Quit").addComponent<showcase::QuitAfter>(seconds);
}

}  // namespace

int main(int argc, char** argv) {
    const showcase::RunOptions options =
        showcase::readOptions(argc, argv, {120, 400, 900}, [](std::string_view option, const char* value) {
            if (option == "--zone" && value != nullptr) {
                zone = value;
            }
        });
    seconds = options.seconds;
    game::registerGameTypes(engine::TypeRegistry::global());
    engine::Engine engine;
    engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
    return showcase::run(engine, options, "Quorvel course", kWidth, kHeight, [] { buildScene(); });
}
