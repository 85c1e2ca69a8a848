/*
 * Drives game objects through scripted steps and compares the journal of callbacks with an
 * expected list. A table case is a lambda plus its expected lines: the parameterized test builds a
 * LifecycleScript, hands it to the lambda and takes the journal at the end. The throwing-callback
 * and notification tests use the fixture directly and empty the journal after their setup, so that
 * the comparison holds just the callbacks under test.
 */
#include "Probe.h"

#include <stdexcept>

namespace {

using engine::GameObject;
using enginetest::EngineFixture;
using enginetest::Probe;

using Lines = std::vector<std::string>;

class ComponentLifecycle : public EngineFixture {};

// Each script marks the frame boundaries with "|", so the table shows what happens in which frame.
class LifecycleScript : public EngineFixture {
public:
    // The bar goes in before the step, so callbacks set off by a script between two frames appear
    // ahead of the next bar.
    void frame() {
        mark("|");
        driver.step();
    }
    // GoogleTest leaves TestBody pure virtual, so without this body the table test could not make
    // a LifecycleScript as a plain local. Made that way, only its constructor and destructor run,
    // not SetUp or TearDown.
    void TestBody() override {}
};

struct LifecycleCase {
    // Becomes part of the test's name, so it must be unique in the table and hold just letters,
    // digits or underscores.
    const char* name;
    std::function<void(LifecycleScript&)> script;
    Lines expected;
};

class ComponentLifecycleOrder : public testing::TestWithParam<LifecycleCase> {};

const LifecycleCase kLifecycleCases[] = {
    {"AddedToActiveObject",
     [](auto& t) {
         t.probe(GameObject::create("a"), "p");
         t.frame();
         t.frame();
     },
     {"p.awake", "p.onEnable", "|", "p.start", "p.update", "p.lateUpdate", "|", "p.update", "p.lateUpdate"}},
    {"AddedToInactiveObjectWaitsForActivation",
     [](auto& t) {
         GameObject& a = GameObject::create("a");
         a.setActive(false);
         t.probe(a, "p");
         t.frame();
         t.mark("activate");
         // Awake and onEnable run inside this call, before the next bar; start still waits for the
         // frame.
         a.setActive(true);
         t.frame();
     },
     {"|", "activate", "p.awake", "p.onEnable", "|", "p.start", "p.update", "p.lateUpdate"}},
    {"DisabledComponentAwakesButStartsWhenEnabled",
     [](auto& t) {
         GameObject& a = GameObject::create("a");
         Probe& p = t.probe(a, "p");
         // The probe was enabled when added, so awake and onEnable have already run and this adds
         // onDisable. The pending start survives the empty frame.
         p.setEnabled(false);
         t.frame();
         t.mark("enable");
         p.setEnabled(true);
         t.frame();
     },
     {"p.awake", "p.onEnable", "p.onDisable", "|", "enable", "p.onEnable", "|", "p.start", "p.update",
      "p.lateUpdate"}},
    {"DeactivationPairsWithReactivationWithoutSecondAwakeOrStart",
     [](auto& t) {
         GameObject& a = GameObject::create("a");
         t.probe(a, "p");
         t.frame();
         a.setActive(false);
         t.frame();
         a.setActive(true);
         t.frame();
     },
     {"p.awake", "p.onEnable", "|", "p.start", "p.update", "p.lateUpdate", "p.onDisable", "|", "p.onEnable",
      "|", "p.update", "p.lateUpdate"}},
    {"AddedDuringUpdateStartsInTheNextFrame",
     [](auto& t) {
         GameObject& a = GameObject::create("a");
         Probe& p = t.probe(a, "p");
         p.onUpdate = [&t](Probe& self) {
             // Keeps the hook from adding a probe in every frame: the count is 1 in the first
             // update and 2 in the second.
             if (self.gameObject().getComponents<Probe>().size() == 1) {
                 t.probe(self.gameObject(), "q");
             }
         };
         t.frame();
         t.frame();
     },
     {"p.awake", "p.onEnable", "|", "p.start", "p.update", "q.awake", "q.onEnable", "p.lateUpdate", "|",
      "q.start", "p.update", "q.update", "p.lateUpdate", "q.lateUpdate"}},
    {"DestroyedBeforeItsFirstFrameNeverStarts",
     [](auto& t) {
         GameObject& a = GameObject::create("a");
         t.probe(a, "p");
         // Destruction waits for the step, which is why onDisable and onDestroy come after the
         // bar.
         GameObject::destroy(a);
         t.frame();
     },
     {"p.awake", "p.onEnable", "|", "p.onDisable", "p.onDestroy"}},
    {"InactiveObjectDestroyedGetsNoCallbacks",
     [](auto& t) {
         GameObject& a = GameObject::create("a");
         a.setActive(false);
         t.probe(a, "p");
         // The probe never awoke, so it gets no onDestroy either.
         GameObject::destroy(a);
         t.frame();
     },
     {"|"}},
    {"DisabledInAwakeIsNeverEnabled",
     [](auto& t) {
         GameObject& a = GameObject::create("a");
         GameObject::create("b");
         Probe& p = t.probe(a, "p");
         (void)p;
         a.setActive(false);
         // Added while the object is inactive, so that awake has not run yet and the hook can
         // still be set.
         Probe& q = t.probe(a, "q");
         q.onAwake = [](Probe& self) { self.setEnabled(false); };
         a.setActive(true);
         t.frame();
     },
     {"p.awake", "p.onEnable", "p.onDisable", "p.onEnable", "q.awake", "|", "p.start", "p.update",
      "p.lateUpdate"}},
    {"OnEnableThatDeactivatesItsObjectStillGetsOnDisable",
     [](auto& t) {
         GameObject& a = GameObject::create("a");
         a.setActive(false);
         Probe& p = t.probe(a, "p");
         t.probe(a, "q");
         // Deactivates the object halfway through its activation. The walk must stop there: q
         // comes after p and leaves no line at all.
         p.onEnabled = [](Probe& self) { self.gameObject().setActive(false); };
         a.setActive(true);
         t.frame();
     },
     {"p.awake", "p.onEnable", "p.onDisable", "|"}},
    {"ParentDeactivationReachesChildrenAndSparesInactiveOnes",
     [](auto& t) {
         GameObject& parent = GameObject::create("parent");
         GameObject& child = GameObject::create("child");
         GameObject& sleeper = GameObject::create("sleeper");
         child.transform().setParent(&parent.transform());
         sleeper.transform().setParent(&parent.transform());
         // Its own inactive flag outlasts the parent's switching off and on, so "s" never appears.
         sleeper.setActive(false);
         t.probe(parent, "p");
         t.probe(child, "c");
         t.probe(sleeper, "s");
         t.mark("off");
         parent.setActive(false);
         t.mark("on");
         parent.setActive(true);
     },
     {"p.awake", "p.onEnable", "c.awake", "c.onEnable", "off", "p.onDisable", "c.onDisable", "on",
      "p.onEnable", "c.onEnable"}},
};

TEST_P(ComponentLifecycleOrder, FollowsTheTable) {
    LifecycleScript run;
    GetParam().script(run);
    // Taken while the script is still alive, so nothing its destructor might journal can get into
    // the comparison.
    EXPECT_EQ(run.journal.take(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ComponentLifecycle, ComponentLifecycleOrder, testing::ValuesIn(kLifecycleCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ComponentLifecycle, ConstructorAlreadyKnowsItsObject) {
    struct Named : engine::Component {
        std::string seen;
        // Runs before addComponent returns, so the object must be known by the time the base class
        // is constructed.
        Named() : seen(gameObject().name()) {}
    };
    GameObject& a = GameObject::create("holder");
    EXPECT_EQ(a.addComponent<Named>().seen, "holder");
    struct Loose : engine::Component {};
    // Built without addComponent, so it has no object, and the earlier addComponent must not have
    // left one behind for it.
    Loose loose;
    EXPECT_THROW((void)loose.gameObject(), std::logic_error);
}

TEST_F(ComponentLifecycle, ThrowingCallbackIsLoggedOnceAndTheFrameGoesOn) {
    GameObject& a = GameObject::create("faulty");
    // Added before "good", so that the lines of "good" prove the loop went on after the throw.
    Probe& bad = probe(a, "bad");
    probe(a, "good");
    bad.onUpdate = [](Probe&) { throw std::runtime_error("boom"); };
    journal.take();
    driver.step();
    EXPECT_EQ(journal.take(), (Lines{"bad.start", "good.start", "bad.update", "good.update", "bad.lateUpdate",
                                     "good.lateUpdate"}));
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.contains("update")) << "names the callback";
    EXPECT_TRUE(log.contains("faulty")) << "names the object";
    EXPECT_TRUE(log.contains("boom"));
}

TEST_F(ComponentLifecycle, ApplicationNotificationsReachEveryComponentOfActiveObjects) {
    GameObject& a = GameObject::create("a");
    GameObject& b = GameObject::create("b");
    GameObject& hidden = GameObject::create("hidden");
    probe(a, "a");
    // Disabled on an active object: notifications still reach it, as they depend on the object's
    // state alone.
    probe(b, "b").setEnabled(false);
    probe(hidden, "h");
    hidden.setActive(false);
    journal.take();
    engine.notifyPause(true);
    engine.notifyPause(false);
    engine.notifyFocus(false);
    engine.notifyFocus(true);
    engine.notifyQuit();
    EXPECT_EQ(journal.take(), (Lines{"a.pause", "b.pause", "a.resume", "b.resume", "a.blur", "b.blur",
                                     "a.focus", "b.focus", "a.quit", "b.quit"}));
}

}  // namespace
