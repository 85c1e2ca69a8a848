/*
 * Checks when coroutines started on a component resume, how they nest and what ends them. A test
 * starts a routine on the probe, steps the headless driver, then reads the shared journal, where
 * probe callbacks, the draw hook and the routines write in the order they ran. That makes a
 * frame's order visible: start, update, routine step, lateUpdate, draw, end-of-frame step. Freed
 * coroutine frames show in the counter kept by Sentinel parameters. Starting a routine already
 * runs it up to its first wait, so tests that compare whole frames empty the journal first.
 */
#include "Probe.h"

#include "engine/Routine.h"
#include "engine/Time.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <variant>

namespace {

using engine::GameObject;
using engine::Routine;
using engine::Time;
using enginetest::EngineFixture;
using enginetest::Journal;
using enginetest::Probe;
using Lines = std::vector<std::string>;

// Counts live copies, so a test sees whether a coroutine frame holding one was freed.
struct Sentinel {
    // Not owned: the counter must outlive the copies, since the destructor writes through it.
    int* alive;
    explicit Sentinel(int* counter) : alive(counter) { ++*alive; }
    // With a copy constructor declared there is no implicit move, so moving a Sentinel into a
    // coroutine frame counts as a copy and the balance holds.
    Sentinel(const Sentinel& other) : alive(other.alive) { ++*alive; }
    Sentinel& operator=(const Sentinel&) = delete;
    ~Sentinel() { --*alive; }
};

// Has no end of its own. It writes number 0 while being started and one more in each later frame,
// so label n reaches n3 after three steps.
Routine noteEachFrame(Journal* journal, std::string label, Sentinel sentinel) {
    (void)sentinel;
    for (int i = 0;; ++i) {
        journal->add(label + std::to_string(i));
        co_await engine::WaitFrame{};
    }
}

Routine child(Journal* journal) {
    journal->add("child begins");
    co_await engine::WaitFrame{};
    journal->add("child ends");
}

// Without a wait it finishes inside the call that starts or awaits it.
Routine instant(Journal* journal) {
    journal->add("instant");
    co_return;
}

// The wait comes first so that the throw happens in a later frame's routine step and not inside
// startRoutine.
Routine thrower() {
    co_await engine::WaitFrame{};
    throw std::runtime_error("child failed");
}

Routine parent(Journal* journal) {
    journal->add("parent begins");
    co_await child(journal);
    journal->add("parent after child");
    co_await instant(journal);
    journal->add("parent after instant");
    try {
        co_await thrower();
    } catch (const std::exception& e) {
        journal->add(std::string("caught ") + e.what());
    }
    Routine kept = child(journal);
    co_await kept;
    co_await kept;  // already done: goes straight on
    journal->add("parent ends");
}

class RoutineTest : public EngineFixture {
public:
    GameObject& host = GameObject::create("host");
    Probe& probe0 = probe(host, "p");

