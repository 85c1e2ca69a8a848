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
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

struct Pending {
    std::string method;
    RoutineHandle routine;
};

// Calls in flight per component, for cancel and isInvoking. Entries whose routine ended are dropped as
// the table is used; routine handles restart with each engine, so the table does too.
struct Table {
    const Engine* engine = nullptr;
    std::unordered_map<const Component*, std::vector<Pending>> calls;

    std::unordered_map<const Component*, std::vector<Pending>>& current() {
        Engine* now = Engine::tryCurrent();
        if (now != engine) {
            engine = now;
            calls.clear();
        }
        if (now != nullptr) {
            for (auto it = calls.begin(); it != calls.end();) {
                std::erase_if(it->second,
                              [now](const Pending& p) { return !now->isRoutineRunning(p.routine); });
                it = it->second.empty() ? calls.erase(it) : std::next(it);
            }
        }
        return calls;
    }
};

Table& table() {
    static Table instance;
    return instance;
}

// Repeats keep to their schedule (start + seconds + n * rate) rather than drifting by a frame each time.
Routine callLater(Component* component, std::function<void(Component&)> call, double seconds,
                  double repeatRate) {
    double due = Time::time() + seconds;
    co_await WaitSeconds{seconds};
    call(*component);
    while (repeatRate > 0) {
        due += repeatRate;
        co_await WaitSeconds{std::max(0.0, due - Time::time())};
        call(*component);
    }
}

void schedule(Component& component, std::string_view method, float seconds, float repeatRate) {
    const TypeInfo* type = TypeRegistry::global().find(std::type_index(typeid(component)));
    const std::function<void(Component&)>* call = type != nullptr ? type->method(method) : nullptr;
    if (call == nullptr) {
        Log::error("Invoke: {} has no method '{}' registered",
                   type != nullptr ? type->name() : typeid(component).name(), method);
        return;
    }
    auto& calls = table().current();
    const RoutineHandle handle = component.startRoutine(callLater(&component, *call, seconds, repeatRate));
    calls[&component].push_back({std::string(method), handle});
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
    auto& calls = table().current();
    const auto found = calls.find(&component);
    if (found == calls.end()) {
        return;
    }
    for (const Pending& pending : found->second) {
        component.stopRoutine(pending.routine);
    }
    calls.erase(found);
}

void Invoke::cancel(Component& component, std::string_view method) {
    auto& calls = table().current();
    const auto found = calls.find(&component);
    if (found == calls.end()) {
        return;
    }
    std::erase_if(found->second, [&](const Pending& pending) {
        if (pending.method != method) {
            return false;
        }
        component.stopRoutine(pending.routine);
        return true;
    });
}

bool Invoke::isInvoking(const Component& component, std::string_view method) {
    auto& calls = table().current();
    const auto found = calls.find(&component);
    if (found == calls.end()) {
        return false;
    }
    for (const Pending& pending : found->second) {
        if (pending.method == method) {
            return true;
        }
    }
    return false;
}

bool Invoke::isInvoking(const Component& component) {
    auto& calls = table().current();
    return calls.contains(&component);
}

}  // namespace engine
