// A moment of a run: the ship of the first slot climbing the shaft in dashes, its exhaust flame and wake
// behind it, a column of orbs it sweeps up (each flying into the ship in an arc and shrinking away), a
// shield it picks up and wears, over the zone's scenery.
//
//   draw_run [--zone Z] [--ship ID] [--seconds S]                       in a window
//   draw_run [--zone Z] [--ship ID] --headless OUT.png [--frames N,...]  drawn without a window (frame
//                                                                        112: mid-dash)
// ID names the ship ("ze01", the default; "fb01", ...).

#include "tools/showcase/ShowcaseRunner.h"

#include "tools/showcase/ShaftScene.h"

#include "engine/Art.h"
#include "engine/Camera.h"
#include "engine/ContentLibrary.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "run/CollectableBase.h"
#include "run/GameTypes.h"
#include "run/Player.h"
#include "run/PlayerShield.h"
#include "world/Background.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr float kDashLength = 1.8f;   // one dash a beat: 3 units a second on average, as the camera climbs
constexpr float kDashSeconds = 0.3f;  // the dash itself; the rest of the beat the ship rests
constexpr float kBeatSeconds = 0.6f;
constexpr float kShipBelowCamera = 3.2f;

// Flies the ship in dashes up the shaft (an ease-out surge, then a short rest drifting), a little ahead of
// or behind the climbing camera, and switches the zone's palette in at the second frame.
class Pilot : public engine::Component {
public:
    game::Player* ship = nullptr;
    engine::Transform* camera = nullptr;
    game::CollectableBase* shieldPickUp = nullptr;
    int zone = 0;

    void update() override {
        if (engine::Time::frameCount() == 2 && game::Background::Instance() != nullptr) {
            game::Background::Instance()->UpdateCampaignColorSet(zone);
        }
        const auto t = static_cast<float>(engine::Time::time());
        const float beat = std::floor(t / kBeatSeconds);
        const float into = std::min((t - beat * kBeatSeconds) / kDashSeconds, 1.0f);
        const float surge = 1.0f - (1.0f - into) * (1.0f - into) * (1.0f - into);
        const float y = (beat + surge) * kDashLength + 0.25f * (t - beat * kBeatSeconds);
        const float startY = camera->position().y - kShipBelowCamera - t * 3.0f;
        ship->transform().setPosition({0.0f, startY + y, 0.0f});
        ship->UpdateShipStretchAmount(into < 1.0f ? 1.0f - into : 0.0f, into);
        // No mode rules here to hand the shield on: the pick-up puts it up itself.
        if (shieldPickUp != nullptr && shieldPickUp->isCollected()) {
            shieldPickUp = nullptr;
            ship->Shield()->ActivateShield();
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    int zone = 0;
    std::string shipId = "ze01";
    const showcase::RunOptions options = showcase::readOptions(
        argc, argv, {112}, [&zone, &shipId](std::string_view option, const char* value) {
            if (option == "--zone") {
                zone = std::atoi(value);
            } else if (option == "--ship" && value != nullptr) {
                shipId = value;
            }
        });
    try {
        engine::Engine engine;
        game::registerGameTypes(engine::TypeRegistry::global());
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        engine::ContentLibrary& library = engine::ContentLibrary::global();
        library.mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives" / "prefabs");
        engine::Random::game().setSeed(24);
        return showcase::run(engine, options, "Quorvel run", kWidth, kHeight, [&] {
            showcase::buildShaftScene(library, false);
            engine::Transform& camera = engine::GameObject::find("Camera")->transform();
            const glm::quat upright(1, 0, 0, 0);
            engine::GameObject& shipObject = library.loadTemplate("ships/" + shipId + "_player")
                                                 ->instantiate(glm::vec3(0, -kShipBelowCamera, 0), upright);
            auto* ship = shipObject.getComponent<game::Player>();
            // Orbs up the shaft, swaying left and right, and a shield a little above the first dashes.
            for (int i = 0; i < 24; ++i) {
                const float x = 0.8f * std::sin(static_cast<float>(i) * 0.7f);
                const float y = -kShipBelowCamera + 1.6f + 0.75f * static_cast<float>(i);
                library.loadTemplate("collectables/pickups/orb")->instantiate(glm::vec3(x, y, 0), upright);
            }
            engine::GameObject& shield =
                library.loadTemplate("collectables/pickups/shield")
                    ->instantiate(glm::vec3(0.0f, -kShipBelowCamera + 3.4f, 0.0f), upright);
            auto& pilot = engine::GameObject::create("Pilot").addComponent<Pilot>();
            pilot.ship = ship;
            pilot.camera = &camera;
            pilot.zone = zone;
            pilot.shieldPickUp = shield.getComponent<game::CollectableBase>();
        });
    } catch (const std::exception& e) {
        engine::Log::error("{}", e.what());
        return 1;
    }
}