    RoutineTest() {
        engine.setDrawHook([this] { journal.add("draw"); });
    }
};

/* WAITS */

using AnyWait = std::variant<engine::WaitFrame, engine::WaitSeconds, engine::WaitRealSeconds,
                             engine::WaitUntil, engine::WaitEndOfFrame>;

struct Resumed {
    std::int64_t frame = -1;
    std::string after;  // the journal line before the resumption: which step it came in
};

// co_await needs the concrete wait type, so the variant's index picks the branch. The case numbers
// follow the order of alternatives in AnyWait, with default standing for index 4, WaitEndOfFrame;
// a new order there needs a new order here.
Routine waitOnce(AnyWait wait, Journal* journal, Resumed* resumed) {
    switch (wait.index()) {
        case 0:
            co_await std::get<0>(wait);
            break;
        case 1:
            co_await std::get<1>(wait);
            break;
        case 2:
            co_await std::get<2>(wait);
            break;
        case 3:
            co_await std::get<3>(wait);
            break;
        default:
            co_await std::get<4>(wait);
            break;
    }
    resumed->frame = Time::frameCount();
    resumed->after = journal->lines.empty() ? "" : journal->lines.back();
}

struct WaitCase {
    const char* name;
    std::function<AnyWait()> wait;
    float timeScale;
    std::int64_t frame;  // -1: still waiting after 120 frames
    const char* after;   // "p.update": the routine step; "draw": the end-of-frame step
};

// The first step is frame 1. At 60 frames a second half a second is 30 steps; at half scale a step
// adds half as much scaled time, so the same wait takes 60, while real seconds keep to 30.
const WaitCase kWaitCases[] = {
    {"FrameResumesNextFrame", [] { return engine::WaitFrame{}; }, 1.0f, 1, "p.update"},
    {"FrameRunsOnAtScaleZero", [] { return engine::WaitFrame{}; }, 0.0f, 1, "p.update"},
    {"ZeroSecondsStillWaitsAFrame", [] { return engine::WaitSeconds{0}; }, 1.0f, 1, "p.update"},
    {"HalfSecondIsThirtySteps", [] { return engine::WaitSeconds{0.5}; }, 1.0f, 30, "p.update"},
    {"ScaledSecondsStretchAtHalfScale", [] { return engine::WaitSeconds{0.5}; }, 0.5f, 60, "p.update"},
    {"ScaledSecondsStandStillAtScaleZero", [] { return engine::WaitSeconds{0.5}; }, 0.0f, -1, ""},
    {"RealSecondsIgnoreTheScale", [] { return engine::WaitRealSeconds{0.5}; }, 0.5f, 30, "p.update"},
    {"RealSecondsRunOnAtScaleZero", [] { return engine::WaitRealSeconds{0.5}; }, 0.0f, 30, "p.update"},
    {"UntilChecksOncePerFrame", [] { return engine::WaitUntil{[] { return Time::frameCount() >= 5; }}; },
     1.0f, 5, "p.update"},
    {"UntilAlreadyTrueWaitsForTheNextFrame", [] { return engine::WaitUntil{[] { return true; }}; }, 0.0f, 1,
     "p.update"},
    {"EndOfFrameComesAfterDrawing", [] { return engine::WaitEndOfFrame{}; }, 1.0f, 1, "draw"},
};

class RoutineWait : public testing::TestWithParam<WaitCase> {};

// testing::Test leaves TestBody pure virtual; an empty one lets the parameterised test build the
// fixture as a local object.
struct RoutineScene : RoutineTest {
    void TestBody() override {}
};

TEST_P(RoutineWait, ResumesInTheExpectedFrameAndStep) {
    RoutineScene t;
    Time::setTimeScale(GetParam().timeScale);
    Resumed resumed;
    t.probe0.startRoutine(waitOnce(GetParam().wait(), &t.journal, &resumed));
    for (int i = 0; i < 120 && resumed.frame < 0; ++i) {
        t.driver.step();
    }
    EXPECT_EQ(resumed.frame, GetParam().frame);
    EXPECT_EQ(resumed.after, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Routine, RoutineWait, testing::ValuesIn(kWaitCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(RoutineTest, EndOfFrameWaitsAskedAfterLateUpdateOrAtTheEndItselfResolveToTheRightFrame) {
    Resumed fromLate;
    Resumed again;
    probe0.onLateUpdate = [&](Probe& self) {
        if (Time::frameCount() == 2) {
            // The lambda takes pointers as parameters instead of capturing: parameters are copied
            // into the coroutine frame, whereas captures would stay in the lambda object, a
            // temporary gone before the routine resumes.
            self.startRoutine([](Journal* j, Resumed* first, Resumed* second) -> Routine {
                co_await engine::WaitEndOfFrame{};
                first->frame = Time::frameCount();
                first->after = j->lines.back();
                co_await engine::WaitEndOfFrame{};
                second->frame = Time::frameCount();
            }(&journal, &fromLate, &again));
        }
    };
    driver.step(4);
    EXPECT_EQ(fromLate.frame, 2) << "asked in lateUpdate, it resumes after this frame's drawing";
    EXPECT_EQ(fromLate.after, "draw");
    EXPECT_EQ(again.frame, 3) << "asked at the end of a frame, it waits for the next frame's end";
}

// Frame 1 runs update before its routine step, and a wait asked in that update must not be met by
// the step right after it. The resumption therefore comes in frame 2.
TEST_F(RoutineTest, WaitFrameAskedDuringUpdateSkipsThatFramesRoutineStep) {
    Resumed resumed;
    probe0.onUpdate = [&](Probe& self) {
        if (Time::frameCount() == 1) {
            self.startRoutine(waitOnce(engine::WaitFrame{}, &journal, &resumed));
        }
    };
    driver.step(3);
    EXPECT_EQ(resumed.frame, 2);
}

/* NESTING */

TEST_F(RoutineTest, AwaitedRoutinesRunInPlaceAndPassTheirErrorsUp) {
    journal.take();
    probe0.startRoutine(parent(&journal));
    EXPECT_EQ(journal.take(), (Lines{"parent begins", "child begins"}))
        << "runs up to the first wait at once";
    // Step 1 carries child, parent and instant on without a frame between them, up to the wait in
    // thrower. Step 2 catches the error and starts the kept child, and step 3 ends both. Steps 4
    // and 5 hold just the probe's callbacks and the drawing.
    driver.step(5);
    EXPECT_EQ(journal.take(), (Lines{"p.start",      "p.update",
                                     "child ends",   "parent after child",
                                     "instant",      "parent after instant",
                                     "p.lateUpdate", "draw",
                                     "p.update",     "caught child failed",
                                     "child begins", "p.lateUpdate",
                                     "draw",         "p.update",
                                     "child ends",   "parent ends",
                                     "p.lateUpdate", "draw",
                                     "p.update",     "p.lateUpdate",
                                     "draw",         "p.update",
                                     "p.lateUpdate", "draw"}));
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
}

/* STOPPING */

TEST_F(RoutineTest, StopByHandleFreesTheFrameAndLeavesOthersRunning) {
    const engine::RoutineHandle a = probe0.startRoutine(noteEachFrame(&journal, "a", Sentinel(&alive)));
    const engine::RoutineHandle b = probe0.startRoutine(noteEachFrame(&journal, "b", Sentinel(&alive)));
    EXPECT_EQ(alive, 2);
    probe0.stopRoutine(a);
    EXPECT_EQ(alive, 1);
    EXPECT_FALSE(engine.isRoutineRunning(a));
    EXPECT_TRUE(engine.isRoutineRunning(b));
    probe0.stopRoutine(a);  // stale: nothing happens
    journal.take();
    driver.step();
    // b0 was written at the start and taken out above, so b goes on with b1.
    EXPECT_EQ(journal.take(), (Lines{"p.start", "p.update", "b1", "p.lateUpdate", "draw"}));
}

TEST_F(RoutineTest, StaleHandleNeverStopsTheRoutineThatReusedItsSlot) {
    const engine::RoutineHandle finished = probe0.startRoutine(instant(&journal));
    EXPECT_FALSE(engine.isRoutineRunning(finished));
    const engine::RoutineHandle fresh = probe0.startRoutine(noteEachFrame(&journal, "n", Sentinel(&alive)));
    EXPECT_EQ(fresh.index, finished.index) << "the slot is reused";
    // Both handles carry the same index, so a stop that went by the index alone would end the
    // fresh routine here.
    probe0.stopRoutine(finished);
    EXPECT_TRUE(engine.isRoutineRunning(fresh));
}

TEST_F(RoutineTest, AnotherComponentCannotStopIt) {
    Probe& other = probe(GameObject::create("other"), "o");
    const engine::RoutineHandle handle = probe0.startRoutine(noteEachFrame(&journal, "n", Sentinel(&alive)));
    other.stopRoutine(handle);
    other.stopAllRoutines();
    EXPECT_TRUE(engine.isRoutineRunning(handle));
    probe0.stopAllRoutines();
    EXPECT_EQ(alive, 0);
}

// A coroutine cannot be destroyed while its own code is running, so a stop from inside takes
// effect at the next co_await. Frame 1 still writes the line after the stop; frames 2 and 3 are
// there to show a wrong resumption.
TEST_F(RoutineTest, StoppingItselfRunsOnToTheNextSuspensionAndNeverResumes) {
    probe0.startRoutine([](Probe* self, Journal* j, Sentinel s) -> Routine {
        (void)s;
        co_await engine::WaitFrame{};
        self->stopAllRoutines();
        j->add("after stop");
        co_await engine::WaitFrame{};
        j->add("resumed after stop");
    }(&probe0, &journal, Sentinel(&alive)));
    driver.step(3);
    EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "after stop"), 1);
    EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "resumed after stop"), 0);
    EXPECT_EQ(alive, 0);
}

