#pragma once
// The world of an obstacle test: a headless engine at a fixed 1/60 s step with the game's art folder, an
// audio director that counts the obstacle sounds, and a small segment that builds standard and closing
// walls the way the course's segments do: a visual from the pool, initialised from the segment's working
// record, handed to an obstacle on the segment's centre line, prepared with the time until the ship
// arrives, activated, and destroyed when the segment is done with it.

#include "engine/Art.h"
#include "engine/ContentLibrary.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Transform.h"
#include "level/PoolManager.h"
#include "level/SegmentBase.h"
#include "run/AudioManager.h"
#include "run/GameTestTypes.h"
#include "support/TestFolder.h"
#include "world/ClosingStandardObstacle.h"
#include "world/StandardObstacle.h"
#include "world/StandardObstacleGFX.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace worldtest {

// How far off its target a started obstacle may stand, in seconds of its travel: the start search's
// tolerance with room for float rounding.
inline constexpr float kStartTimeSlack = game::ObstacleBase::START_TIME_TOLERANCE * 1.02f;

class CountingAudio : public game::AudioManager {
public:
    void PlayObstacleChangeDirection(game::ObstacleBase*) override { ++changeDirection; }
    void PlayObstacleChangeRotation(game::ObstacleBase*) override { ++changeRotation; }
    void PlayObstacleClosing(game::ObstacleBase*) override { ++closing; }
    void OnSegmentNotifiedObstaclesPlayerHasEntered(game::SegmentBase* segment) override {
        enteredSegments.push_back(segment);
    }
    void PlayObstacleLaserStart(game::ObstacleBase*) override { ++laserStarts; }
    // The laser loop: one sound shared by its users; refused when laserAllowed is off.
    bool PlayObstacleLaser(game::ObstacleBase*) override {
        if (!laserAllowed) {
            return false;
        }
        ++laserUsers;
        return true;
    }
    void StopObstacleLaser(game::ObstacleBase*) override { --laserUsers; }
    int laserStarts = 0;
    int laserUsers = 0;
    bool laserAllowed = true;
    int changeDirection = 0;
    int changeRotation = 0;
    int closing = 0;
    std::vector<game::SegmentBase*> enteredSegments;
};

// A segment with one chain of walls: its working records are reused for every wall it builds.
class FixtureSegment : public game::SegmentBase {
public:
    FixtureSegment() : gfxRecord(this) {}

    // The game's standard wall visual, pooled by its template's name.
    static constexpr const char* kWallVisual = "obstacles/standard_wall_gfx";

    template <class Kind = game::StandardObstacle>
    Kind& build(float y = 0.0f) {
        return buildWith<Kind, game::StandardObstacleGFX>(record, gfxRecord, kWallVisual, wallVisual, y);
    }
    // Any kind with its own records and visual: the visual from its pool, set up from gfxRecord, then the
    // obstacle on the segment at height y (and sideways x) from obstacleRecord.
    template <class Kind, class Gfx>
    Kind& buildWith(game::ObstacleBaseProperties& obstacleRecord,
                    const game::ObstacleGfxBaseProperties& visualRecord, const std::string& pool,
                    const std::function<engine::GameObject&()>& make, float y = 0.0f, float x = 0.0f) {
        engine::GameObject& visual =
            game::PoolManager::Spawn(pool, make, transform().position() + glm::vec3(x, y, 0.0f));
        auto& gfx = *visual.getComponent<Gfx>();
        gfx.Init(visualRecord);
        engine::GameObject& object = engine::GameObject::create("Obstacle");
        object.transform().setParent(&transform(), false);
        object.transform().setLocalPosition({x, y, 0.0f});
        auto& obstacle = object.addComponent<Kind>();
        obstacleRecord.ObstacleGFX = &gfx;
        obstacle.Init(obstacleRecord);
        obstacle.Segment = this;
        Obstacles.push_back(&obstacle);
        return obstacle;
    }
    void prepare(float secondsToArrival) {
        for (game::ObstacleBase* obstacle : Obstacles) {
            obstacle->PrepareForActivation(secondsToArrival);
        }
    }
    void playerEntered() {
        for (game::ObstacleBase* obstacle : Obstacles) {
            obstacle->OnPlayerEnteredSegment();
        }
    }
    void removeObstacles() {
        for (game::ObstacleBase* obstacle : Obstacles) {
            obstacle->DestroySelf();
        }
        Obstacles.clear();
    }

    game::ObstacleBaseProperties record;
    game::ObstacleGfxBaseProperties gfxRecord;
    std::function<engine::GameObject&()> wallVisual;
    std::vector<game::ObstacleBase*> Obstacles;
};

class ObstacleFixture : public ::testing::Test {
protected:
    ObstacleFixture() {
        testing_support::useGameTypes();
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        audio = &engine::GameObject::create("Audio").addComponent<CountingAudio>();
        segment = &engine::GameObject::create("Segment").addComponent<FixtureSegment>();
        segment->record.NormalizedHoleTargetPositionX = 0.0f;
        segment->gfxRecord.HoleWidth = 1.5f;
        segment->wallVisual = gameVisual(FixtureSegment::kWallVisual);
    }
    ~ObstacleFixture() override { engine::Art::clearCache(); }

    // A visual of the game's content (obstacles/laser_gfx), made the way its pool makes it.
    std::function<engine::GameObject&()> gameVisual(const std::string& name) {
        if (!contentMounted_) {
            content.mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives" / "prefabs");
            contentMounted_ = true;
        }
        return
            [visual = content.loadTemplate(name)]() -> engine::GameObject& { return visual->instantiate(); };
    }

    // A visual of the test's own, from a template file's text.
    std::function<engine::GameObject&()> fixtureVisual(const std::string& name, const std::string& text) {
        if (fixtureFolder_.empty()) {
            fixtureFolder_ = testing_support::freshTestFolder("obstacle-visuals");
            fixtures.mountFolder(fixtureFolder_);
        }
        const std::filesystem::path path =
            fixtureFolder_ / engine::ContentLibrary::kResourceFolder / (name + ".json");
        std::filesystem::create_directories(path.parent_path());
        if (!engine::files::writeAtomic(path, text, path.string() + "_tm", nullptr)) {
            throw std::runtime_error("cannot write " + path.string());
        }
        return
            [visual = fixtures.loadTemplate(name)]() -> engine::GameObject& { return visual->instantiate(); };
    }

    // Before the engine: its objects go first.
    engine::ContentLibrary content;
    bool contentMounted_ = false;
    engine::ContentLibrary fixtures;
    std::filesystem::path fixtureFolder_;
    engine::Engine engine_;
    engine::HeadlessDriver driver{engine_};
    CountingAudio* audio = nullptr;
    FixtureSegment* segment = nullptr;
};

}  // namespace worldtest
