/*
 * Builds what the level tests run on. LevelContent writes a small set of JSON records and
 * templates, the fixture's library reads them through one shared type registry, and startLevel()
 * creates a LevelController wired to that data and to the fake services. Tests then drive it with
 * game-state and segment events, picks and driver steps, and check the picked names or the calls
 * the fake recorded. startLevel() must come first in tests that use `services` or `level`, which
 * are null until then.
 */
#pragma once
// A level controller in a headless engine, over a small level read from a temporary content folder and a
// recording stand-in for the run (FakeLevelServices). Template names: "segments/<name>"; the level's zones
// have sequences of one letter per group type so that a pick's type reads from its name.

#include "engine/ContentLibrary.h"
#include "engine/Engine.h"
#include "engine/EngineTypes.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Random.h"
#include "engine/Template.h"
#include "engine/TypeRegistry.h"
#include "level/LevelController.h"
#include "level/LevelServices.h"
#include "level/LevelTypes.h"
#include "level/SegmentBase.h"
#include "run/EventsController.h"
#include "run/GameTypes.h"
#include "support/LogCapture.h"
#include "support/TestFolder.h"
#include "world/WorldTypes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace leveltest {

// Every call the level controller makes on its neighbours, as a line ("zone 1 orbs 250"), and the answers.
class FakeLevelServices : public game::LevelServices {
public:
    // The fields from here to finishedChallenges are the answers the controller gets. A test may
    // change them before the start, through startLevel's setUp, or during the run.
    game::GameMode mode = game::GameMode::Campaign;
    bool megaJump = false;
    int totalOrbs = 0;
    int sessionOrbs = 0;
    // No value means that no live segment has a type to report.
    std::optional<game::SegmentGroupType> firstLive;
    bool coreInitialized = true;
    // Read and written by the controller through getCurrentZone and setCurrentZone, so it stands
    // for the saved progress.
    int savedZone = 0;
    bool tutorialDone = true;
    // No value and an empty list are different answers, and a test can give either.
    std::optional<std::vector<std::string>> activeChallengeIds;
    int finishedChallenges = 0;
    // Kept in call order, so tests can check the sequence as well as the number of calls.
    std::vector<std::string> calls;
    std::vector<std::string> pooled;  // templates whose pools were filled, by name

    // Compares whole lines: counting "progress" does not include "progress after gate".
    [[nodiscard]] int count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    game::GameMode gameMode() const override { return mode; }
    bool isMegaJumpRunning() const override { return megaJump; }
    int totalOrbsCount() const override { return totalOrbs; }
    int currentSessionOrbsCountWithMultiplier() const override { return sessionOrbs; }
    std::optional<game::SegmentGroupType> firstLiveSegmentGroupType() const override { return firstLive; }
    // Stores the full name, such as "segments/A", in a list apart from `calls`, so filling pools
    // does not disturb checks on the call order.
    void createPools(const engine::Template& segment) override { pooled.push_back(segment.name()); }
    bool isCoreInitialized() const override { return coreInitialized; }
    int getCurrentZone() override { return savedZone; }
    void setCurrentZone(int zone, int orbs) override {
        // Only the zone is kept for later reads; the orbs appear in the recorded line alone.
        savedZone = zone;
        calls.push_back("zone " + std::to_string(zone) + " orbs " + std::to_string(orbs));
    }
    bool hasCompletedTutorial() override { return tutorialDone; }
    void setHasCompletedTutorial() override {
        // Later questions in the same test are answered with true, as they would be after a real
        // save.
        tutorialDone = true;
        calls.push_back("tutorial saved");
    }
    void report15SegmentsNoScratch() override { calls.push_back("15 no scratch"); }
    std::optional<std::vector<std::string>> getActiveChallengeIds() override { return activeChallengeIds; }
    // The flag is ignored: both variants of the question get the same number.
    int getFinishedChallengesCount(bool) override { return finishedChallenges; }
    void onSprintSuccess(const std::string& zoneId) override { calls.push_back("sprint_success " + zoneId); }
    void tutorialComplete() override { calls.push_back("tutorial_complete"); }
    // The brackets mark text that went through here: "tut.one" becomes "<tut.one>", so a raw key
    // in a recorded message stands out.
    std::string localize(const std::string& key) const override { return "<" + key + ">"; }
    void showTutorialMessage(const std::string& text) override { calls.push_back("tutorial " + text); }
    void hideTutorialMessage() override { calls.push_back("hide tutorial"); }
    void showGameplayProgressMessage(bool afterGate) override {
        calls.push_back(afterGate ? "progress after gate" : "progress");
    }
    void hideGameplayProgressMessage() override { calls.push_back("hide progress"); }
    void updateCampaignColorSet(int zone) override { calls.push_back("palette " + std::to_string(zone)); }
    void updateArcadeColorSet(int index) override {
        calls.push_back("arcade palette " + std::to_string(index));
    }
    void startTimeScaleIncreaseCampaign(const game::Difficulty&) override {
        // The zone passed in is not recorded, so this line tells that a ramp began but not for
        // which zone.
        calls.push_back("ramp campaign");
    }
    void startTimeScaleIncreaseArcade(const game::ArcadeZone&) override { calls.push_back("ramp arcade"); }
    void stopTimeScaleIncrease() override { calls.push_back("ramp stop"); }
    void createGoalTimeline() override { calls.push_back("timeline"); }
    void tryCompleteZoneGoal() override { calls.push_back("zone goal"); }
};

