// The obstacle showcase: one stretch of shaft with three walls as a segment builds them, each moving so
// that its hole meets the ship when it gets there: a sliding wall, a shaking wall that swings about a
// pivot, and a closing wall. The walls keep moving after the ship's time so their motion shows.
//
//   obstacle_showcase [--seconds S]                        in a window (closes after S seconds when given)
//   obstacle_showcase --headless PREFIX [--frames A,B,C]   drawn without a window: PREFIX-1.png ... at
//                                                          those frames (default 20,95,150) at 1/60 s

#include "tools/showcase/ShowcaseRunner.h"

#include "engine/Art.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/ContentAssets.h"
#include "engine/DesktopDriver.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/OffscreenTarget.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Value.h"
#include "level/PoolManager.h"
#include "level/SegmentBase.h"
#include "world/Background.h"
#include "world/ClosingStandardObstacle.h"
#include "world/StandardObstacle.h"
#include "world/StandardObstacleGFX.h"

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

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

// A segment's way of building a wall: a visual from the pool, the obstacle on the centre line.
template <class Kind>
Kind& buildWall(game::SegmentBase& segment, game::ObstacleBaseProperties& record,
                const game::ObstacleGfxBaseProperties& gfxRecord, float y, float arrival) {
    engine::GameObject& visual = game::PoolManager::Spawn(
        game::StandardObstacleGFX::PoolName,
        []() -> engine::GameObject& { return game::StandardObstacleGFX::make(); },
        segment.transform().position() + glm::vec3(0.0f, y, 0.0f));
    auto& gfx = *visual.getComponent<game::StandardObstacleGFX>();
    gfx.Init(gfxRecord);
    engine::GameObject& object = engine::GameObject::create("Wall");
    object.transform().setParent(&segment.transform(), false);
    object.transform().setLocalPosition({0.0f, y, 0.0f});
    auto& wall = object.addComponent<Kind>();
    record.ObstacleGFX = &gfx;
    wall.Init(record);
    wall.Segment = &segment;
    if constexpr (std::is_same_v<Kind, game::ClosingStandardObstacle>) {
        wall.Init(0.8f, 1.4f);
    }
    wall.PrepareForActivation(arrival);
    wall.Activate();
    return wall;
}

// The game's first campaign palette, read from its content file.
std::shared_ptr<const engine::Palette> neonPalette() {
    std::ifstream in(std::string(QUORVEL_CONTENT_DIR) +
                     "/archives/prefabs/assets/prefabs/forceinclude/palettes/neon.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto palette = std::make_shared<engine::Palette>();
    const engine::Value file = engine::json::parse(text);
    for (const auto& [name, value] : file.asMap().find("colours")->asMap()) {
        if (const auto colour = engine::Colour::fromHex(value.asString())) {
            palette->colours[name] = *colour;
        }
    }
    return palette;
}

void buildScene() {
    const auto palette = neonPalette();
    engine::GameObject& cameraObject = engine::GameObject::create("Camera");
    auto& camera = cameraObject.addComponent<engine::Camera>();
    camera.setOrthographicSize(6.4f);
    camera.setBackgroundColor(palette->colour("cameraBackgroundColor"));
    // The scene's palette, which the walls' colour setters paint from.
    engine::GameObject& backgroundObject = engine::GameObject::create("Background");
    backgroundObject.setActive(false);
    backgroundObject.addComponent<game::Background>().campaignColorSets = {palette};
    backgroundObject.setActive(true);

    auto& segment = engine::GameObject::create("Segment").addComponent<game::SegmentBase>();
    game::ObstacleBaseProperties record;
    game::ObstacleGfxBaseProperties gfxRecord(&segment);

    // Sliding wall: the ship will pass on the left.
    gfxRecord.HoleWidth = 1.6f;
    record.MovementSpeed = 2.2f;
    record.MovementDirection = 1.0f;
    record.NormalizedHoleTargetPositionX = -0.55f;
    buildWall<game::StandardObstacle>(segment, record, gfxRecord, 3.6f, 1.5f);

    // Shaking wall, swinging about a pivot right of the centre line.
    gfxRecord.HoleWidth = 1.9f;
    record.MovementSpeed = 1.4f;
    record.MovementDirection = -1.0f;
    record.NormalizedHoleTargetPositionX = 0.4f;
    record.IsShaking = true;
    record.ShakeAmplitude = 0.12f;
    record.ShakeCycleTime = 0.3f;
    record.ShakeStartDirection = 1.0f;
    record.Rotation.RotationSpeed = 14.0f;
    record.Rotation.RotationDirection = 1.0f;
    record.Rotation.IsRotationLimited = true;
    record.Rotation.MinRotationLimitAngle = -12.0f;
    record.Rotation.MaxRotationLimitAngle = 12.0f;
    record.Rotation.NormalizedRotationPositionX = 0.3f;
    buildWall<game::StandardObstacle>(segment, record, gfxRecord, 0.0f, 1.0f);

    // Closing wall, open when the ship gets there.
    record = game::ObstacleBaseProperties{};
    gfxRecord.HoleWidth = 2.0f;
    record.NormalizedHoleTargetPositionX = 0.0f;
    buildWall<game::ClosingStandardObstacle>(segment, record, gfxRecord, -3.6f, 0.4f);

    engine::GameObject& ship = engine::GameObject::create("Ship");
    ship.transform().setPosition({0.0f, -5.6f, 0.0f});
    auto& shipSprite = ship.addComponent<engine::SpriteRenderer>();
    shipSprite.setSpritePath("art/ship.svg");
    shipSprite.setDrawMode(engine::SpriteRenderer::DrawMode::Sliced);
    shipSprite.setSize({0.7f, 0.7f});
}

}  // namespace

int main(int argc, char** argv) {
    const showcase::RunOptions options = showcase::readOptions(argc, argv, {20, 95, 150});
    engine::Engine engine;
    engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
    return showcase::run(engine, options, "Quorvel obstacles", kWidth, kHeight, [] { buildScene(); });
}
