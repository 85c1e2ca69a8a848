// Frame cost of the object model: per-frame updates and routine steps over many objects, and the cost of
// objects that live for a single frame (spawned and destroyed, as shots and sparks are).
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/Transform.h"

#include <benchmark/benchmark.h>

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
    for (auto _ : state) {
        driver.step();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(frameWithObjects)->Arg(100)->Arg(1000)->Arg(10000);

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
