/*
 * Checks the bridge from worker threads to the main thread and the forwarding of application
 * events to the services facade. Actions queued from any thread wait until the driver steps a
 * frame, in which the archive manager updates first and the queue is drained after it. The same
 * object runs timers in game time and passes pause, focus and quit on to the core. Recording
 * doubles write to shared lists, whose order the tests compare.
 */
#include "services/bridge/ThreadBehaviour.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Time.h"
#include "engine/Workers.h"
#include "services/BaseCore.h"
#include "services/assets/AssetBundleManager.h"
#include "services/bridge/BGTask.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using engine::LogLevel;
using services::ThreadBehaviour;
using testing_support::LogCapture;
using Steps = std::vector<std::string>;

namespace {

// Marks in the shared log when the archive update ran, so its place relative to the queued actions
// can be compared.
class RecordingArchives : public services::AssetBundleManager {
public:
    RecordingArchives(services::BaseCore& core, Steps& log) : AssetBundleManager(core), steps(log) {}
    void onUpdate() override { steps.push_back("archives"); }

private:
    Steps& steps;
};

class RecordingCore : public services::BaseCore {
public:
    Steps changes;

protected:
    void onPause() override { changes.push_back("pause"); }
    void onResume() override { changes.push_back("resume"); }
};

class MainThreadQueue : public testing::Test {
protected:
    // One frame runs here in advance and its log is thrown away, so the first step of a test
    // contributes exactly one "archives" entry.
    void SetUp() override {
        ThreadBehaviour::init(&core);
        ThreadBehaviour::setAssetBundleLoader(&archives);
        driver.step();
        steps.clear();
    }
    void TearDown() override {
        // Worker jobs capture locals and members by reference, so none may still run when the
        // fixture goes away.
        engine::workers::waitIdle();
        // The time scale is static and would otherwise carry over into the next test.
        engine::Time::setTimeScale(1.0F);
    }