inline engine::TypeRegistry& gameTypes() {
    // Built on first use and then shared by the fixtures in the process, so the types are
    // registered once. As the registry is not destroyed at exit, static objects that still refer
    // to it remain valid.
    static engine::TypeRegistry* types = [] {
        auto* made = new engine::TypeRegistry();  // kept for the process, like the game's own
        engine::registerEngineTypes(*made);
        game::registerGameTypes(*made);  // the level's, the obstacles' and those of the scenes that hold them
        return made;
    }();
    return *types;
}

// The small level: zone 0 "C F S P" (Collect, Fast, Slow, sPecial) leaves at 1000 orbs through sprint "R0";
// zone 1 "C F" leaves at 2000; zone 2 is the last. Interrupts after 2 s, then every 1 s.
inline const char* kLevel = R"({
  "record": "SegmentGroupsInformation",
  "difficulties": [
    {"name": "First", "palette": "palettes/p0",
     "collectSegmentGroup": {"path": "z0/collect", "segmentNames": ["segments/z0_c"]},
     "fastSegmentGroup": {"path": "z0/fast", "segmentNames": ["segments/z0_f"]},
     "slowSegmentGroup": {"path": "z0/slow", "segmentNames": ["segments/z0_s"]},
     "specialSegmentGroup": {"path": "z0/special", "segmentNames": ["segments/z0_p"]},
     "sprintSegmentGroup": {"path": "z0/sprint", "segmentNames": ["segments/z0_r"]},
     "segmentGroupTypeSequences": {"sequence": ["Collect", "Fast", "Slow", "Special"]},
     "orbsCountToAdvance": 1000, "interruptSegmentTimes": [2, 1]},
    {"name": "Second", "palette": "palettes/p0",
     "collectSegmentGroup": {"path": "z1/collect", "segmentNames": ["segments/z1_c"]},
     "fastSegmentGroup": {"path": "z1/fast", "segmentNames": ["segments/z1_f"]},
     "sprintSegmentGroup": {"path": "z1/sprint", "segmentNames": ["segments/z1_r"]},
     "segmentGroupTypeSequences": {"sequence": ["Collect", "Fast"]},
     "orbsCountToAdvance": 2000, "hasInterruptSegments": false},
    {"name": "Last", "palette": "palettes/p0",
     "collectSegmentGroup": {"path": "z2/collect", "segmentNames": ["segments/z2_c"]},
     "segmentGroupTypeSequences": {"sequence": ["Collect"]},
     "hasInterruptSegments": false}
  ],
  "interruptSegmentGroup": {"path": "interrupt", "segmentNames": ["segments/interrupt"]},
  "goalMessageSegmentGroup": {"path": "goal", "segmentNames": ["segments/goal"]},
  "arcadeZone": {
    "enduranceSegmentGroup": {"path": "a/e", "segmentNames": ["segments/a_e"]},
    "complexEnduranceSegmentGroup": {"path": "a/ce", "segmentNames": ["segments/a_ce"]},
    "riskSegmentGroup": {"path": "a/r", "segmentNames": ["segments/a_r"]},
    "complexRiskSegmentGroup": {"path": "a/cr", "segmentNames": ["segments/a_cr"]},
    "powerUpSegmentGroup": {"path": "a/p", "segmentNames": ["segments/a_p"]},
    "segmentGroupTypeSequences": [
      {"sequence": ["ArcadeEndurance", "ArcadeRisk"]},
      {"sequence": ["ArcadeComplexEndurance", "ArcadeComplexRisk", "ArcadePowerUp"]},
      {"sequence": ["ArcadeComplexRisk"]}
    ],
    "segmentSequenceUpdateTimes": [2, 4]
  },
  "challenges": [
    {"segmentName": "levels/course_a", "challengeId": "ch01"},
    {"segmentName": "levels/course_b", "challengeId": "ch02"}
  ],
  "tutorialSegmentGroupPath": "levels/tutorial",
  "multiplierCampaignStartPowerUpTemplate": "segments/start_m",
  "shieldCampaignStartPowerUpTemplate": "segments/start_s",
  "megaJumpCampaignStartPowerUpTemplate": "segments/start_j",
  "multiplierAndShieldCampaignStartPowerUpTemplate": "segments/start_ms",
  "multiplierAndMegaJumpCampaignStartPowerUpTemplate": "segments/start_mj",
  "shieldAndMegaJumpCampaignStartPowerUpTemplate": "segments/start_sj",
  "allPowerUpsCampaignStartPowerUpTemplate": "segments/start_all"
})";

