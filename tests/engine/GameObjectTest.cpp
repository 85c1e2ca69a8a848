/*
 * Drives game objects through frames and compares the order of component callbacks with the lines
 * they leave in a journal. Probes write those lines, such as "p.update", and can run a hook inside
 * a callback, which lets a test destroy or create objects in the middle of a frame. A driver step
 * runs frames, and taking the journal empties it, so tests take it once after the setup to leave
 * the setup's lines out. Destroying an object marks it and the step tears it down at the end of
 * the frame; posted messages likewise wait for a step, while sent ones arrive at once.
 */
#include "Probe.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

using engine::GameObject;
using engine::ObjectId;
using enginetest::EngineFixture;
using enginetest::Probe;
using Lines = std::vector<std::string>;

// Adds nothing of its own; it gives the suite its name, while the engine, driver, journal and log
// come with EngineFixture.
class GameObjectTest : public EngineFixture {};

/* DESTRUCTION */

TEST_F(GameObjectTest, DestroyWaitsForTheEndOfTheFrameAndTakesTheChildren) {
    GameObject& parent = GameObject::create("parent");
    GameObject& child = GameObject::create("child");
    GameObject& grandchild = GameObject::create("grandchild");
    GameObject& bystander = GameObject::create("bystander");
    // Builds a chain of three objects. The bystander stays outside it, to show that the rest of
    // the frame goes on as usual.
    child.transform().setParent(&parent.transform());
    grandchild.transform().setParent(&child.transform());
    Probe& p = probe(parent, "p");
    probe(child, "c");
    probe(grandchild, "g");
    probe(bystander, "b");
    // Copied now, because the references to these objects must not be used after the teardown.
    const ObjectId ids[] = {parent.id(), child.id(), grandchild.id()};
    // Gets the start callbacks out of the way, so the next journal holds just the frame in which
    // the destruction happens.
    driver.step();
    journal.take();

    // Destroys the object from within its own update. It must still resolve there, since the
    // callback is running on it.
    p.onUpdate = [](Probe& self) {
        GameObject::destroy(self.gameObject());
        EXPECT_NE(self.gameObject().engine().resolve(self.gameObject().id()), nullptr) << "still there";
    };
    driver.step();
    // The children are marked through their parent, so "c" and "g" do not update after "p" asks
    // for destruction, and "p" gets no lateUpdate. The whole family is disabled before the first
    // onDestroy runs.
    EXPECT_EQ(journal.take(), (Lines{"p.update", "b.update", "b.lateUpdate", "p.onDisable", "c.onDisable",
                                     "g.onDisable", "p.onDestroy", "c.onDestroy", "g.onDestroy"}))
        << "marked objects run nothing more; the teardown goes parent first";
    for (const ObjectId id : ids) {
        EXPECT_EQ(engine.resolve(id), nullptr);
    }
    EXPECT_EQ(engine.objectCount(), 1u);
    EXPECT_EQ(bystander.transform().childCount(), 0u);
}

TEST_F(GameObjectTest, StaleIdStaysDeadWhenItsSlotIsReused) {
    GameObject& first = GameObject::create("first");
    const ObjectId old = first.id();
    GameObject::destroy(first);
    driver.step();
    GameObject& second = GameObject::create("second");
    // The freed slot is used again, yet the old id finds nothing. The index alone therefore does
    // not identify an object, and code that keeps ids must compare the whole id.
    EXPECT_EQ(second.id().index, old.index);
    EXPECT_EQ(engine.resolve(old), nullptr);
    EXPECT_EQ(engine.resolve(second.id()), &second);
    // A default id means no object, also while slots are in use.
    EXPECT_EQ(engine.resolve(ObjectId{}), nullptr);
}

