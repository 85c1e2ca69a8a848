#pragma once
// Difficulty: one campaign zone of the level definition: its five segment groups, the cyclic order in
// which it uses them, the orb total that leaves it and its tuning (pick-up offers, interrupts, speed-up).
// The tuning fields are read by the campaign rules and the time-scale controller; the defaults are those
// of a new zone.

#include "level/ArcadeZone.h"
#include "level/SegmentGroup.h"
#include "level/SegmentGroupTypeSequence.h"

#include <string>
#include <vector>

namespace engine {
class ContentReader;
class TypeRegistry;
}  // namespace engine

namespace game {

struct Difficulty {
    std::string name;     // a label for the level's authors; nothing reads it
    std::string palette;  // the zone's colour palette, a Palette record by name (the background plays it)
    SegmentGroup collectSegmentGroup;
    SegmentGroup fastSegmentGroup;
    SegmentGroup slowSegmentGroup;
    SegmentGroup specialSegmentGroup;
    SegmentGroup sprintSegmentGroup;
    SegmentGroupTypeSequence segmentGroupTypeSequences;
    int OrbsCountToAdvance = 1000;
    // Mega jumps are offered only while more than this many orbs are missing to OrbsCountToAdvance.
    int MinimumOrbsLeftForMegaJump = 100;
    // Per multiplier level, the Special segments before the next multiplier pick-up.
    std::vector<int> SpecialSegmentsPerMultiplier{2, 3, 4, 5};
    // Per power-up level, the Special segments before the next shield or mega-jump pick-up.
    std::vector<int> SpecialSegmentsPerPowerUp{3, 4, 5, 6, 7};
    // Seconds of play before each interrupt (from the run's start or the last zone change, restarted at
    // each interrupt); the last entry repeats.
    std::vector<float> InterruptSegmentTimes{60.0f, 30.0f};
    bool HasMultiplier = true;
    bool HasShield = true;
    bool HasMegaJump = true;
    bool HasInterruptSegments = true;
    bool HasTimeScaleIncrease = true;
    float TimeScaleIncreaseDelay = 0.0f;
    float TimeScaleIncreaseDuration = 120.0f;
    float TimeScaleIncreaseToValue = 1.5f;

    /* RUN-TIME STATE */
    SegmentGroup* interruptSegmentGroup = nullptr;  // the shared groups, set by Init
    SegmentGroup* goalMessageSegmentGroup = nullptr;
    int currentSegmentGroupTypeIndex = 0;
    bool IsInitialized = false;

    [[nodiscard]] SegmentGroup& CollectSegmentGroup() { return collectSegmentGroup; }
    [[nodiscard]] SegmentGroup& FastSegmentGroup() { return fastSegmentGroup; }
    [[nodiscard]] SegmentGroup& SlowSegmentGroup() { return slowSegmentGroup; }
    [[nodiscard]] SegmentGroup& SpecialSegmentGroup() { return specialSegmentGroup; }
    [[nodiscard]] SegmentGroup& SprintSegmentGroup() { return sprintSegmentGroup; }

    // Once per initialisation of the level definition: stores the shared groups, starts the sequence
    // over and initialises the five groups as Collect, Fast, Slow, Special and Sprint.
    void Init(SegmentGroup& interruptGroup, SegmentGroup& goalMessageGroup);
    [[nodiscard]] SegmentGroup& GetNextSegmentGroup();
    void UpdateNextSegmentGroup();
    // The zone's own five groups and the two shared ones; any other type is an std::invalid_argument
    // "Uknown SegmentGroupType: <name>".
    [[nodiscard]] SegmentGroup& GetSegmentGroup(SegmentGroupType type);

    static void registerType(engine::TypeRegistry& types);
    static void check(const Difficulty& zone, engine::ContentReader& reader);
};

}  // namespace game