// Must list the templates that the level, the tutorial and the courses name, because reading the
// level fails on a name without a template file. A new name in kLevel therefore needs an entry
// here. A, B and C belong to no zone and serve the tests that build groups by hand.
inline const std::vector<std::string> kTemplates = {
    "z0_c",      "z0_f",     "z0_s",     "z0_p",     "z0_r",      "z1_c", "z1_f", "z1_r",    "z2_c",
    "interrupt", "goal",     "a_e",      "a_ce",     "a_r",       "a_cr", "a_p",  "tut1",    "tut2",
    "tut3",      "ca1",      "ca2",      "ca3",      "ca4",       "ca5",  "cb1",  "start_m", "start_s",
    "start_j",   "start_ms", "start_mj", "start_sj", "start_all", "A",    "B",    "C"};

// A content folder laid out as the prefabs archive.
class LevelContent {
public:
    // Writes the whole set at once. The folder can be mounted afterwards, and a test can add or
    // replace single records with write().
    explicit LevelContent(const std::filesystem::path& folder) : folder_(folder) {
        for (const std::string& name : kTemplates) {
            // A tag is all these templates hold: the tests tell them apart by file name, not by
            // content.
            write("segments/" + name, R"({"tag": "Segment"})");
        }
        write("palettes/p0", R"({"record": "Palette", "colours": {"wall": "#FF3FA4"}})");
        write(
            "levels/tutorial",
            R"({"record": "OrderedSegmentGroup", "segments": ["segments/tut1", "segments/tut2", "segments/tut3"]})");
        // One text per tutorial segment, in the same order: three and three.
        write("levels/tutorial_texts",
              R"({"record": "TutorialTexts", "tutorialSegmentTexts": ["tut.one", "tut.two", "tut.three"]})");
        // Five segments against the single one of course_b, so the two courses can be told apart
        // by length.
        write("levels/course_a",
              R"({"record": "OrderedSegmentGroup", "segments": ["segments/ca1", "segments/ca2",
              "segments/ca3", "segments/ca4", "segments/ca5"]})");
        write("levels/course_b", R"({"record": "OrderedSegmentGroup", "segments": ["segments/cb1"]})");
        write("levels/level", kLevel);
    }
    // Turns a record name into its path below the resource folder: "levels/broken" becomes
    // levels/broken.json there. An existing record of that name is replaced.
    void write(const std::string& name, const std::string& text) const {
        const std::filesystem::path path =
            folder_ / std::string(engine::ContentLibrary::kResourceFolder) / (name + ".json");
        // Names contain folders such as "segments/", which must exist before a file can be written
        // into them.
        std::filesystem::create_directories(path.parent_path());
        // A fatal check leaves only this function. The caller goes on, so a failed write may also
        // show up later as a record that cannot be loaded.
        ASSERT_TRUE(engine::files::writeAtomic(path, text, path.string() + "_tm", nullptr));
    }
    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

// The short name of a pick ("z0_c"), "" for none.
inline std::string nameOf(const game::SegmentPick& pick) {
    // An empty pick has no segment to read a name from, so it is answered before the dereference.
    if (!pick) {
        return "";
    }
    const std::string& name = pick.segment->name();
    // "segments/z0_c" gives "z0_c". Without a slash, find returns npos, and npos + 1 wraps to 0,
    // so the whole name is returned.
    return name.substr(name.find('/') + 1);
}

