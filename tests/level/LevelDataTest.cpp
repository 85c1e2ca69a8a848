// The level data's rules, checked whenever it is read (so the build fails on them when it packs content),
// and the dealing rules of a segment group.

#include "LevelFixture.h"

#include "run/Extensions.h"

#include <chrono>
#include <set>
#include <thread>

namespace {

using game::SegmentGroupType;
using leveltest::LevelFixture;
using Names = std::vector<std::string>;

// Only the first occurrence is replaced. If `from` is absent the test fails instead of quietly
// loading an unchanged level, and the text comes back as it was.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// One edit of the small level and the error it must cause. Most cases change a single value, so
// the expected pointer leads to that value or to the list that holds it.
struct BrokenLevel {
    const char* name;
    // Must match the level text exactly, spaces and line breaks included, and its first match must
    // be in the intended zone. For example, ["Collect", "Fast"] with its closing bracket skips
    // zone 0, whose list goes on with "Slow", and hits zone 1. The palette case spans two lines
    // because all three zones use the same palette.
    std::string from;
    std::string to;
    std::string pointer;  // "" when the level is fine
    // Only a part of the message, searched for within the whole text.
    std::string problem;
};

// Each case gets a fixture of its own, and with it a newly written content folder. No level
// controller is started here: reading the record is enough to run the checks.
class LevelDataCheck : public LevelFixture, public testing::WithParamInterface<BrokenLevel> {};

// Ranges in level data include both ends: orbsCountToAdvance is [1, 1000000].
const BrokenLevel kBroken[] = {
    {"MissingTemplate", R"(["segments/z0_f"])", R"(["segments/z0_f", "segments/nowhere"])",
     "/difficulties/0/fastSegmentGroup/segmentNames/1", "no segment template 'segments/nowhere'"},
    {"EmptyZoneSequence", R"({"sequence": ["Collect", "Fast"]})", R"({"sequence": []})",
     "/difficulties/1/segmentGroupTypeSequences/sequence", "at least one group type"},
    {"ArcadeTypeInAZone", R"({"sequence": ["Collect", "Fast"]})",
     R"({"sequence": ["Collect", "ArcadeRisk"]})", "/difficulties/1/segmentGroupTypeSequences/sequence/1",
     "a zone cannot play ArcadeRisk segments"},
    {"UsedGroupWithoutNames", R"("fastSegmentGroup": {"path": "z1/fast", "segmentNames": ["segments/z1_f"]})",
     R"("fastSegmentGroup": {"path": "z1/fast"})", "/difficulties/1/fastSegmentGroup/segmentNames",
     "at least one template name"},
    {"SprintOfAZoneThatIsLeftWithoutNames", R"({"path": "z1/sprint", "segmentNames": ["segments/z1_r"]})",
     R"({"path": "z1/sprint"})", "/difficulties/1/sprintSegmentGroup/segmentNames",
     "at least one template name"},
    {"OrbsToAdvanceAtTheLowerEnd", R"("orbsCountToAdvance": 2000)", R"("orbsCountToAdvance": 1)", "", ""},
    {"OrbsToAdvanceBelowTheLowerEnd", R"("orbsCountToAdvance": 2000)", R"("orbsCountToAdvance": 0)",
     "/difficulties/1/orbsCountToAdvance", "0 is out of range [1, 1000000]"},
    {"OrbsToAdvanceAtTheUpperEnd", R"("orbsCountToAdvance": 2000)", R"("orbsCountToAdvance": 1000000)", "",
     ""},
    {"OrbsToAdvanceAboveTheUpperEnd", R"("orbsCountToAdvance": 2000)", R"("orbsCountToAdvance": 1000001)",
     "/difficulties/1/orbsCountToAdvance", "1000001 is out of range [1, 1000000]"},
    {"SpeedUpBelowOne", R"("orbsCountToAdvance": 2000)",
     R"("orbsCountToAdvance": 2000, "timeScaleIncreaseToValue": 0.5)",
     "/difficulties/1/timeScaleIncreaseToValue", "out of range"},
    {"InterruptsWithoutTimes", R"("interruptSegmentTimes": [2, 1])", R"("interruptSegmentTimes": [])",
     "/difficulties/0/interruptSegmentTimes", "at least one interrupt time"},
    {"NoZone", R"("difficulties": [)", R"("difficulties": [], "unused": [)", "/unused", "unknown field"},
    {"ArcadeTimesThatDoNotRise", R"("segmentSequenceUpdateTimes": [2, 4])",
     R"("segmentSequenceUpdateTimes": [4, 4])", "/arcadeZone/segmentSequenceUpdateTimes/1",
     "must be above 0 and rise"},
    {"ArcadeWithTooFewSequences", R"("segmentSequenceUpdateTimes": [2, 4])",
     R"("segmentSequenceUpdateTimes": [2, 4, 6])", "/arcadeZone/segmentGroupTypeSequences",
     "3 phase times need 4 sequences, found 3"},
    {"CampaignTypeInTheArcade", R"({"sequence": ["ArcadeComplexRisk"]})", R"({"sequence": ["Sprint"]})",
     "/arcadeZone/segmentGroupTypeSequences/2/sequence/0", "the arcade cannot play Sprint segments"},
    {"MissingTutorial", R"("levels/tutorial")", R"("levels/tutorial_gone")", "/tutorialSegmentGroupPath",
     "no tutorial 'levels/tutorial_gone'"},
    {"MissingCourse", R"("levels/course_b")", R"("levels/course_gone")", "/challenges/1/segmentName",
     "no challenge course 'levels/course_gone'"},
    {"MissingPalette", R"("palette": "palettes/p0",
     "collectSegmentGroup": {"path": "z2)",
     R"("palette": "palettes/gone",
     "collectSegmentGroup": {"path": "z2)",
     "/difficulties/2/palette", "no palette 'palettes/gone'"},
    {"MissingStartPowerUp", R"("segments/start_all")", R"("segments/start_gone")",
     "/allPowerUpsCampaignStartPowerUpTemplate", ""},
    {"UnknownGroupType", R"(["Collect", "Fast"])", R"(["Collect", "Quick"])",
     "/difficulties/1/segmentGroupTypeSequences/sequence/1", "Quick"},
};

TEST_P(LevelDataCheck, FailsWithTheFileAndThePlace) {
    const BrokenLevel& c = GetParam();
    // The edited text goes under a name of its own, so "levels/level" stays valid and the error's
    // file name shows which record was read.
    content.write("levels/broken", replaced(leveltest::kLevel, c.from, c.to));
    if (c.pointer.empty()) {
        // The boundary cases 1 and 1000000 land here: they must load without an error, which shows
        // that both ends belong to the range.
        EXPECT_NO_THROW(library.loadRecord<game::SegmentGroupsInformation>("levels/broken"));
        return;
    }
    try {
        library.loadRecord<game::SegmentGroupsInformation>("levels/broken");
        // Reached only if the load did not throw. Without it a rule that stopped working would
        // pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const engine::LoadError& e) {
        // The error names the file with its extension, although the record was asked for without
        // one.
        EXPECT_EQ(e.file(), "levels/broken.json");
        EXPECT_EQ(e.pointer(), c.pointer);
        EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
    }
}

// The case name becomes the test name's suffix, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, LevelDataCheck, testing::ValuesIn(kBroken),
                         [](const auto& param) { return std::string(param.param.name); });

// A plain TEST_F on the parameterized fixture: it runs once and must not call GetParam().
TEST_F(LevelDataCheck, EmptyOrderedGroupsAndTutorialTextsFail) {
    content.write("levels/empty", R"({"record": "OrderedSegmentGroup", "segments": []})");
    EXPECT_THROW(library.loadRecord<game::OrderedSegmentGroup>("levels/empty"), engine::LoadError);
    content.write("levels/no_texts", R"({"record": "TutorialTexts", "tutorialSegmentTexts": ["a", ""]})");
    try {
        library.loadRecord<game::TutorialTexts>("levels/no_texts");
        ADD_FAILURE() << "no error";
    } catch (const engine::LoadError& e) {
        // The text "a" at index 0 is accepted, so the error has to point at the empty one at index
        // 1.
        EXPECT_EQ(e.pointer(), "/tutorialSegmentTexts/1");
    }
}

class SegmentGroupDealing : public LevelFixture {};

// Frames until the group's background preload has ended. Its file is read on a worker thread, which a
// loaded machine may leave waiting for longer than thousands of quick headless frames take, so the frames
// are paced (up to about a minute).
void settle(LevelFixture& t, const game::SegmentGroup& group) {
    // At most 60000 frames with a sleep of 1 ms between them makes about 60 seconds. The second
    // check skips the sleep once the step has ended the preload.
    for (int frame = 0; frame < 60000 && group.isPreloading(); ++frame) {
        t.driver.step();
        if (group.isPreloading()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Running out of frames is reported but does not stop the test, so later failures in the same
    // test may only follow from this one.
    EXPECT_FALSE(group.isPreloading());
}

// Names in the order the group deals them, each preload let in before the next pick.
Names deal(LevelFixture& t, game::SegmentGroup& group, int count) {
    Names out;
    for (int i = 0; i < count; ++i) {
        // Settling before the pick keeps the group off its path for a preload that is still under
        // way, which logs warnings and skips a name.
        settle(t, group);
        out.push_back(leveltest::nameOf(group.GetSegment()));
    }
    return out;
}

// Nine deals from three names make three rounds. The first round must hold all three names in some
// order, and a reshuffle between rounds would show up as a mismatch with the name dealt three
// places earlier.
TEST_F(SegmentGroupDealing, OneShuffledOrderRepeatsUntilTheNextInit) {
    startLevel();
    game::SegmentGroup group;
    group.path = "test";
    group.segmentNames = {"segments/A", "segments/B", "segments/C"};
    group.Init(SegmentGroupType::Fast);
    const Names dealt = deal(*this, group, 9);
    EXPECT_EQ(std::set<std::string>(dealt.begin(), dealt.begin() + 3),
              (std::set<std::string>{"A", "B", "C"}));
    for (int i = 3; i < 9; ++i) {
        EXPECT_EQ(dealt[static_cast<std::size_t>(i)], dealt[static_cast<std::size_t>(i - 3)]);
    }
    // The group's path appears in its warnings, so a count of 0 shows that no pick had to load its
    // template at once.
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "at path: test"), 0);

    // With one name the next preload is the same template again, and dealing must still go on.
    game::SegmentGroup single;
    single.segmentNames = {"segments/B"};
    single.Init(SegmentGroupType::Collect);
    EXPECT_EQ(deal(*this, single, 3), (Names{"B", "B", "B"}));
}

TEST_F(SegmentGroupDealing, APreloadedTemplateIsHandedOutWithoutAWaitAndTheNextIsLoadedAhead) {
    startLevel();
    game::SegmentGroup group;
    group.path = "ahead";
    group.segmentNames = {"segments/A", "segments/B"};
    group.Init(SegmentGroupType::Slow);
    settle(*this, group);
    EXPECT_TRUE(group.hasPreloadedSegment());
    // Counts both names together, since the shuffle decides which of the two comes first.
    const auto pooled = [&] {
        return std::count(services->pooled.begin(), services->pooled.end(), "segments/A") +
               std::count(services->pooled.begin(), services->pooled.end(), "segments/B");
    };
    // Taken after the first preload has arrived, so the increase checked below belongs to the
    // second one alone.
    const auto pools = pooled();
    const game::SegmentPick pick = group.GetSegment();
    // The pick points back to the very group that dealt it, which is how its type can be read
    // later.
    EXPECT_EQ(pick.group, &group);
    EXPECT_EQ(pick.group->SegmentGroupType(), SegmentGroupType::Slow);
    settle(*this, group);
    EXPECT_TRUE(group.hasPreloadedSegment());
    EXPECT_EQ(pooled(), pools + 1);  // the next one's pools filled as it arrived
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "at path: ahead"), 0);