TEST_F(RoutineTest, DeactivationStopsThemAndDisablingOnlyTheComponentDoesNot) {
    probe0.startRoutine(noteEachFrame(&journal, "n", Sentinel(&alive)));
    probe0.setEnabled(false);
    driver.step();
    EXPECT_EQ(alive, 1);
    EXPECT_NE(std::find(journal.lines.begin(), journal.lines.end(), "n1"), journal.lines.end());
    host.setActive(false);
    EXPECT_EQ(alive, 0);
    host.setActive(true);
    journal.take();
    // The probe is still disabled from above, so this frame holds no probe callbacks either, just
    // the drawing.
    driver.step();
    EXPECT_EQ(journal.take(), (Lines{"draw"})) << "reactivation does not bring them back";
}

TEST_F(RoutineTest, DestroyKeepsThemFromResumingAndFreesThemAtTheEndOfTheFrame) {
    probe0.startRoutine(noteEachFrame(&journal, "n", Sentinel(&alive)));
    Resumed never;
    probe0.startRoutine(waitOnce(engine::WaitEndOfFrame{}, &journal, &never));
    // Destroying in update comes ahead of both steps that could resume the two routines, while the
    // object's own onDisable and onDestroy wait until after the drawing.
    probe0.onUpdate = [](Probe& self) { GameObject::destroy(self.gameObject()); };
    journal.take();
    driver.step();
    EXPECT_EQ(journal.take(), (Lines{"p.start", "p.update", "draw", "p.onDisable", "p.onDestroy"}))
        << "neither the routine step nor the end-of-frame step of that frame resumes them";
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(never.frame, -1);
}

