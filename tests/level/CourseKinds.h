#pragma once
// The segment templates grouped by the kind the test pilot flies them as (every zone's, the arcade's and
// the shared interrupts), and every zone's templates as a run deals them: shared by the course tests and
// the course benchmarks.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace leveltest {

struct CourseKind {
    const char* name;
    std::vector<std::string> templates;
};

// Test names and messages show a kind by its name.
inline void PrintTo(const CourseKind& kind, std::ostream* out) {
    *out << kind.name;
}

// The random seed of a course of the series `index` (its segments' sides, counts, speeds and timings); a
// course flown again after a death takes the next one, `life`.
inline std::uint64_t courseSeed(int index, int life = 0) {
    return (20261227u + static_cast<std::uint64_t>(index)) * 1000u + static_cast<std::uint64_t>(life);
}

inline const std::vector<CourseKind>& courseKinds() {
    static const std::vector<CourseKind> kinds = {
        {"Spear",
         {"segments/z2/fast_a", "segments/z2/fast_b", "segments/z2/sprint", "segments/z3/fast_a",
          "segments/z3/fast_b", "segments/arcade/risk_a", "segments/arcade/risk_b"}},
        {"DoubleSpear", {"segments/z2/special_a", "segments/z2/special_b"}},
        {"Closing",
         {"segments/z4/fast_a", "segments/z4/fast_b", "segments/z4/sprint", "segments/shared/interrupt_b"}},
        {"GravitySpear", {"segments/z3/special_a", "segments/z3/special_b"}},
        {"GravityField",
         {"segments/z3/collect_a", "segments/z3/collect_b", "segments/z3/slow_a", "segments/z3/slow_b",
          "segments/z3/sprint"}},
        {"Laser",
         {"segments/z4/collect_a", "segments/z4/collect_b", "segments/z4/slow_a", "segments/z4/slow_b",
          "segments/shared/interrupt_a"}},
        {"ManyInOne",
         {"segments/z5/collect_a", "segments/z5/collect_b", "segments/arcade/complex_endurance_a",
          "segments/arcade/complex_endurance_b"}},
        {"GravityComposite", {"segments/z5/special_a", "segments/z5/special_b"}},
        {"MultiPlatform",
         {"segments/z4/special_a", "segments/z4/special_b", "segments/arcade/complex_risk_a",
          "segments/arcade/complex_risk_b"}},
        {"ScrollingPlatforms", {"segments/z5/fast_a", "segments/z5/fast_b"}},
        {"RotatingPlatforms", {"segments/z5/slow_a", "segments/z5/slow_b"}},
    };
    return kinds;
}

// Each campaign zone's templates, in the order of its folder.
inline const std::vector<CourseKind>& courseZones() {
    static const std::vector<CourseKind> zones = [] {
        std::vector<CourseKind> found;
        const char* names[] = {"z1", "z2", "z3", "z4", "z5"};
        const char* kinds[] = {"collect_a", "collect_b", "fast_a",    "fast_b", "slow_a",
                               "slow_b",    "special_a", "special_b", "sprint"};
        for (const char* zone : names) {
            CourseKind z{zone, {}};
            for (const char* kind : kinds) {
                // The last zone is endless: it has no sprint.
                if (std::string(zone) == "z5" && std::string(kind) == "sprint") {
                    continue;
                }
                z.templates.push_back(std::string("segments/") + zone + "/" + kind);
            }
            found.push_back(std::move(z));
        }
        return found;
    }();
    return zones;
}

}  // namespace leveltest