    // Asked before the preload delivered: loaded at once, and the name the preload had taken is skipped.
    game::SegmentGroup late;
    late.path = "late";
    late.segmentNames = {"segments/ca1", "segments/ca2"};
    late.Init(SegmentGroupType::Slow);
    // The background read may already have finished on a fast machine. There is then no late case
    // to check, so the block is skipped.
    if (late.isPreloading()) {
        EXPECT_TRUE(late.GetSegment());
        EXPECT_EQ(log.count(engine::LogLevel::Warning, "No loaded segment available at path: late"), 1);
        EXPECT_EQ(log.count(engine::LogLevel::Warning, "Async segment load took too much time at path: late"),
                  1);
    }
}

// The shuffle's draws are integers in [i, n): i included, n excluded. Over many seeds every order of three
// names comes up (it needs draws at both ends), and no draw reads past the list.
TEST_F(SegmentGroupDealing, TheShuffleDrawsFromTheRangeIncludingItsStartAndExcludingItsEnd) {
    // A set of whole orders: three names have 3 * 2 * 1 = 6, and the count below must reach that
    // number.
    std::set<Names> orders;
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        // The shuffle draws from the game's shared generator. Seeding it with 1 to 400 makes the
        // test give the same result on each run.
        engine::Random::game().setSeed(seed);
        Names names{"A", "B", "C"};
        game::Extensions::Shuffle(names);
        orders.insert(names);
    }
    EXPECT_EQ(orders.size(), 6u);
    EXPECT_TRUE(orders.contains(Names{"A", "B", "C"}));  // every draw at its start
    // From A B C, the draw for place 0 gives index 2 and swaps to C B A; the draw for place 1
    // gives index 2 again and swaps to C A B.
    EXPECT_TRUE(orders.contains(Names{"C", "A", "B"}));  // every draw at its last index
}