TEST_F(GameObjectTest, DestructionsCausedByOnDestroyHappenInTheSameFrame) {
    GameObject& a = GameObject::create("a");
    GameObject& b = GameObject::create("b");
    // Runs during the teardown of "a", when the walk over the frame is over. The newly marked "b"
    // must still go in this same step instead of waiting for another frame.
    probe(a, "a").onDestroyed = [&b](Probe&) { GameObject::destroy(b); };
    probe(b, "b");
    journal.take();
    GameObject::destroy(a);
    GameObject::destroy(a);  // twice: still one teardown
    driver.step();
    // Marked before its first frame, "a" has no start or update, but it was enabled on creation
    // and so still gets onDisable. "b" runs a normal frame first, as nothing has marked it yet.
    EXPECT_EQ(journal.take(), (Lines{"b.start", "b.update", "b.lateUpdate", "a.onDisable", "a.onDestroy",
                                     "b.onDisable", "b.onDestroy"}));
    EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(GameObjectTest, ChildTakenOutBeforeTheEndOfTheFrameSurvives) {
    GameObject& parent = GameObject::create("parent");
    GameObject& child = GameObject::create("child");
    child.transform().setParent(&parent.transform());
    GameObject::destroy(parent);
    // The child answers for its parent's mark. Because leaving the parent clears the answer again,
    // the state must follow the current tree and not be fixed at the time of the destroy call.
    EXPECT_TRUE(child.destroyRequested());
    child.transform().setParent(nullptr);
    EXPECT_FALSE(child.destroyRequested());
    const ObjectId id = child.id();
    driver.step();
    EXPECT_EQ(engine.resolve(id), &child);
}

TEST_F(GameObjectTest, ObjectsBeingTornDownRefuseNewComponentsAndParents) {
    GameObject& doomed = GameObject::create("doomed");
    GameObject& other = GameObject::create("other");
    std::vector<std::string> refused;
    // The hook runs inside onDestroy, the last moment at which user code can still reach the
    // object. Anything attached now would hang on an object about to vanish, so both calls must
    // throw.
    probe(doomed, "d").onDestroyed = [&](Probe& self) {
        try {
            self.gameObject().addComponent<Probe>(journal, "late");
        } catch (const std::logic_error&) {
            refused.emplace_back("addComponent");
        }
        // Tried apart from addComponent, so that the first exception does not skip this check.
        try {
            other.transform().setParent(&self.transform());
        } catch (const std::logic_error&) {
            refused.emplace_back("setParent");
        }
        self.gameObject().setActive(false);  // harmless: teardown delivered onDisable already
    };
    GameObject::destroy(doomed);
    driver.step();
    EXPECT_EQ(refused, (Lines{"addComponent", "setParent"}));
    // A count of one shows that the setActive call in the hook brought no second onDisable.
    EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "d.onDisable"), 1);
    // The refused setParent must leave the other object as it was, without a link to the dying
    // transform.
    EXPECT_EQ(other.transform().parent(), nullptr);
}

/* CREATION DURING A FRAME */

TEST_F(GameObjectTest, ObjectsMadeDuringTheWalkJoinItInTheNextFrame) {
    GameObject& maker = GameObject::create("maker");
    probe(maker, "m").onUpdate = [this](Probe&) {
        // True in the first frame only, so the hook makes a single object. The hook on "late"
        // works the same way: it sees two objects once "made" exists and three in the next frame.
        if (engine.objectCount() == 1) {
            probe(GameObject::create("made"), "new");
        }
    };
    probe(maker, "late").onLateUpdate = [this](Probe&) {
        if (engine.objectCount() == 2) {
            probe(GameObject::create("made late"), "newer");
        }
    };
    journal.take();
    driver.step(2);
    // The first ten lines are frame one. Awake and onEnable run at once when a probe is added,
    // while start waits: "new" is made during the update walk but gets neither update nor
    // lateUpdate in that frame. In frame two the start calls come before the first update.
    EXPECT_EQ(
        journal.take(),
        (Lines{"m.start",      "late.start",   "m.update",        "new.awake",      "new.onEnable",
               "late.update",  "m.lateUpdate", "late.lateUpdate", "newer.awake",    "newer.onEnable",
               "new.start",    "newer.start",  "m.update",        "late.update",    "new.update",
               "newer.update", "m.lateUpdate", "late.lateUpdate", "new.lateUpdate", "newer.lateUpdate"}));
}

/* FIND AND COMPONENTS */

struct Marker : engine::Component {
    // Tells markers of the same type apart, so a test can see which object a lookup returned.
    int value = 0;
    explicit Marker(int v) : value(v) {}
};
// A derived type for lookups through the base. Its 99 differs from the values given to plain
// markers.
struct SpecialMarker : Marker {
    SpecialMarker() : Marker(99) {}
};