// Member order matters: the engine exists before the driver that refers to it, and the content
// folder is written before the constructor mounts it. Destruction runs the other way round.
class LevelFixture : public testing::Test {
public:
    testing_support::LogCapture log;
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
    LevelContent content{testing_support::freshTestFolder("level")};
    engine::ContentLibrary library{gameTypes()};
    // Not owned: the controller takes the fake over in startLevel(), and this pointer stays for
    // setting answers and reading calls.
    FakeLevelServices* services = nullptr;
    // Refers to a component of an engine object, so the fixture must not delete it.
    game::LevelController* level = nullptr;
    std::vector<engine::GameObject*> segments;  // completed-segment stand-ins

    LevelFixture() {
        library.mountFolder(content.folder());
        // A fixed seed makes the shuffled orders the same on each run of a test.
        engine::Random::game().setSeed(7);
    }
    // The event is static, so handlers left on it would be called in the next test, after their
    // objects are gone.
    ~LevelFixture() override { game::EventsController::OnPlayerDashStarted.clear(); }

    // The controller up to its first frame (InitializeDifficulty(true)) and the preloads done.
    void startLevel(const std::function<void(FakeLevelServices&)>& setUp = {}) {
        auto fake = std::make_unique<FakeLevelServices>();
        // Taken before the move below, which leaves `fake` empty.
        services = fake.get();
        // Runs before the controller is created, so questions it asks while starting already get
        // the test's answers.
        if (setUp) {
            setUp(*services);
        }
        engine::GameObject& object = engine::GameObject::create("Level");
        // The object stays inactive until records, texts and library are set, so the controller
        // does not start without them.
        object.setActive(false);
        level = &object.addComponent<game::LevelController>(std::move(fake));
        level->segmentGroupsInfo = library.loadRecord<game::SegmentGroupsInformation>("levels/level");
        level->tutorialTexts = library.loadRecord<game::TutorialTexts>("levels/tutorial_texts");
        level->setLibrary(library);
        object.setActive(true);
        // Ids and order match the level's challenges, "ch01" then "ch02". The second record is a
        // copy of the first with its own id, orbs and reward.
        core::ChallengeData a;
        a.id = "ch01";
        a.requiredOrbs = 800;
        a.rewardCollectableType = core::CollectableType::Multiplier;
        core::ChallengeData b = a;
        b.id = "ch02";
        b.requiredOrbs = 1600;
        b.rewardCollectableType = core::CollectableType::Shield;
        level->setChallengeRecords({a, b});
        driver.step(3);
    }
    // Sends the same state for both arguments of the event, which is enough to move the controller
    // without a run controller.
    void state(game::GameState next) { game::EventsController::TriggerOnGameStateUpdated(next, next); }
    // A run's start as the run controller plays it.
    void startRun() {
        // The state event comes first, so the reset it causes happens before the first segments
        // are prepared.
        state(game::GameState::Initialization);
        level->InitializeSegments();
    }
    void gameOver() {
        state(game::GameState::GameOver);
        // Two frames let work that the controller puts off to a later frame finish before the test
        // looks.
        driver.step(2);
    }
    // Takes a segment from the controller for real, so each call moves the run on; picks() does so
    // `count` times and keeps the order.
    std::string pick() { return nameOf(level->GetNextSegment()); }
    std::vector<std::string> picks(int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            out.push_back(pick());
        }
        return out;
    }
    // A segment of the group's type completes (the next one optional).
    void complete(std::optional<game::SegmentGroupType> type,
                  std::optional<game::SegmentGroupType> next = std::nullopt) {
        // The two optionals differ: without `type` the completed segment exists but has no group,
        // while without `next` the event gets a null pointer.
        game::EventsController::TriggerOnSegmentCompleted(segmentOf(type), next ? segmentOf(next) : nullptr);
    }

private:
    // Segments keep plain pointers to these groups. Holding them by unique_ptr keeps their
    // addresses fixed when the vector grows, and keeps them alive after segmentOf() returns.
    std::vector<std::unique_ptr<game::SegmentGroup>> groups_;
    // Creates a new object on each call, so two completions of one type come from different
    // segments and different groups.
    game::SegmentBase* segmentOf(std::optional<game::SegmentGroupType> type) {
        engine::GameObject& object = engine::GameObject::create("Segment");
        auto& segment = object.addComponent<game::SegmentBase>();
        if (type) {
            // The group has a type but no names: it is there to be asked for its type, not to deal
            // templates.
            groups_.push_back(std::make_unique<game::SegmentGroup>(*type));
            segment.SegmentGroup = groups_.back().get();
        }
        return &segment;
    }
};

}  // namespace leveltest