// Groups are compared by address, so a copy of the right group would fail.
TEST_F(SegmentGroupDealing, ZoneAndArcadeGroupsByTypeAndTheirSequencePositions) {
    startLevel();
    game::Difficulty& zone = level->Info().difficulties[0];
    std::vector<int> positions;
    for (int i = 0; i < 5; ++i) {
        zone.UpdateNextSegmentGroup();
        positions.push_back(zone.currentSegmentGroupTypeIndex);
    }
    // The zone starts at position 0 of four, so five updates give 1, 2, 3, then wrap to 0 and go
    // on to 1.
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 0, 1}));
    // Interrupts are shared by the zones: the zone hands out the level's group, not one of its
    // own.
    EXPECT_EQ(&zone.GetSegmentGroup(SegmentGroupType::Interrupt), &level->Info().interruptSegmentGroup);
    EXPECT_EQ(&zone.GetSegmentGroup(SegmentGroupType::Sprint), &zone.sprintSegmentGroup);
    for (SegmentGroupType type :
         {SegmentGroupType::Tutorial, SegmentGroupType::Challenge, SegmentGroupType::ArcadeRisk}) {
        try {
            (void)zone.GetSegmentGroup(type);
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            // The whole message is compared, spelling included, so the text has to change here and
            // in the game together.
            EXPECT_EQ(std::string(e.what()),
                      std::string("Uknown SegmentGroupType: ") + game::segmentGroupTypeName(type));
        }
    }
    // The reverse case: the arcade refuses a type that belongs to campaign zones.
    EXPECT_THROW((void)level->Info().arcadeZone.GetSegmentGroup(SegmentGroupType::Collect),
                 std::invalid_argument);
}

