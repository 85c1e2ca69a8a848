// The obstacle showcase: one stretch of shaft with obstacles as a segment builds them, each moving so
// that its hole meets the ship when it gets there. The scene "walls" (the default) holds a sliding wall, a
// shaking wall that swings about a pivot, and a closing wall; "kinds" a laser wall, a left and a right
// spear, a double spear closing in, a row of platforms between two static edge ones and a scrolling row of
// spinning blades. The obstacles keep moving after the ship's time so their motion shows.
//
//   obstacle_showcase [--scene walls|kinds] [--seconds S]   in a window (closes after S seconds when given)
//   obstacle_showcase [--scene ...] --headless PREFIX [--frames A,B,C]
//                                                           drawn without a window: PREFIX-1.png ... at
//                                                           those frames (default 20,95,150) at 1/60 s

#include "tools/showcase/ShowcaseRunner.h"

#include "engine/Art.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/ContentAssets.h"
#include "engine/ContentLibrary.h"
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
#include "engine/TypeRegistry.h"
#include "engine/Value.h"
#include "level/PoolManager.h"
#include "level/SegmentBase.h"
#include "run/GameTypes.h"
#include "world/Background.h"
#include "world/ClosingStandardObstacle.h"
#include "world/DoubleSpearObstaclePart.h"
#include "world/LaserObstacle.h"
#include "world/MultiPlatformObstacle.h"
#include "world/ScrollingMultiPlatformObstacle.h"
#include "world/SpearObstacleGFX.h"
#include "world/StandardObstacle.h"
#include "world/StandardObstacleGFX.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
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

// A segment's way of building an obstacle: a visual from its pool, set up from the visual record, the
// obstacle on the centre line set up from its record. Prepared and activated by the caller.
template <class Kind, class Gfx>
Kind& build(game::SegmentBase& segment, game::ObstacleBaseProperties& record,
            const game::ObstacleGfxBaseProperties& gfxRecord, const std::string& pool,
            const std::function<engine::GameObject&()>& make, float y) {
    engine::GameObject& visual =
        game::PoolManager::Spawn(pool, make, segment.transform().position() + glm::vec3(0.0f, y, 0.0f));
    auto& gfx = *visual.getComponent<Gfx>();
    gfx.Init(gfxRecord);
    engine::GameObject& object = engine::GameObject::create("Obstacle");
    object.transform().setParent(&segment.transform(), false);
    object.transform().setLocalPosition({0.0f, y, 0.0f});
    auto& obstacle = object.addComponent<Kind>();
    record.ObstacleGFX = &gfx;
    obstacle.Init(record);
    obstacle.Segment = &segment;
    return obstacle;
}

// A visual template of the game's content, made the way its pool makes it.
std::function<engine::GameObject&()> contentVisual(const std::string& name) {
    static engine::ContentLibrary library(engine::TypeRegistry::global());
    static const bool mounted = [] {
        library.mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives" / "prefabs");
        return true;
    }();
    static_cast<void>(mounted);
    return [visual = library.loadTemplate(name)]() -> engine::GameObject& { return visual->instantiate(); };
}

template <class Kind>
Kind& buildWall(game::SegmentBase& segment, game::ObstacleBaseProperties& record,
                const game::ObstacleGfxBaseProperties& gfxRecord, float y, float arrival) {
    Kind& wall =
        build<Kind, game::StandardObstacleGFX>(segment, record, gfxRecord, "obstacles/standard_wall_gfx",
                                               contentVisual("obstacles/standard_wall_gfx"), y);
    if constexpr (std::is_same_v<Kind, game::ClosingStandardObstacle>) {
        wall.Init(0.8f, 1.4f);
    }
    wall.PrepareForActivation(arrival);
    wall.Activate();
    return wall;
}

