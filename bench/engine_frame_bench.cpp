// Frame cost of the object model: per-frame updates and routine steps over many objects, beside a plain
// loop over the same calls (the floor any object model has to pay), and the cost of objects that live for
// a single frame (spawned and destroyed, as shots and sparks are). Run interleaved, so that each ratio
// comes from one run:
//   engine_frame_bench --benchmark_enable_random_interleaving=true --benchmark_repetitions=10
#include "AllocationCounter.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/Transform.h"

#include <benchmark/benchmark.h>

#include <coroutine>
#include <vector>

namespace {

struct Drifter : engine::Component {
    void update() override {
        transform().setLocalPosition(transform().localPosition() +
                                     glm::vec3(0, engine::Time::deltaTime(), 0));
    }
};

engine::Routine tick() {
    while (true) {
        co_await engine::WaitFrame{};
    }
}

void frameWithObjects(benchmark::State& state) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    const auto count = state.range(0);
    for (std::int64_t i = 0; i < count; ++i) {
        engine::GameObject::create("drifter").addComponent<Drifter>().startRoutine(tick());
    }
    driver.step();
    const std::int64_t before = bench::allocations();
    for (auto _ : state) {
        driver.step();
    }
    state.counters["allocations/frame"] =
        static_cast<double>(bench::allocations() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(frameWithObjects)->Arg(100)->Arg(1000)->Arg(10000);

// The least coroutine that resumes once a frame: no scheduler, no waits, only the resumption.
struct BareRoutine {
    struct promise_type {
        BareRoutine get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept {}
    };
    std::coroutine_handle<promise_type> handle;
};

BareRoutine bareTick() {
    while (true) {
        co_await std::suspend_always{};
    }
}

// The frame above without the engine: the same components' update and lateUpdate called in turn from a
// plain list, and a coroutine per object resumed from another, in the engine's order (updates, routines,
// late updates).
void plainLoopOverTheSameCalls(benchmark::State& state) {
    engine::Engine engine;
    const auto count = state.range(0);
    std::vector<engine::Component*> components;
    std::vector<std::coroutine_handle<>> routines;
    for (std::int64_t i = 0; i < count; ++i) {
        components.push_back(&engine::GameObject::create("drifter").addComponent<Drifter>());
        routines.push_back(bareTick().handle);
        routines.back().resume();
    }
    for (auto _ : state) {
        for (engine::Component* component : components) {
            component->update();
        }
        for (std::coroutine_handle<> routine : routines) {
            routine.resume();
        }
        for (engine::Component* component : components) {
            component->lateUpdate();
        }
        benchmark::ClobberMemory();
    }
    for (std::coroutine_handle<> routine : routines) {
        routine.destroy();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(plainLoopOverTheSameCalls)->Arg(100)->Arg(1000)->Arg(10000);

void objectsLivingOneFrame(benchmark::State& state) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    const auto count = state.range(0);
    for (auto _ : state) {
        for (std::int64_t i = 0; i < count; ++i) {
            engine::GameObject& shot = engine::GameObject::create("shot");
            engine::GameObject::create("trail").transform().setParent(&shot.transform());
            shot.addComponent<Drifter>();
            engine::GameObject::destroy(shot);
        }
        driver.step();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(objectsLivingOneFrame)->Arg(100)->Arg(1000);

}  // namespace
