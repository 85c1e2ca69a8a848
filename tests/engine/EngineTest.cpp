/*
 * Pins down the engine's contract: the order of steps in a frame, one engine at a time, teardown,
 * quit requests and scene loads. Probe components and hooks write a line to a shared journal when
 * they are called, and the tests compare whole sequences, so an extra, missing or moved call
 * fails. Taking the lines also empties the journal, which is why tests do so after their setup and
 * before the step they measure. Scene loads run at once when asked from plain code, but wait for
 * the end of a frame when asked from a component callback.
 */
#include "Probe.h"

#include "engine/Routine.h"
#include "engine/Time.h"

#include <stdexcept>

namespace {

using engine::GameObject;
using engine::Routine;
using enginetest::EngineFixture;
using enginetest::Journal;
using enginetest::Probe;
using Lines = std::vector<std::string>;

class EngineTest : public EngineFixture {};

// Logs once at the update stage and once after drawing in each frame. The loop has no exit, so the
// coroutine stays suspended until it is dropped, and the journal behind the pointer must live at
// least as long.
Routine everyStep(Journal* journal) {
    while (true) {
        co_await engine::WaitFrame{};
        journal->add("routine");
        co_await engine::WaitEndOfFrame{};
        journal->add("end of frame");
    }
}

TEST_F(EngineTest, FrameRunsItsStepsInTheFixedOrder) {
    GameObject& object = GameObject::create("receiver");
    Probe& p = probe(object, "p");
    p.startRoutine(everyStep(&journal));
    engine.setEventHook([this] { journal.add("events"); });
    engine.setPhysicsHook([this] { journal.add("physics"); });
    engine.setDrawHook([this] { journal.add("draw"); });
    // Uses up the probe's one-time start call, which would otherwise show up in the measured
    // frame.
    driver.step();
    GameObject& doomed = GameObject::create("doomed");
    probe(doomed, "d");
    // Only marks the object: its disable and destroy lines come at the very end of the next frame.
    // It gets no update in that frame, although it still exists.
    GameObject::destroy(doomed);
    engine.postMessage("receiver", "ping", "1");
    journal.take();
    driver.step();
    EXPECT_EQ(journal.take(), (Lines{"p.ping(1)", "events", "physics", "p.update", "routine", "p.lateUpdate",
                                     "draw", "end of frame", "d.onDisable", "d.onDestroy"}));
}

TEST_F(EngineTest, FramesDoNotNestAndFailingHooksAreLogged) {
    bool refused = false;
    probe(GameObject::create("a"), "a").onUpdate = [&](Probe&) {
        try {
            // Starting a frame from inside a frame must throw, as the steps of the outer one are
            // still under way.
            engine.frame(0.1);
        } catch (const std::logic_error&) {
            refused = true;
        }
    };
    engine.setDrawHook([] { throw std::runtime_error("no renderer"); });
    driver.step();
    EXPECT_TRUE(refused);
    // The throwing draw hook must not leave the engine marked as inside a frame, or the next step
    // would be refused as nested.
    EXPECT_FALSE(engine.inFrame());
    EXPECT_TRUE(log.contains("no renderer"));
    driver.step();
    EXPECT_EQ(engine::Time::frameCount(), 2);
}

TEST(EngineCurrent, OneEngineAtATime) {
    EXPECT_EQ(engine::Engine::tryCurrent(), nullptr);
    EXPECT_THROW(engine::Engine::current(), std::logic_error);
    EXPECT_THROW(GameObject::create("orphan"), std::logic_error);
    {
        engine::Engine engine;
        EXPECT_EQ(&engine::Engine::current(), &engine);
        // The failed constructor must not replace or clear the current engine, as the next line
        // checks.
        EXPECT_THROW(engine::Engine second, std::logic_error);
        EXPECT_EQ(engine::Engine::tryCurrent(), &engine);
    }
    EXPECT_EQ(engine::Engine::tryCurrent(), nullptr);
}

TEST(EngineCurrent, ShutdownTearsEverythingDownAndRefusesNewObjects) {
    // Both live outside the block because the engine's destructor still calls the probes, which
    // write to them.
    Journal journal;
    std::vector<std::string> refused;
    {
        engine::Engine engine;
        GameObject& parent = GameObject::create("parent");
        GameObject& child = GameObject::create("child");
        child.transform().setParent(&parent.transform());
        // Runs inside the engine's destructor, where creating an object must throw rather than add
        // one to a world being torn down.
        parent.addComponent<Probe>(journal, "p").onDestroyed = [&](Probe&) {
            try {
                GameObject::create("late");
            } catch (const std::logic_error&) {
                refused.emplace_back("create");
            }
        };
        child.addComponent<Probe>(journal, "c");
        journal.take();
    }
    // Disabling finishes for the whole tree before the first destroy, so onDestroy runs when the
    // other components are already disabled. Parents come before children in both passes.
    EXPECT_EQ(journal.take(), (Lines{"p.onDisable", "c.onDisable", "p.onDestroy", "c.onDestroy"}));
    EXPECT_EQ(refused, Lines{"create"});
}

TEST_F(EngineTest, QuitIsRequestedNotForced) {
    EXPECT_FALSE(engine.quitRequested());
    engine.requestQuit();
    EXPECT_TRUE(engine.quitRequested());
    driver.step();
    EXPECT_EQ(engine::Time::frameCount(), 1) << "the driver decides when to stop";
}

/* SCENES */

class EngineScenes : public EngineFixture {
public:
    // Registering only stores the builders; they run when a scene is loaded, so the awake and
    // enable lines appear at that point.
    EngineScenes() {
        engine.registerScene("Menu", [this] { probe(GameObject::create("menu"), "menu"); });
        engine.registerScene("Gameplay", [this] {
            GameObject& level = GameObject::create("level");
            probe(level, "level");
        });
    }
};

TEST_F(EngineScenes, LoadDestroysAllButSurvivorsAndBuildsTheNewScene) {
    engine.loadScene("Menu");
    GameObject& services = GameObject::create("[services]");
    GameObject& held = GameObject::create("held");
    held.transform().setParent(&services.transform());
    GameObject::dontDestroyOnLoad(held);  // marks its root: the child cannot survive alone
    probe(services, "services");
    EXPECT_EQ(engine.sceneName(), "Menu");
    driver.step();
    journal.take();

    engine.loadScene("Gameplay");
    // The old scene is gone before the new one is built. The services probe logs nothing because
    // its object survives, and level.start is missing because it waits for the next step.
    EXPECT_EQ(journal.take(), (Lines{"menu.onDisable", "menu.onDestroy", "level.awake", "level.onEnable"}));
    EXPECT_EQ(GameObject::find("menu"), nullptr);
    EXPECT_EQ(GameObject::find("[services]"), &services);
    EXPECT_EQ(GameObject::find("held"), &held);
    EXPECT_TRUE(services.survivesLoads());
    EXPECT_EQ(engine.sceneName(), "Gameplay");
}

TEST_F(EngineScenes, ChildTakenOutOfASurvivorStillSurvives) {
    GameObject& keeper = GameObject::create("keeper");
    GameObject& child = GameObject::create("child");
    child.transform().setParent(&keeper.transform());
    GameObject::dontDestroyOnLoad(keeper);
    // The mark was set on the parent, yet the child must keep surviving once it is a root of its
    // own.
    child.transform().setParent(nullptr);
    engine.loadScene("Menu");
    EXPECT_EQ(GameObject::find("child"), &child);
}

TEST_F(EngineScenes, LoadAskedDuringAFrameWaitsForItsEnd) {
    engine.loadScene("Menu");
    driver.step();
    journal.take();
    probe(GameObject::create("trigger"), "t").onUpdate = [this](Probe&) {
        engine.loadScene("Gameplay");
        EXPECT_NE(GameObject::find("menu"), nullptr) << "nothing is freed under a running callback";
    };
    journal.take();
    engine.setDrawHook([this] { journal.add("draw"); });
    driver.step();
    // The load is asked for in t.update, but late update and drawing still run on the old scene.
    // The trigger is no survivor, so it goes along with the menu.
    EXPECT_EQ(journal.take(), (Lines{"t.start", "menu.update", "t.update", "menu.lateUpdate", "t.lateUpdate",
                                     "draw", "menu.onDisable", "t.onDisable", "menu.onDestroy", "t.onDestroy",
                                     "level.awake", "level.onEnable"}));
    EXPECT_EQ(engine.sceneName(), "Gameplay");
}

TEST_F(EngineScenes, LoadAskedFromACallbackBetweenFramesWaitsForTheNextFrameEnd) {
    engine.loadScene("Menu");
    GameObject& listener = GameObject::create("listener");
    probe(listener, "l").onDisabled = [this](Probe&) { engine.loadScene("Gameplay"); };
    // Calls onDisabled outside a frame. Loading right there would destroy the listener while its
    // own callback is still running, so the scene name stays "Menu" until the step.
    listener.setActive(false);
    EXPECT_EQ(engine.sceneName(), "Menu");
    EXPECT_NE(engine.resolve(listener.id()), nullptr);
    driver.step();
    EXPECT_EQ(engine.sceneName(), "Gameplay");
}

TEST_F(EngineScenes, UnknownNamesAndLoadsFromBuildersAreRefused) {
    EXPECT_THROW(engine.loadScene("Nowhere"), std::invalid_argument);
    // Loading from a builder would start a second load within an unfinished one. The logic_error
    // passes out through the outer loadScene, and the load after it shows that no half-finished
    // state remains.
    engine.registerScene("Loop", [this] { engine.loadScene("Menu"); });
    EXPECT_THROW(engine.loadScene("Loop"), std::logic_error);
    engine.loadScene("Menu");  // the engine is still usable
    EXPECT_NE(GameObject::find("menu"), nullptr);
}

}  // namespace
