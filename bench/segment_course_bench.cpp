// A headless campaign course of standard segments flown by the test pilot: the whole game logic of one
// frame (the ship, the camera, the spawner's activation and removal, every wall's motion, the physics
// step), and the allocations the game makes per segment once its pools are warm. The pilot's own work is
// outside both figures.
// This file replaces the global allocation functions with a counting malloc and free, a pairing the compiler
// cannot see through once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "level/CourseFixture.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long long> allocations{0};

const std::vector<std::string>& driftCourse() {
    static const std::vector<std::string> names = {
        "segments/z1/collect_a", "segments/z1/collect_b", "segments/z1/fast_a",
        "segments/z1/fast_b",    "segments/z1/slow_a",    "segments/z1/slow_b",
        "segments/z1/special_a", "segments/z1/special_b", "segments/z1/sprint"};
    return names;
}

class Course : public leveltest::CourseFixture {
public:
    int completed = 0;
    Course() : leveltest::CourseFixture(1.0 / 60.0) {
        use(driftCourse());
        start();
        game::EventsController::OnSegmentCompleted.add(this, &Course::heard);
    }
    ~Course() override { game::EventsController::OnSegmentCompleted.remove(this, &Course::heard); }
    // One frame: the pilot decides, then the game runs (timed and counted).
    double frame() {
        pilotFrame();
        counting = true;
        const auto t0 = std::chrono::steady_clock::now();
        driver.step();
        const auto t1 = std::chrono::steady_clock::now();
        counting = false;
        return std::chrono::duration<double>(t1 - t0).count();
    }
    void warmUp(int segments) {
        while (completed < segments && !dead()) {
            frame();
        }
    }

private:
    void heard(game::SegmentBase*, game::SegmentBase*) { ++completed; }
};

void BM_CourseFrame(benchmark::State& state) {
    Course course;
    course.warmUp(20);
    for (auto _ : state) {
        state.SetIterationTime(course.frame());
        if (course.dead()) {
            state.SkipWithError("the pilot died");
            break;
        }
    }
    state.counters["segments"] = course.completed;
}
BENCHMARK(BM_CourseFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20000);

void BM_AllocationsPerSegment(benchmark::State& state) {
    Course course;
    course.warmUp(30);
    for (auto _ : state) {
        allocations = 0;
        const int from = course.completed;
        while (course.completed < from + 100 && !course.dead()) {
            course.frame();
        }
        state.counters["allocations_per_segment"] =
            static_cast<double>(allocations.load()) / static_cast<double>(course.completed - from);
    }
}
BENCHMARK(BM_AllocationsPerSegment)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
