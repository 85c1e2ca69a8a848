// The object pool keyed by template name and the segment cache that fills pools one object per frame.

#include "engine/ContentLibrary.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/LoadError.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "level/LevelFixture.h"
#include "level/PoolManager.h"
#include "level/SegmentCacheController.h"
#include "support/TestFolder.h"
#include "world/ObstacleBase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Counts what the pool tells it.
class Counter : public engine::Component, public game::Spawnable {
public:
    // The tallies are not reset when an object is reused, so they add up over its whole life: a
    // copy handed out, returned and handed out again reads 2 spawns and 1 despawn.
    void OnSpawn() override { ++spawns; }
    void OnDespawn() override { ++despawns; }
    int spawns = 0;
    int despawns = 0;
};

// Members are built in declaration order whatever the initializer list says: the content folder,
// the engine, the driver that refers to that engine, then the library. The constructor body runs
// last, when all of them exist.
class PoolTest : public ::testing::Test {
protected:
    PoolTest() : content(testing_support::freshTestFolder("pool")), library(leveltest::gameTypes()) {
        // The template is loaded by its path "a" but its name is "Spark", and pool sizes are asked
        // for by name. The two twin files share one name on purpose, which
        // ANameUsedByTwoTemplatesIsALoadError depends on.
        content.write("a", R"({"name": "Spark"})");
        content.write("twin_one", R"({"name": "Twin"})");
        content.write("twin_two", R"({"name": "Twin", "tag": "Other"})");
        content.write("wall", R"({"name": "Wall", "components": [{"type": "StandardObstacle"}]})");
        library.mountFolder(content.folder());
        a = library.loadTemplate("a");
    }
    // An object of a pool built in code, with a counter.
    static engine::GameObject& spawnCounted() {
        // The factory names its object "made", while the test expects "Counted", so the name given
        // to Spawn must win. A second call gives back an idle object if there is one, without a
        // new Counter.
        return game::PoolManager::Spawn(
            "Counted",
            []() -> engine::GameObject& {
                engine::GameObject& made = engine::GameObject::create("made");
                made.addComponent<Counter>();
                return made;
            },
            glm::vec3(0.0f));
    }

    leveltest::LevelContent content;
    engine::Engine engine;
    engine::HeadlessDriver driver{engine, 1.0 / 60.0};
    engine::ContentLibrary library;
    std::shared_ptr<const engine::Template> a;
};

TEST_F(PoolTest, ADespawnedCopyIsTheNextSpawnReactivatedAndNamedLikeItsTemplate) {
    engine::GameObject& first = game::PoolManager::Spawn(*a, {1.0f, 2.0f, 0.0f});
    EXPECT_EQ(first.name(), "Spark");
    EXPECT_EQ(first.transform().position(), glm::vec3(1.0f, 2.0f, 0.0f));
    game::PoolManager::Despawn(first);
    EXPECT_FALSE(first.activeSelf());
    EXPECT_EQ(game::PoolManager::GetInactivePoolSize("Spark"), 1);
    engine::GameObject& again = game::PoolManager::Spawn(*a, {0.0f, 5.0f, 0.0f});
    // Comparing addresses proves reuse: a fresh copy would have the same name and position but
    // another address.
    EXPECT_EQ(&again, &first);
    EXPECT_TRUE(again.activeSelf());
    EXPECT_EQ(again.transform().parent(), nullptr);
    EXPECT_EQ(again.transform().position(), glm::vec3(0.0f, 5.0f, 0.0f));
    // One copy active and one in total shows that the second Spawn moved the idle copy back
    // instead of counting it twice.
    EXPECT_EQ(game::PoolManager::GetActivePoolSize("Spark"), 1);
    EXPECT_EQ(game::PoolManager::GetPoolSize("Spark"), 1);
}