void start(game::ObstacleBase& obstacle, float arrival) {
    obstacle.PrepareForActivation(arrival);
    obstacle.Activate();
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

// The scene's camera and palette.
void buildStage() {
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
}

void buildShip() {
    engine::GameObject& ship = engine::GameObject::create("Ship");
    ship.transform().setPosition({0.0f, -5.6f, 0.0f});
    auto& shipSprite = ship.addComponent<engine::SpriteRenderer>();
    shipSprite.setSpritePath("art/ship.svg");
    shipSprite.setDrawMode(engine::SpriteRenderer::DrawMode::Sliced);
    shipSprite.setSize({0.7f, 0.7f});
}

void buildWalls() {
    buildStage();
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
    buildShip();
}

void buildKinds() {
    buildStage();
    auto& segment = engine::GameObject::create("Segment").addComponent<game::SegmentBase>();

    // A laser wall: off when the ship arrives, charging and firing around that.
    game::ObstacleBaseProperties laserRecord;
    game::ObstacleGfxBaseProperties laserGfx(&segment);
    laserGfx.HoleWidth = 1.7f;
    laserRecord.NormalizedHoleTargetPositionX = 0.25f;
    auto& laser = build<game::LaserObstacle, game::LaserObstacleGFX>(
        segment, laserRecord, laserGfx, "obstacles/laser_gfx", contentVisual("obstacles/laser_gfx"), 5.2f);
    laser.Init(0.9f, 1.1f);
    start(laser, 2.6f);

    // Spears: one from the left sliding to its hole, one from the right (mirrored) standing and shaking.
    game::SpearObstacleProperties spearRecord;
    game::ObstacleGfxBaseProperties spearGfx(&segment);
    spearGfx.HoleWidth = 1.3f;
    const auto spearPool = contentVisual("obstacles/spear_gfx");
    spearRecord.ObstacleSide = game::ScreenSide::Left;
    spearRecord.MovementSpeed = 2.4f;
    spearRecord.MovementDirection = 1.0f;
    spearRecord.NormalizedHoleTargetPositionX = -0.2f;
    start(build<game::SpearObstacle, game::SpearObstacleGFX>(segment, spearRecord, spearGfx,
                                                             "obstacles/spear_gfx", spearPool, 3.5f),
          1.8f);
    spearRecord.ObstacleSide = game::ScreenSide::Right;
    spearRecord.MovementSpeed = 1.5f;
    spearRecord.MovementDirection = -1.0f;
    spearRecord.NormalizedHoleTargetPositionX = 0.1f;
    start(build<game::SpearObstacle, game::SpearObstacleGFX>(segment, spearRecord, spearGfx,
                                                             "obstacles/spear_gfx", spearPool, 2.1f),
          1.2f);

    // A double spear: both parts close in on the hole, meet it when the ship arrives and stop there.
    game::DoubleSpearObstaclePartProperties partRecord;
    game::ObstacleGfxBaseProperties partGfx(&segment);
    partGfx.HoleWidth = 1.1f;
    partRecord.MovementSpeed = 2.6f;
    partRecord.NormalizedHoleTargetPositionX = 0.15f;
    partRecord.StopMovingAtTarget = true;
    partRecord.ShakeAtTarget = true;
    partRecord.ShakeAmplitude = 0.05f;
    partRecord.ShakeCycleTime = 0.12f;
    partRecord.ShakeStartDirection = 1.0f;
    for (const float side : {1.0f, -1.0f}) {
        partRecord.ObstacleSide = side > 0.0f ? game::ScreenSide::Left : game::ScreenSide::Right;
        partRecord.MovementDirection = side;
        start(build<game::DoubleSpearObstaclePart, game::SpearObstacleGFX>(
                  segment, partRecord, partGfx, "obstacles/spear_gfx", spearPool, 0.5f),
              1.7f);
    }

    // A row of two twin bars between two static edge ones, balanced about a hole in the middle.
    const auto twinPool = contentVisual("obstacles/platform_twin_gfx");
    game::MultiPlatformObstacleProperties rowRecord;
    game::MultiPlatformObstacleGfxProperties rowGfx(&segment);
    rowGfx.HoleWidth = 1.2f;
    rowRecord.NormalizedHoleTargetPositionX = 0.0f;
    rowRecord.IsStaticSibling = true;
    std::vector<game::MultiPlatformObstacle*> edges;
    for (const float edge : {-1.0f, 1.0f}) {
        rowRecord.NormalizedMoveTargetPositionX = edge;
        edges.push_back(&build<game::MultiPlatformObstacle, game::MultiPlatformObstacleGFX>(
            segment, rowRecord, rowGfx, "obstacles/platform_twin_gfx", twinPool, -1.3f));
    }
    rowRecord.IsStaticSibling = false;
    rowRecord.LeftStaticSibling = edges[0];
    rowRecord.RightStaticSibling = edges[1];
    rowRecord.MovementSpeed = 1.6f;
    rowRecord.MovementDirection = 1.0f;
    rowRecord.MultiPlatformAllSiblings = std::make_shared<game::MultiPlatformSiblings>();
    rowRecord.MultiPlatformOlderSiblings = std::make_shared<game::MultiPlatformSiblings>();
    rowRecord.PlatformsCount = 2;
    std::vector<game::MultiPlatformObstacle*> row = edges;
    for (int i = 0; i < rowRecord.PlatformsCount; ++i) {
        auto& platform = build<game::MultiPlatformObstacle, game::MultiPlatformObstacleGFX>(
            segment, rowRecord, rowGfx, "obstacles/platform_twin_gfx", twinPool, -1.3f);
        rowRecord.MultiPlatformAllSiblings->push_back(&platform);
        rowRecord.MultiPlatformOlderSiblings->push_back(&platform);
        row.push_back(&platform);
    }
    for (game::MultiPlatformObstacle* platform : row) {
        start(*platform, 1.4f);
    }

    // A scrolling row of spinning blades, spaced evenly, wrapping round at the edges.
    game::MultiPlatformObstacleProperties bladeRecord;
    game::MultiPlatformObstacleGfxProperties bladeGfx(&segment);
    bladeGfx.HoleWidth = 1.3f;
    bladeGfx.SubGfxRotationSpeed = 260.0f;
    bladeGfx.GfxPartsRotations.resize(3);
    for (auto& part : bladeGfx.GfxPartsRotations) {
        part.RotationDirection = 1.0f;
    }
    bladeRecord.NormalizedHoleTargetPositionX = -0.3f;
    bladeRecord.MovementSpeed = 1.3f;
    bladeRecord.MovementDirection = -1.0f;
    bladeRecord.PlatformsCount = 2;
    bladeRecord.MultiPlatformAllSiblings = std::make_shared<game::MultiPlatformSiblings>();
    bladeRecord.MultiPlatformOlderSiblings = std::make_shared<game::MultiPlatformSiblings>();
    const auto bladesPool = contentVisual("obstacles/platform_narrow_blades_gfx");
    std::vector<game::MultiPlatformObstacle*> blades;
    for (int i = 0; i < bladeRecord.PlatformsCount; ++i) {
        auto& platform = build<game::ScrollingMultiPlatformObstacle, game::MultiPlatformObstacleGFX>(
            segment, bladeRecord, bladeGfx, "obstacles/platform_narrow_blades_gfx", bladesPool, -3.4f);
        bladeRecord.MultiPlatformAllSiblings->push_back(&platform);
        bladeRecord.MultiPlatformOlderSiblings->push_back(&platform);
        blades.push_back(&platform);
    }
    for (game::MultiPlatformObstacle* platform : blades) {
        start(*platform, 1.1f);
    }
    buildShip();
}

}  // namespace

int main(int argc, char** argv) {
    std::string scene = "walls";
    const showcase::RunOptions options = showcase::readOptions(
        argc, argv, {20, 95, 150}, [&scene](std::string_view option, const char* value) {
            if (option == "--scene" && value != nullptr) {
                scene = value;
            }
        });
    if (scene != "walls" && scene != "kinds") {
        engine::Log::error("obstacle_showcase: unknown scene '{}' (walls or kinds)", scene);
        return 2;
    }
    engine::Engine engine;
    engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
    // The delayed calls of the obstacles find their methods by name.
    game::registerGameTypes(engine::TypeRegistry::global());
    return showcase::run(engine, options, "Quorvel obstacles", kWidth, kHeight, [&scene] {
        if (scene == "kinds") {
            buildKinds();
        } else {
            buildWalls();
        }
    });
}
