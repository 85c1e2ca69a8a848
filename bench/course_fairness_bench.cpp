// How fair the course is: the timed test pilot flies 100 segments of each segment kind on ten seeds and
// counts its deaths (a death starts a fresh course on the next seed of the same series, until 100
// segments are flown), and a blind masher (a dash every 0.3 to 0.5 s, on its own seeded cadence) flies
// each zone's templates beside the pilot: the figures are segments per death. Timing must keep beating
// mashing: the pilot flies without a death, the masher dies every few segments.

#include "level/CourseFixture.h"
#include "level/CourseKinds.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>

namespace {

using leveltest::CourseFixture;
using leveltest::CourseKind;

constexpr int SEEDS = 10;
constexpr int FRAME_LIMIT = 60 * 60 * 20;

// A course of one template list that counts the segments the ship completes; taps come from the test
// pilot or from a blind cadence.
class Flight : public CourseFixture {
public:
    Flight(const std::vector<std::string>& names, std::uint64_t seed) {
        engine::Random::game().setSeed(seed);
        cadence_.seed(static_cast<std::uint32_t>(seed));
        use({"segments/shared/goal_message"});
        start();
        use(names);
        game::EventsController::OnSegmentCompleted.add(this, &Flight::heard);
    }
    ~Flight() override { game::EventsController::OnSegmentCompleted.remove(this, &Flight::heard); }

    // Flies until `segments` segments after the opening stretch are done, the ship dies or time runs out;
    // answers the segments done.
    int flyTimed(int segments) {
        for (int frame = 0; frame < FRAME_LIMIT && completed_ < segments + 1 && !dead(); ++frame) {
            pilotFrame();
            driver.step();
        }
        return std::max(completed_ - 1, 0);
    }

    int flyMashing(int segments) {
        std::uniform_real_distribution<double> gap(0.3, 0.5);
        double next = engine::Time::time() + gap(cadence_);
        for (int frame = 0; frame < FRAME_LIMIT && completed_ < segments + 1 && !dead(); ++frame) {
            if (engine::Time::time() >= next) {
                game::PlayerInput::tap();
                next += gap(cadence_);
            }
            driver.step();
        }
        return std::max(completed_ - 1, 0);
    }

private:
    void heard(game::SegmentBase*, game::SegmentBase*) { ++completed_; }
    int completed_ = 0;
    std::mt19937 cadence_;
};

struct Tally {
    int segments = 0;
    int deaths = 0;
    int stalls = 0;
};

// Flies `segments` segments in all, a fresh course after each death, each course on the next seed of the
// series. A course that neither dies nor finishes in time stalls and ends the tally.
template <typename Fly>
Tally flySeries(const std::vector<std::string>& names, int series, int segments, int maxDeaths, Fly fly) {
    Tally tally;
    for (int life = 0; tally.segments < segments && tally.deaths < maxDeaths; ++life) {
        auto flight = std::make_unique<Flight>(names, leveltest::courseSeed(series, life));
        tally.segments += fly(*flight, segments - tally.segments);
        if (flight->dead()) {
            ++tally.deaths;
        } else if (tally.segments < segments) {
            ++tally.stalls;
            break;
        }
    }
    return tally;
}

void perDeath(benchmark::State& state, const Tally& tally) {
    state.counters["segments"] = tally.segments;
    state.counters["deaths"] = tally.deaths;
    state.counters["stalls"] = tally.stalls;
    state.counters["segments_per_death"] = tally.deaths > 0
                                               ? static_cast<double>(tally.segments) / tally.deaths
                                               : std::numeric_limits<double>::infinity();
}

void pilotOnSeed(benchmark::State& state, const CourseKind& kind, int seed) {
    for (auto _ : state) {
        perDeath(state, flySeries(kind.templates, seed, 100, 100,
                                  [](Flight& flight, int left) { return flight.flyTimed(left); }));
    }
}

void zoneFlight(benchmark::State& state, const CourseKind& zone, bool mashing) {
    for (auto _ : state) {
        Tally all;
        for (int seed = 0; seed < 3; ++seed) {
            const Tally tally = flySeries(zone.templates, seed, 100, 25, [mashing](Flight& flight, int left) {
                return mashing ? flight.flyMashing(left) : flight.flyTimed(left);
            });
            all.segments += tally.segments;
            all.deaths += tally.deaths;
            all.stalls += tally.stalls;
        }
        perDeath(state, all);
    }
}

const bool registered = [] {
    for (const CourseKind& kind : leveltest::courseKinds()) {
        for (int seed = 0; seed < SEEDS; ++seed) {
            benchmark::RegisterBenchmark(
                (std::string("Pilot/") + kind.name + "/seed:" + std::to_string(seed)).c_str(),
                [&kind, seed](benchmark::State& state) { pilotOnSeed(state, kind, seed); })
                ->Iterations(1)
                ->Unit(benchmark::kSecond);
        }
    }
    for (const CourseKind& zone : leveltest::courseZones()) {
        for (const bool mashing : {false, true}) {
            benchmark::RegisterBenchmark(
                (std::string(mashing ? "Masher/" : "TimedPilot/") + zone.name).c_str(),
                [&zone, mashing](benchmark::State& state) { zoneFlight(state, zone, mashing); })
                ->Iterations(1)
                ->Unit(benchmark::kSecond);
        }
    }
    return true;
}();

}  // namespace