TEST_F(PoolTest, SpawnablesHearEveryHandOutAndReturn) {
    engine::GameObject& object = spawnCounted();
    EXPECT_EQ(object.name(), "Counted");
    auto* counter = object.getComponent<Counter>();
    game::PoolManager::Despawn(object);
    EXPECT_EQ(&spawnCounted(), &object);
    EXPECT_EQ(counter->spawns, 2);
    EXPECT_EQ(counter->despawns, 1);
    game::PoolManager::Despawn(object);
    // A despawn of an idle object tells it again and leaves it idle.
    game::PoolManager::Despawn(object);
    game::PoolManager::Despawn(object);
    EXPECT_EQ(counter->despawns, 4);
    // Repeated returns must not list the object twice, or two later spawns would hand the same
    // object to two owners.
    EXPECT_EQ(game::PoolManager::GetInactivePoolSize("Counted"), 1);
}

TEST_F(PoolTest, AnObjectThePoolNeverHandedOutIsDestroyed) {
    engine::GameObject& stranger = engine::GameObject::create("Stranger");
    game::PoolManager::Despawn(stranger);
    EXPECT_TRUE(stranger.destroyRequested());
    // The refused object leaves nothing behind: no pool entry is counted under its name.
    EXPECT_EQ(game::PoolManager::GetPoolSize("Stranger"), 0);
}

TEST_F(PoolTest, DelayedDespawnWaitsScaledTime) {
    struct Case {
        float delay;
        bool atOnce;
    };
    // Zero and negative delays both despawn inside the call, before a frame has run. Only the 0.5
    // second case has to wait for the driver.
    for (const Case c : {Case{0.0f, true}, Case{-1.0f, true}, Case{0.5f, false}}) {
        engine::GameObject& object = game::PoolManager::Spawn(*a);
        game::PoolManager::Despawn(object, c.delay);
        EXPECT_EQ(!object.activeSelf(), c.atOnce) << c.delay;
        if (!c.atOnce) {
            engine::Time::setTimeScale(0.0f);  // paused: nothing happens
            // Sixty steps of 1/60 s are a full second, twice the delay, so a timer running on
            // unscaled time would already have fired here.
            driver.step(60);
            EXPECT_TRUE(object.activeSelf());
            engine::Time::setTimeScale(1.0f);
            // With time running again, 25 frames give about 0.42 s, short of 0.5 s, and the next
            // 10 bring it to about 0.58 s, past it.
            driver.step(25);
            EXPECT_TRUE(object.activeSelf());
            driver.step(10);
            EXPECT_FALSE(object.activeSelf());
        }
        // Takes the idle copy out again, so the next case starts with no idle copy in the pool.
        game::PoolManager::Spawn(*a);
    }
}

TEST_F(PoolTest, ExpandingToASizeCountsHandedOutAndIdleCopies) {
    game::PoolManager::Spawn(*a);
    game::PoolManager::Spawn(*a);
    // Two copies are already out, so this makes a third and returns it at once: two active, one
    // idle, three in total.
    game::PoolManager::Despawn(game::PoolManager::Spawn(*a));
    // The size is a target for the total. From three copies it adds one idle copy, giving 4 in
    // total and 2 idle, and the same call repeated adds nothing. ExpandPoolWithSize adds its
    // number on top instead: 4 + 2 = 6.
    game::PoolManager::ExpandPoolToSize(*a, 4);
    EXPECT_EQ(game::PoolManager::GetPoolSize("Spark"), 4);
    EXPECT_EQ(game::PoolManager::GetInactivePoolSize("Spark"), 2);
    game::PoolManager::ExpandPoolToSize(*a, 4);
    EXPECT_EQ(game::PoolManager::GetPoolSize("Spark"), 4);
    game::PoolManager::ExpandPoolWithSize(*a, 2);
    EXPECT_EQ(game::PoolManager::GetPoolSize("Spark"), 6);
    EXPECT_EQ(game::PoolManager::GetPoolSize("Never seen"), 0);
}

