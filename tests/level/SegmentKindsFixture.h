#pragma once
// A headless engine with the game's content, a spawner (for the dash positions segments hand out) and the
// segment templates built at a place: the segment kinds as the course builds them, without a run.

#include "engine/Art.h"
#include "engine/ContentLibrary.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Random.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "level/GravitySpearSegment.h"
#include "level/SegmentBase.h"
#include "level/SegmentSpawner.h"
#include "run/DashPositionBase.h"
#include "run/GameTestTypes.h"
#include "world/ObstacleBase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace leveltest {

class SegmentKindsFixture : public testing::Test {
public:
    engine::Engine engine;
    engine::HeadlessDriver driver{engine, 1.0 / 60.0};
    engine::ContentLibrary library{engine::TypeRegistry::global()};
    game::SegmentSpawner* spawner = nullptr;
    game::DashPositionPtr start;

    SegmentKindsFixture() {
        testing_support::useGameTypes();
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        library.mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives" / "prefabs");
        engine::Random::game().setSeed(5);
        game::GravitySpearSegment::ResetPreviousScreenSide();
        spawner = &engine::GameObject::create("Spawner").addComponent<game::SegmentSpawner>();
        start = std::make_shared<game::IdleDashPosition>(glm::vec3(0.0f), false, false, nullptr);
        spawner->setLastDashPosition(start);
    }
    ~SegmentKindsFixture() override {
        for (engine::GameObject* object : std::vector<engine::GameObject*>(engine.objects())) {
            engine::GameObject::destroy(*object);
        }
        driver.step();
        game::GravitySpearSegment::ResetPreviousScreenSide();
    }

    // A copy of the template at (0, y), tuned by tune before it builds itself (first in its group, no slide).
    template <class T = game::SegmentBase>
    T& build(const std::string& name, const std::function<void(T&)>& tune = {}, float y = 3.0f) {
        engine::GameObject& object = library.loadTemplate(name)->instantiate(
            glm::vec3(0.0f, y, 0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        T* segment = object.getComponent<T>();
        EXPECT_NE(segment, nullptr) << name;
        if (tune) {
            tune(*segment);
        }
        segment->Init(true, false, nullptr);
        return *segment;
    }
    static float y(const game::ObstacleBase* obstacle) { return obstacle->transform().position().y; }
};

}  // namespace leveltest