TEST_F(RoutineTest, InactiveObjectRefusesToStartThemWithAWarning) {
    host.setActive(false);
    const engine::RoutineHandle handle = probe0.startRoutine(noteEachFrame(&journal, "n", Sentinel(&alive)));
    // The refused routine's frame is destroyed too, which brings alive back to 0, and the missing
    // n0 shows that its body did not begin.
    EXPECT_FALSE(engine.isRoutineRunning(handle));
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(journal.lines.empty() || journal.lines.back() != "n0");
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1u);
}

/* FAILURES */

TEST_F(RoutineTest, ThrowingRoutineOrConditionIsLoggedEndsAndSparesTheOthers) {
    probe0.startRoutine(noteEachFrame(&journal, "n", Sentinel(&alive)));
    probe0.startRoutine(thrower());
    // A null result pointer is enough here: the condition throws, so the lines after the wait are
    // not reached.
    probe0.startRoutine(waitOnce(
        engine::WaitUntil{[]() -> bool { throw std::runtime_error("bad condition"); }}, &journal, nullptr));
    driver.step(3);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 2u);
    EXPECT_TRUE(log.contains("child failed"));
    EXPECT_TRUE(log.contains("bad condition"));
    EXPECT_TRUE(log.contains("host"));
    EXPECT_EQ(engine.routines().runningCount(), 1u);
    EXPECT_NE(std::find(journal.lines.begin(), journal.lines.end(), "n3"), journal.lines.end());
}

TEST(RoutineLifetime, FramesAreFreedWhenNeverStartedAndWhenTheEngineGoes) {
    int alive = 0;
    {
        // The null journal is not touched, because the body does not run until the routine is
        // started.
        Routine unused = noteEachFrame(nullptr, "u", Sentinel(&alive));
        EXPECT_EQ(alive, 1) << "parameters live in the frame";
    }
    EXPECT_EQ(alive, 0);
    {
        // Declared before the engine, so that it still exists when the engine's teardown makes the
        // probe write to it.
        Journal journal;
        engine::Engine engine;
        Probe& p = GameObject::create("host").addComponent<Probe>(journal, "p");
        p.startRoutine(noteEachFrame(&journal, "n", Sentinel(&alive)));
        p.startRoutine(parent(&journal));
        engine::HeadlessDriver(engine).step(2);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(RoutineLifetime, EmptyRoutinesAreRefused) {
    Journal journal;
    engine::Engine engine;
    Probe& p = GameObject::create("host").addComponent<Probe>(journal, "p");
    Routine routine = instant(&journal);
    Routine taken = std::move(routine);
    // The move into taken left this routine empty, and starting an empty one throws instead of
    // returning a stale handle.
    EXPECT_THROW(p.startRoutine(std::move(routine)), std::invalid_argument);
}

}  // namespace