TEST_F(PoolTest, ClearingKeepsThePoolsNamesSoALaterReturnStillPools) {
    engine::GameObject& out = game::PoolManager::Spawn(*a);
    game::PoolManager::Despawn(game::PoolManager::Spawn(*a));
    game::PoolManager::ClearObjects();
    // Clearing reaches copies that are still handed out, not just the idle one, so a reference
    // held across ClearObjects points to an object about to go.
    EXPECT_TRUE(out.destroyRequested());
    EXPECT_EQ(game::PoolManager::GetPoolSize("Spark"), 0);
    engine::GameObject& next = game::PoolManager::Spawn(*a);
    game::PoolManager::Despawn(next);
    EXPECT_FALSE(next.destroyRequested());
    EXPECT_EQ(game::PoolManager::GetInactivePoolSize("Spark"), 1);
}

TEST_F(PoolTest, ANameUsedByTwoTemplatesIsALoadError) {
    game::PoolManager::Spawn(*library.loadTemplate("twin_one"));
    try {
        // Same name, different template path: the pool cannot tell their copies apart by name, so
        // it must refuse. The message has to carry both the shared name and the path that claimed
        // it first.
        game::PoolManager::ExpandPoolToSize(*library.loadTemplate("twin_two"), 1);
        FAIL() << "expected a load error";
    } catch (const engine::LoadError& error) {
        EXPECT_NE(error.problem().find("\"Twin\""), std::string::npos) << error.what();
        EXPECT_NE(error.problem().find("twin_one"), std::string::npos) << error.what();
    }
    // The refused template added no copy; the one spawned from twin_one is still counted.
    EXPECT_EQ(game::PoolManager::GetPoolSize("Twin"), 1);
}

TEST_F(PoolTest, TheCacheFillsIdleVisualsOnePerFrameInRequestOrder) {
    game::SegmentCacheController& cache = game::SegmentCacheController::Instance();
    cache.CacheObstacleGfxs(a, 3);
    cache.CacheObstacleGfxs(a, 5);
    cache.CacheObstacleGfxs(a, 2);  // met already when its turn comes: costs nothing
    std::vector<int> idle;
    for (int frame = 0; frame < 8; ++frame) {
        driver.step();
        idle.push_back(game::PoolManager::GetInactivePoolSize("Spark"));
    }
    // Requests are totals, not additions. Frames 1 to 3 meet the request for 3, frames 4 and 5
    // raise the pool to 5, and the request for 2 is already met. Summed up, the requests would
    // have gone on past 5.
    EXPECT_EQ(idle, (std::vector<int>{1, 2, 3, 4, 5, 5, 5, 5}));
}

TEST_F(PoolTest, ReadyObstaclesAreHandedOutOldestFirstThenMadeAtOnce) {
    game::SegmentCacheController& cache = game::SegmentCacheController::Instance();
    const auto wall = library.loadTemplate("wall");
    cache.CacheObstacles(wall, 3);
    // Three obstacles at one per frame need three frames; the two spare frames also show that the
    // cache stops at the requested count.
    driver.step(5);
    ASSERT_EQ(cache.ReadyObstacleCount(*wall), 3);
    std::vector<game::ObstacleBase*> handed;
    // Three requests use up the ready obstacles and the fourth finds none, so it is built within
    // the call. All four come back inactive, leaving activation to the caller.
    for (int i = 0; i < 4; ++i) {
        handed.push_back(&cache.GetObstacleInstance(wall));
        EXPECT_FALSE(handed.back()->gameObject().activeSelf());
    }
    EXPECT_EQ(cache.ReadyObstacleCount(*wall), 0);
    // Compares every pair once, six pairs for four obstacles, to catch one obstacle being given to
    // two callers.
    for (std::size_t i = 0; i < handed.size(); ++i) {
        for (std::size_t j = i + 1; j < handed.size(); ++j) {
            EXPECT_NE(handed[i], handed[j]);
        }
    }
}

}  // namespace