    // The order of these members matters. The archives double takes references to the log and the
    // core, so it comes after both; the engine comes later still and is thus destroyed before the
    // core and archives its object was given.
    Steps steps;
    RecordingCore core;
    RecordingArchives archives{core, steps};
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
};

TEST_F(MainThreadQueue, AWorkerResultRunsOnTheMainThreadAtTheNextDrainAfterTheArchiveUpdate) {
    std::thread::id ranOn;
    services::BGTask::Run([&] {
        ThreadBehaviour::run([&] {
            steps.push_back("result");
            ranOn = std::this_thread::get_id();
        });
    });
    // Once the workers are idle the action has certainly been queued, so the empty log proves that
    // it waits for the frame and is not merely late.
    engine::workers::waitIdle();
    EXPECT_TRUE(steps.empty());

    driver.step();

    EXPECT_EQ(steps, (Steps{"archives", "result"}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(MainThreadQueue, ActionsRunInOrderAndOneQueuedDuringTheDrainRunsInTheSameDrain) {
    ThreadBehaviour::run([&] {
        steps.push_back("first");
        ThreadBehaviour::run([&] { steps.push_back("queued by first"); });
    });
    ThreadBehaviour::run([&] { steps.push_back("second"); });

    driver.step();

    // The nested action joins the end of the queue, behind "second", which was already waiting.
    EXPECT_EQ(steps, (Steps{"archives", "first", "second", "queued by first"}));
}

TEST_F(MainThreadQueue, AThrowingActionEndsThisFramesDrainAndTheRestRunNextFrame) {
    LogCapture log;
    ThreadBehaviour::run([&] { steps.push_back("before"); });
    ThreadBehaviour::run([] { throw std::runtime_error("decoder broke"); });
    ThreadBehaviour::run([&] { steps.push_back("after"); });

    driver.step();
    EXPECT_EQ(steps, (Steps{"archives", "before"}));
    EXPECT_EQ(log.count(LogLevel::Error, "decoder broke"), 1);
    EXPECT_EQ(log.lines().size(), 1U);

    driver.step();
    // The throwing action is gone from the queue: the second frame goes straight to "after" and
    // logs no second attempt.
    EXPECT_EQ(steps, (Steps{"archives", "before", "archives", "after"}));
}

TEST_F(MainThreadQueue, TheObjectIsMadeOnceHiddenAndSurvivesSceneLoads) {
    ThreadBehaviour& behaviour = ThreadBehaviour::getInstance(nullptr);
    EXPECT_EQ(&behaviour, ThreadBehaviour::tryInstance());
    EXPECT_EQ(behaviour.gameObject().name(), ThreadBehaviour::OBJECT_NAME);
    EXPECT_TRUE(behaviour.gameObject().hidden());

    engine.registerScene("Next", [] {});
    engine.loadScene("Next");
    driver.step();

    EXPECT_EQ(ThreadBehaviour::tryInstance(), &behaviour);
    // The facade given first stays: the later getInstance(nullptr) did not replace it.
    core.setActiveState(true);
    engine.notifyPause(true);
    driver.step();
    EXPECT_EQ(core.changes, (Steps{"resume", "pause"}));
}

TEST_F(MainThreadQueue, TimersWaitScaledGameTime) {
    int fired = 0;
    ThreadBehaviour::waitForSeconds(1.0, [&] { ++fired; });

    driver.runFor(0.9);
    EXPECT_EQ(fired, 0);
    driver.runFor(0.2);
    EXPECT_EQ(fired, 1);

    // Scale 0 stops the timer for all 5 seconds. At scale 0.5, 0.9 seconds count as 0.45, still
    // short of 0.5; another 0.2 add 0.1 and reach 0.55, so it fires.
    ThreadBehaviour::waitForSeconds(0.5, [&] { ++fired; });
    engine::Time::setTimeScale(0.0F);
    driver.runFor(5.0);
    EXPECT_EQ(fired, 1);
    engine::Time::setTimeScale(0.5F);
    driver.runFor(0.9);
    EXPECT_EQ(fired, 1);
    driver.runFor(0.2);
    EXPECT_EQ(fired, 2);

    // A timer fires once and does not repeat.
    driver.runFor(3.0);
    EXPECT_EQ(fired, 2);
}

TEST_F(MainThreadQueue, PauseFocusAndQuitReachTheFacadeOnlyAsChanges) {
    // The core has to be active first, since only a change is reported; clearing then drops the
    // "resume" this causes.
    core.setActiveState(true);
    core.changes.clear();

    const auto notify = [&](auto&& what) {
        what();
        driver.step();
    };
    notify([&] { engine.notifyPause(true); });
    notify([&] { engine.notifyFocus(false); });
    // Losing focus while already paused adds no second "pause".
    EXPECT_EQ(core.changes, Steps{"pause"});
    EXPECT_FALSE(core.isActive());

    notify([&] { engine.notifyFocus(true); });
    notify([&] { engine.notifyPause(false); });
    EXPECT_EQ(core.changes, (Steps{"pause", "resume"}));
    EXPECT_TRUE(core.isActive());

    notify([&] { engine.notifyQuit(); });
    EXPECT_EQ(core.changes, (Steps{"pause", "resume", "pause"}));
}

// Uses no fixture, whose SetUp would call init. An action queued too early is lost for good, as
// the later init does not bring it back, while a timer is refused with an exception.
TEST(MainThreadQueueBeforeInit, ActionsAreDroppedAndTimersRefused) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    int ran = 0;
    ThreadBehaviour::run([&] { ++ran; });
    EXPECT_THROW(ThreadBehaviour::waitForSeconds(0.1, [&] { ++ran; }), std::logic_error);

    ThreadBehaviour::init(nullptr);
    driver.runFor(0.5);

    EXPECT_EQ(ran, 0);
}

}  // namespace
