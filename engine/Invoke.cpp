#include "engine/Invoke.h"

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"

#include <algorithm>
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

namespace {

using Method = std::function<void(Component&)>;

// The registered method of a component's type, none when it has no such method.
const Method* methodOf(const Component& component, std::string_view method) {
    const TypeInfo* type = TypeRegistry::global().find(std::type_index(typeid(component)));
    return type != nullptr ? type->method(method) : nullptr;
}

struct Pending {
    const Component* component;
    const Method* method;  // the registry's own: it names the method and outlives the call
    RoutineHandle routine;
};

// Calls in flight, for cancel and isInvoking: a flat list, as only a few are in flight at a time, whose
// room is kept so that scheduling allocates nothing once warm. Entries whose routine ended are dropped as
// the table is used; routine handles restart with each engine, so the table does too.
struct Table {
    const Engine* engine = nullptr;
    std::vector<Pending> calls;

    std::vector<Pending>& current() {
        Engine* now = Engine::tryCurrent();
        if (now != engine) {
            engine = now;
            calls.clear();
        }
        if (now != nullptr) {
            std::erase_if(calls, [now](const Pending& p) { return !now->isRoutineRunning(p.routine); });
        }
        return calls;
    }
};

Table& table() {
    static Table instance;
    return instance;
}

// Repeats keep to their schedule (start + seconds + n * rate) rather than drifting by a frame each time.
Routine callLater(Component* component, const Method* call, double seconds, double repeatRate) {
    double due = Time::time() + seconds;
    co_await WaitSeconds{seconds};
    (*call)(*component);
    if (repeatRate <= 0.0) {
        co_return;
    }
    for (;;) {
        due += repeatRate;
        co_await WaitSeconds{std::max(0.0, due - Time::time())};
        (*call)(*component);
    }
}

void schedule(Component& component, std::string_view method, float seconds, float repeatRate) {
    const Method* call = methodOf(component, method);
    if (call == nullptr) {
        const TypeInfo* type = TypeRegistry::global().find(std::type_index(typeid(component)));
        Log::error("Invoke: {} has no method '{}' registered",
                   type != nullptr ? type->name() : typeid(component).name(), method);
        return;
    }
    auto& calls = table().current();
    const RoutineHandle handle = component.startRoutine(callLater(&component, call, seconds, repeatRate));
    calls.push_back({&component, call, handle});
}

}  // namespace

void Invoke::invoke(Component& component, std::string_view method, float seconds) {
    schedule(component, method, seconds, 0.0f);
}

void Invoke::invokeRepeating(Component& component, std::string_view method, float seconds, float repeatRate) {
    if (!(repeatRate > 0.0f)) {
        Log::error("Invoke: repeat rate of '{}' must be above 0", method);
        return;
    }
    schedule(component, method, seconds, repeatRate);
}

void Invoke::cancel(Component& component) {
    std::erase_if(table().current(), [&](const Pending& pending) {
        if (pending.component != &component) {
            return false;
        }
        component.stopRoutine(pending.routine);
        return true;
    });
}

void Invoke::cancel(Component& component, std::string_view method) {
    const Method* call = methodOf(component, method);
    std::erase_if(table().current(), [&](const Pending& pending) {
        if (pending.component != &component || pending.method != call) {
            return false;
        }
        component.stopRoutine(pending.routine);
        return true;
    });
}

bool Invoke::isInvoking(const Component& component, std::string_view method) {
    const Method* call = methodOf(component, method);
    const auto& calls = table().current();
    return std::any_of(calls.begin(), calls.end(), [&](const Pending& pending) {
        return pending.component == &component && pending.method == call;
    });
}

bool Invoke::isInvoking(const Component& component) {
    const auto& calls = table().current();
    return std::any_of(calls.begin(), calls.end(),
                       [&](const Pending& pending) { return pending.component == &component; });
}

}  // namespace engine
