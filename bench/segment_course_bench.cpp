// A headless campaign course of standard segments flown by the test pilot: the whole game logic of one
// frame (the ship, the camera, the spawner's activation and removal, every wall's motion, the physics
// step), and the allocations the game makes per segment once its pools are warm. The pilot's own work is
// outside both figures. A whole run with every segment kind in the mix (every zone's templates and the
// arcade groups') is timed the same way with death off: the figure is the logic's time per frame, and
// not every kind is one the pilot can fly yet.
// This file replaces the global allocation functions with a counting malloc and free, a pairing the compiler
// cannot see through once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "level/CourseFixture.h"
#include "run/ArcadeModeBehaviour.h"
#include "run/CampaignModeBehaviour.h"
#include "run/CollectablesController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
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

// Every template of the zones and the arcade groups, as the content holds them (sorted: a fixed mix).
const std::vector<std::string>& wholeRunCourse() {
    static const std::vector<std::string> names = [] {
        const std::filesystem::path root = std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives" /
                                           "prefabs" / "assets" / "prefabs" / "forceinclude" / "segments";
        std::vector<std::string> found;
        for (const char* group : {"z1", "z2", "z3", "z4", "z5", "arcade"}) {
            std::vector<std::string> inGroup;
            for (const auto& entry : std::filesystem::directory_iterator(root / group)) {
                if (entry.path().extension() == ".json") {
                    inGroup.push_back(std::string("segments/") + group + "/" + entry.path().stem().string());
                }
            }
            std::sort(inGroup.begin(), inGroup.end());
            found.insert(found.end(), inGroup.begin(), inGroup.end());
        }
        return found;
    }();
    return names;
}

class Course : public leveltest::CourseFixture {
public:
    int completed = 0;
    // With death off the ship also dashes on when the pilot has found no moment for a while (a kind it
    // cannot fly), so that the run goes on through every kind.
    explicit Course(const std::vector<std::string>& names, bool canDie = true)
        : leveltest::CourseFixture(1.0 / 60.0), canDie_(canDie) {
        use(names);
        // The markers at the queued dash positions, as the game shows them, and the campaign's bonus
        // stretches (orbs after every slow and fast segment, as the course's group is).
        spawner->dashPositionIndicatorTemplate = library.loadTemplate("ships/dash_marker");
        engine::GameObject& router = engine::GameObject::create("Collectables");
        router.setActive(false);
        auto& collectables = router.addComponent<game::CollectablesController>();
        collectables.campaignModeBehaviour =
            library.loadRecord<game::CampaignModeBehaviour>("rules/campaign");
        collectables.arcadeModeBehaviour = library.loadRecord<game::ArcadeModeBehaviour>("rules/arcade");
        router.setActive(true);
        game::Player::CanDie = canDie;
        start();
        game::EventsController::OnSegmentCompleted.add(this, &Course::heard);
    }
    ~Course() override {
        game::EventsController::OnSegmentCompleted.remove(this, &Course::heard);
        game::Player::CanDie = true;
    }
    // One frame: the pilot decides, then the game runs (timed and counted).
    double frame() {
        if (pilotFrame() || ship->IsDashing() || !ship->CurrentDashPosition()) {
            waited_ = 0;
        } else if (!canDie_ && ++waited_ > PATIENCE_FRAMES) {
            game::PlayerInput::tap();
            waited_ = 0;
        }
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
    static constexpr int PATIENCE_FRAMES = 120;
    void heard(game::SegmentBase*, game::SegmentBase*) { ++completed; }
    bool canDie_ = true;
    int waited_ = 0;
};

void BM_CourseFrame(benchmark::State& state) {
    Course course(driftCourse());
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

void BM_WholeRunFrame(benchmark::State& state) {
    Course course(wholeRunCourse(), false);
    course.warmUp(static_cast<int>(wholeRunCourse().size()));
    for (auto _ : state) {
        state.SetIterationTime(course.frame());
    }
    state.counters["segments"] = course.completed;
}
BENCHMARK(BM_WholeRunFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40000);

// Allocations per segment once warm: the standard course (the figure that must be 0), and the whole run
// with every kind (gravity, lasers, platforms, composites), whose obstacles are not all reused yet.
void countAllocations(benchmark::State& state, Course& course) {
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

void BM_AllocationsPerSegment(benchmark::State& state) {
    Course course(driftCourse());
    course.warmUp(300);  // pools, buffers and lists at their high-water marks
    countAllocations(state, course);
}
BENCHMARK(BM_AllocationsPerSegment)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WholeRunAllocationsPerSegment(benchmark::State& state) {
    Course course(wholeRunCourse(), false);
    // A thousand segments: the pools of 44 kinds and visuals grow to the most that any stretch of the mix
    // holds at once (a long run settles at about 1,500 objects) before nothing is made any more.
    course.warmUp(1000);
    countAllocations(state, course);
}
BENCHMARK(BM_WholeRunAllocationsPerSegment)->Iterations(1)->Unit(benchmark::kMillisecond);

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