TEST_F(SegmentGroupDealing, ArcadePhasesMoveOneStepPerCallInArcadeRunsOnly) {
    startLevel();
    game::ArcadeZone& arcade = level->Info().arcadeZone;
    // Replaces the times read from the file, so the phases change at 30 and 60.
    arcade.segmentSequenceUpdateTimes = {30, 60};
    arcade.TryUpdateSegmentSequence(65);
    EXPECT_EQ(arcade.currentSegmentGroupTypeSequenceIndex, 0);  // a campaign run
    services->mode = game::GameMode::Arcade;
    std::vector<int> phases;
    for (int i = 0; i < 3; ++i) {
        arcade.TryUpdateSegmentSequence(65);
        phases.push_back(arcade.currentSegmentGroupTypeSequenceIndex);
    }
    // At time 65 both limits have passed, yet a call moves one phase only: 0 to 1, 1 to 2, and
    // then it stays on the last phase.
    EXPECT_EQ(phases, (std::vector<int>{1, 2, 2}));
    arcade.CheckTimedEvents(60.0f);
    EXPECT_FALSE(arcade.HasUnlockedExtraLifeCollectable());  // exactly the unlock time
    arcade.CheckTimedEvents(60.01f);
    EXPECT_TRUE(arcade.HasUnlockedExtraLifeCollectable());
    // A new run's Initialization event must take the unlock back.
    state(game::GameState::Initialization);
    EXPECT_FALSE(level->ArcadeZone().HasUnlockedExtraLifeCollectable());
}

TEST_F(SegmentGroupDealing, EveryTemplateOfAnOrderedGroupSharesOneGroupOfItsType) {
    // The mode is set before the controller is created, so its start already sees a challenge run.
    startLevel([](auto& s) { s.mode = game::GameMode::Challenge; });
    const game::LoadedOrderedGroup& course = level->Info().GetChallengeSegmentGroup(0);
    // Course 0 is "levels/course_a" with its five segments. The check is fatal because the loop
    // below relies on the count.
    ASSERT_EQ(course.Count(), 5);
    for (int i = 0; i < course.Count(); ++i) {
        // The same group object is expected, not merely one of an equal type.
        EXPECT_EQ(course.GetSegment(i).group, course.group.get());
    }
    EXPECT_EQ(course.group->SegmentGroupType(), SegmentGroupType::Challenge);
}

}  // namespace
