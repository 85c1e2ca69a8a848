// The main thread drains every action the workers queued once per frame; this measures that drain.
#include "engine/Engine.h"
#include "engine/HeadlessDriver.h"
#include "services/bridge/CQueue.h"
#include "services/bridge/ThreadBehaviour.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int kActions = 10'000;

// The queue alone: fill it (not timed), then drain it.
void drainQueue(benchmark::State& state) {
    services::CQueue queue;
    std::int64_t sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kActions; ++i) {
            queue.add([&sum, i] { sum += i; });
        }
        state.ResumeTiming();
        queue.check();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kActions);
}
BENCHMARK(drainQueue)->Unit(benchmark::kMicrosecond);

// One whole headless frame whose main-thread object drains the queued actions.
void drainInFrame(benchmark::State& state) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    services::ThreadBehaviour::init(nullptr);
    std::int64_t sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kActions; ++i) {
            services::ThreadBehaviour::run([&sum, i] { sum += i; });
        }
        state.ResumeTiming();
        driver.step();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kActions);
}
BENCHMARK(drainInFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