TEST_F(GameObjectTest, FindSkipsInactiveAndMarkedObjects) {
    // Created first, so a search that did not skip inactive objects would return this one instead
    // of its active twin.
    GameObject& sleeping = GameObject::create("twin");
    GameObject& awake = GameObject::create("twin");
    GameObject& doomed = GameObject::create("doomed");
    sleeping.setActive(false);
    GameObject::destroy(doomed);
    EXPECT_EQ(GameObject::find("twin"), &awake);
    EXPECT_EQ(GameObject::find("doomed"), nullptr);
    EXPECT_EQ(GameObject::find("nobody"), nullptr);

    sleeping.addComponent<Marker>(1);
    awake.addComponent<Marker>(2);
    // Still allowed, as the object is marked but its teardown has not begun. The value 3 must not
    // come back from the searches below.
    doomed.addComponent<Marker>(3);
    ASSERT_NE(GameObject::findObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(GameObject::findObjectOfType<Marker>()->value, 2);
    // Including inactive objects brings back the earlier twin, with value 1.
    EXPECT_EQ(GameObject::findObjectOfType<Marker>(true)->value, 1);
    // Plain markers do not count as the derived type.
    EXPECT_EQ(GameObject::findObjectOfType<SpecialMarker>(), nullptr);
}

TEST_F(GameObjectTest, ComponentLookupsByTypeInOrderAndDepthFirst) {
    GameObject& root = GameObject::create("root");
    GameObject& first = GameObject::create("first");
    GameObject& deep = GameObject::create("deep");
    GameObject& second = GameObject::create("second");
    // The tree is root with first and second below it, and deep below first.
    first.transform().setParent(&root.transform());
    deep.transform().setParent(&first.transform());
    second.transform().setParent(&root.transform());
    root.addComponent<Marker>(1);
    root.addComponent<SpecialMarker>();
    deep.addComponent<SpecialMarker>();
    second.addComponent<SpecialMarker>().value = 2;

    EXPECT_EQ(root.getComponent<Marker>()->value, 1);
    EXPECT_EQ(root.getComponents<Marker>().size(), 2u) << "a derived type counts as its base";
    // The transform is found as a component like the others.
    EXPECT_EQ(root.getComponent<engine::Transform>(), &root.transform());
    EXPECT_EQ(first.getComponent<Marker>(), nullptr);
    // The object itself has no such component, so the search goes down to deep.
    EXPECT_EQ(first.getComponentInChildren<SpecialMarker>(), deep.getComponent<SpecialMarker>());
    deep.setActive(false);
    EXPECT_EQ(first.getComponentInChildren<SpecialMarker>(), nullptr);
    EXPECT_EQ(first.getComponentInChildren<SpecialMarker>(true), deep.getComponent<SpecialMarker>());
    // Gives root's own component a value that differs from the 99 and the 2 further down, to show
    // which one the search finds.
    root.getComponent<SpecialMarker>()->value = 0;
    EXPECT_EQ(root.getComponentInChildren<SpecialMarker>()->value, 0) << "itself first";
}

/* MESSAGES */

TEST_F(GameObjectTest, SendMessageReachesEveryComponentOfAnActiveObject) {
    GameObject& target = GameObject::create("target");
    probe(target, "a");
    // This onDisable line is taken out with the setup, which is why the last comparison has one
    // for "a" alone.
    probe(target, "b").setEnabled(false);
    journal.take();
    EXPECT_TRUE(target.sendMessage("hello", "x"));
    // The result tells whether a component accepted the message. Both probes still hear it, as
    // their lines show.
    EXPECT_FALSE(target.sendMessage("ignored", "y"));
    target.setActive(false);
    EXPECT_FALSE(target.sendMessage("hello", "z"));
    EXPECT_EQ(journal.take(),
              (Lines{"a.hello(x)", "b.hello(x)", "a.ignored(y)", "b.ignored(y)", "a.onDisable"}))
        << "the disabled component hears it too; the inactive object nothing";
}

TEST_F(GameObjectTest, PostedMessagesFromOtherThreadsArriveInOrderBeforeUpdate) {
    GameObject& receiver = GameObject::create("[receiver]");
    probe(receiver, "r");
    // Lets start pass, so the later journal holds the messages and one plain frame.
    driver.step();
    journal.take();

    std::thread sender([this] {
        for (int i = 0; i < 3; ++i) {
            engine.postMessage("[receiver]", "onNativeMessage", std::to_string(i));
        }
        // No object has this name. The message must end as a log entry and must not stop the
        // frame.
        engine.postMessage("[nobody]", "lost", "");
    });
    // With the sender finished, the messages are queued before the step. Their order is certain
    // because one thread posted them.
    sender.join();
    EXPECT_TRUE(journal.lines.empty()) << "nothing is delivered before the next frame";
    driver.step();
    EXPECT_EQ(journal.take(), (Lines{"r.onNativeMessage(0)", "r.onNativeMessage(1)", "r.onNativeMessage(2)",
                                     "r.update", "r.lateUpdate"}));
    EXPECT_TRUE(log.contains("[nobody]"));
}

TEST_F(GameObjectTest, ManyThreadsPostingAtOnceLoseNothing) {
    struct Counter : engine::Component {
        // A plain int is enough, as posting only queues a message: the handler runs in the step,
        // after the senders were joined.
        int received = 0;
        bool onMessage(std::string_view, std::string_view) override {
            ++received;
            return true;
        }
    };
    Counter& counter = GameObject::create("counter").addComponent<Counter>();
    std::atomic<bool> go{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&] {
            // Holds the threads back until the flag is set, so that they post at the same time and
            // not one after another.
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (int i = 0; i < 250; ++i) {
                engine.postMessage("counter", "tick", "");
            }
        });
    }
    go = true;
    for (std::thread& sender : senders) {
        sender.join();
    }
    driver.step();
    // Four threads with 250 messages each make 1000, and one step must deliver the lot.
    EXPECT_EQ(counter.received, 1000);
}

TEST_F(GameObjectTest, ThrowingMessageHandlerIsLoggedWhenPostedAndPassedOnWhenSent) {
    struct Fragile : engine::Component {
        bool onMessage(std::string_view, std::string_view argument) override {
            throw std::runtime_error(std::string(argument));
        }
    };
    GameObject& target = GameObject::create("fragile");
    target.addComponent<Fragile>();
    // A sent message has a caller who can handle the exception, so it passes through.
    EXPECT_THROW(target.sendMessage("m", "direct"), std::runtime_error);
    engine.postMessage("fragile", "m", "posted");
    driver.step();
    // A posted message has no caller left, so the step logs the exception and goes on. A count of
    // one also shows that the direct call logged nothing.
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.contains("posted"));
}

}  // namespace
