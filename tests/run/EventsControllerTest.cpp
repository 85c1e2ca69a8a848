// The bus: a firing reaches the listeners registered when it began, in the order added; listeners are
// known by (object, method).

#include "run/EventsController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::Event;
using game::EventsController;

// Checks the event bus with small recorders that append to one shared Log, so comparing its whole
// vector proves both who was called and in what sequence. One listener edits the event while it
// fires, which separates the running firing from the next. The other tests take listeners out by
// object and method, and use the static events of EventsController, whose listeners must be
// removed before the local objects they point to go away.
struct Log {
    std::vector<std::string> calls;
};

struct Listener {
    Listener(Log& into, std::string called) : log(into), name(std::move(called)) {}
    void onValue(int v) { log.calls.push_back(name + ":" + std::to_string(v)); }
    void onOther(int v) { log.calls.push_back(name + " other:" + std::to_string(v)); }
    Log& log;
    std::string name;
};

// Removes itself (and another) while the event fires; adds a newcomer.
struct Meddler {
    Meddler(Event<int>& e, Listener& removed, Listener& added, Log& into)
        : event(e), victim(removed), newcomer(added), log(into) {}
    void onValue(int v) {
        log.calls.push_back("meddler:" + std::to_string(v));
        event.remove(this, &Meddler::onValue);
        // The victim was added after the meddler, so its turn has not come yet when it is taken
        // out here, and it is still called in this firing.
        event.remove(&victim, &Listener::onValue);
        event.add(&newcomer, &Listener::onValue);
    }
    Event<int>& event;
    Listener& victim;
    Listener& newcomer;
    Log& log;
};

TEST(EventBus, AFiringReachesTheListenersOfItsStartInOrderChangesCountFromTheNext) {
    Event<int> event;
    Log log;
    Listener a(log, "a");
    Listener b(log, "b");
    Listener late(log, "late");
    Meddler meddler(event, b, late, log);
    event.add(&a, &Listener::onValue);
    event.add(&meddler, &Meddler::onValue);
    event.add(&b, &Listener::onValue);

    event.fire(1);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a:1", "meddler:1", "b:1"}));
    log.calls.clear();
    // The edited list is now in force: a stays, the meddler and b are gone, and late was appended
    // at the end.
    event.fire(2);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a:2", "late:2"}));
}

TEST(EventBus, AListenerIsItsObjectAndMethod) {
    Event<int> event;
    Log log;
    Listener a(log, "a");
    Listener b(log, "b");
    event.add(&a, &Listener::onValue);
    event.add(&a, &Listener::onOther);
    event.add(&b, &Listener::onValue);
    event.remove(&a, &Listener::onValue);  // a handler made afresh for the same pair takes out the first
    event.remove(&b, &Listener::onOther);  // never added: nothing
    event.fire(7);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a other:7", "b:7"}));
    EXPECT_TRUE(event.contains(&b, &Listener::onValue));
    EXPECT_FALSE(event.contains(&a, &Listener::onValue));
}

struct PaletteListener {
    void onPalette(const game::ColorSet*) { ++calls; }
    int calls = 0;
};

TEST(EventBus, EventsWithoutListenersDoNothingAndThePaletteEventsAreSeparate) {
    EventsController::TriggerOnScreenAspectRatioChanged();
    PaletteListener changed;
    PaletteListener initialized;
    EventsController::OnColorSetChanged.add(&changed, &PaletteListener::onPalette);
    EventsController::OnColorSetInitialized.add(&initialized, &PaletteListener::onPalette);
    // Two firings against one: unequal counts would show a call that went to the wrong event.
    EventsController::TriggerOnColorSetInitialized(nullptr);
    EventsController::TriggerOnColorSetInitialized(nullptr);
    EventsController::TriggerOnColorSetChanged(nullptr);
    // The events are static and outlast this test, so a later firing would call through pointers
    // to dead locals.
    EventsController::OnColorSetChanged.remove(&changed, &PaletteListener::onPalette);
    EventsController::OnColorSetInitialized.remove(&initialized, &PaletteListener::onPalette);
    EXPECT_EQ(changed.calls, 1);
    EXPECT_EQ(initialized.calls, 2);
    // Both palette events share one type and stay apart only as separate objects, while the two
    // dash events differ in type.
    static_assert(std::is_same_v<decltype(EventsController::OnColorSetInitialized),
                                 EventsController::OnColorSetChangedEvent>);
    static_assert(!std::is_same_v<EventsController::OnPlayerDashStartedEvent,
                                  EventsController::OnPlayerChainDashStartedEvent>);
}

}  // namespace
