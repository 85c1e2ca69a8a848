// The game's own level content, read through the registry as the game reads it: the rules that span
// records (tutorial texts, challenge records, the scenes) and the way difficulty rises by zone.

#include "LevelFixture.h"

#include "core/ProgressRecords.h"
#include "engine/Art.h"
#include "engine/Json.h"

namespace {

using game::SegmentGroupType;

// A new fixture is built per test, so changes to the library or level do not carry over from one
// test to the next. The library is declared first because the constructor body loads the level
// record through it.
class LevelContentTest : public testing::Test {
public:
    engine::ContentLibrary library{leveltest::gameTypes()};
    std::shared_ptr<const game::SegmentGroupsInformation> level;

    LevelContentTest() {
        // The scenes' scenery draws the game's art.
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        // Both archives are mounted before the first record is loaded, since names such as
        // "levels/segment_groups" resolve only through mounted folders.
        const std::filesystem::path archives = std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives";
        library.mountFolder(archives / "prefabs");
        library.mountFolder(archives / "mainbundle");
        level = library.loadRecord<game::SegmentGroupsInformation>("levels/segment_groups");
    }
    // The art cache is static and would outlive this fixture, so it is emptied for the next test.
    ~LevelContentTest() override { engine::Art::clearCache(); }
};

// The size check is fatal, but the checks inside the loop are not, so one run reports the problems
// of all zones, labelled by zone name.
TEST_F(LevelContentTest, FiveOrMoreZonesEachPlayingItsFourGroupsAndLeftThroughASprint) {
    ASSERT_GE(level->difficulties.size(), 5u);
    for (std::size_t i = 0; i < level->difficulties.size(); ++i) {
        const game::Difficulty& zone = level->difficulties[i];
        SCOPED_TRACE(zone.name);
        EXPECT_TRUE(library.hasResource(zone.palette));
        for (SegmentGroupType type : {SegmentGroupType::Collect, SegmentGroupType::Fast,
                                      SegmentGroupType::Slow, SegmentGroupType::Special}) {
            const auto& sequence = zone.segmentGroupTypeSequences.sequence;
            EXPECT_NE(std::find(sequence.begin(), sequence.end(), type), sequence.end());
        }
        // Both sides are booleans: with five zones, indexes 0 to 3 must have sprint names and
        // index 4 must have none.
        EXPECT_EQ(zone.sprintSegmentGroup.segmentNames.empty(), i + 1 == level->difficulties.size());
    }
}

// Neighbouring zones are compared in pairs. Orbs and target speed must strictly rise and the first
// interrupt must come strictly sooner, while ramp duration and the first special count may stay
// equal. Calling front() needs at least one entry in both lists.
TEST_F(LevelContentTest, DifficultyRisesByZone) {
    for (std::size_t i = 1; i < level->difficulties.size(); ++i) {
        const game::Difficulty& before = level->difficulties[i - 1];
        const game::Difficulty& zone = level->difficulties[i];
        SCOPED_TRACE(zone.name);
        EXPECT_GT(zone.OrbsCountToAdvance, before.OrbsCountToAdvance);
        EXPECT_GT(zone.TimeScaleIncreaseToValue, before.TimeScaleIncreaseToValue);
        EXPECT_LE(zone.TimeScaleIncreaseDuration, before.TimeScaleIncreaseDuration);
        EXPECT_LT(zone.InterruptSegmentTimes.front(), before.InterruptSegmentTimes.front());
        EXPECT_GE(zone.SpecialSegmentsPerMultiplier.front(), before.SpecialSegmentsPerMultiplier.front());
    }
    // A palette of its own per zone.
    std::set<std::string> palettes;
    // The set drops duplicates, so the sizes match only if no two zones share a palette.
    for (const game::Difficulty& zone : level->difficulties) {
        palettes.insert(zone.palette);
    }
    EXPECT_EQ(palettes.size(), level->difficulties.size());
}

TEST_F(LevelContentTest, EveryTutorialTemplateHasATextTheTermTableHas) {
    const auto tutorial = library.loadRecord<game::OrderedSegmentGroup>(level->tutorialSegmentGroupPath);
    const auto texts = library.loadRecord<game::TutorialTexts>("levels/tutorial_texts");
    EXPECT_EQ(texts->tutorialSegmentTexts.size(), tutorial->segments.size());
    std::string error;
    const auto english =
        engine::files::readWhole(std::filesystem::path(QUORVEL_CONTENT_DIR) / "text" / "en.json", &error);
    // Stops here if the file cannot be read, because the text is dereferenced next.
    ASSERT_TRUE(english) << error;
    const engine::Value table = engine::json::parse(*english);
    for (const std::string& key : texts->tutorialSegmentTexts) {
        EXPECT_TRUE(table.asMap().contains(key)) << key;
    }
}

TEST_F(LevelContentTest, TheChallengesAreTheGameCoresInTheirOrderEachWithACourse) {
    const core::ProgressRecords records =
        core::ProgressRecords::load(std::filesystem::path(QUORVEL_CONTENT_DIR) / "records");
    // Fatal, because the loop indexes both lists with the same i.
    ASSERT_EQ(level->challenges.size(), records.challenges.size());
    std::size_t previousLength = 0;
    for (std::size_t i = 0; i < level->challenges.size(); ++i) {
        EXPECT_EQ(level->challenges[i].challengeId, records.challenges[i].Id());
        const auto course = library.loadRecord<game::OrderedSegmentGroup>(level->challenges[i].segmentName);
        // Starting from 0, course lengths 4, 4, 6 pass and 4, 3 fail.
        EXPECT_GE(course->segments.size(), previousLength);  // no course shorter than the one before
        previousLength = course->segments.size();
    }
}

TEST_F(LevelContentTest, TheScenesHoldTheLevelControllerAndTheLevelTester) {
    EXPECT_NO_THROW(library.loadScene("Gameplay"));
    EXPECT_NO_THROW(library.loadScene("LevelTester"));
    EXPECT_NE(level->allPowerUpsCampaignStartPowerUpTemplate, nullptr);
}

}  // namespace
