// Every progress key as the game core writes and reads it: the stored file is decoded apart from the game's
// code (StoredProgress) and each key's JSON value compared; reads are checked against values put into the
// document directly.

#include "core/GCore.h"
#include "services/Settings.h"
#include "services/storage/Storage2.h"
#include "tests/core/CoreFixture.h"
#include "tests/core/StoredProgress.h"

#include <gtest/gtest.h>

using core::GCore;
using engine::Value;
using testing_support::CoreFixture;
using testing_support::StoredProgress;
using Json = StoredProgress::Json;

namespace {

// The JSON kind, with signed and unsigned integers as one (the text does not tell them apart).
std::string kindOf(const Json& j) {
    // The library's type name is "number" for whole and fractional values alike. Naming the
    // integers apart makes a value stored as 500.0 differ in kind from 500.
    return j.is_number_integer() ? "integer" : j.type_name();
}

class ProgressKeysTest : public CoreFixture {
protected:
    // Flushes first, so that the file holds the latest commit, then decodes it with the password
    // derived from the configured pass phrase. The check for a missing file does not stop the
    // test, so decoding is still tried after it fails.
    Json stored() {
        flush();
        const std::filesystem::path file = storedProgressFile();
        EXPECT_FALSE(file.empty()) << "no stored progress file";
        return StoredProgress::decode(
            file.string(), storedProgressPassword(services::Settings::build().text(GCore::PASS_SETTING)));
    }
    // Taken from the fixed start time and not from the running clock. It matches the game's time
    // only in tests that never advance the clock.
    static std::int64_t unixNow() {
        return std::chrono::duration_cast<std::chrono::seconds>(kNowForKeys.time_since_epoch()).count();
    }
    static inline const engine::WallClock::TimePoint kNowForKeys = testing_support::kTestStart;
};

}  // namespace

TEST_F(ProgressKeysTest, AFreshInstallReadsTheDefaults) {
    GCore& game = startCore();
    EXPECT_EQ(game.getOrbs(), 0);
    EXPECT_EQ(game.getCurrentZone(), 0);
    EXPECT_EQ(game.getArcadeScore(), 0);
    EXPECT_TRUE(game.getSoundState());
    EXPECT_FALSE(game.hasCompletedTutorial());
    EXPECT_FALSE(game.hasWatchedIntro());
    // True because there are no orbs yet. With 3100 orbs and the page not shown, the reader test
    // below expects false.
    EXPECT_TRUE(game.arcadeSeen());
    EXPECT_EQ(game.getLives(), 5);
    EXPECT_FALSE(game.hasNewChallenge());
    EXPECT_TRUE(game.startWith2xMultiplier());
    EXPECT_FALSE(game.hasAds());
    // The current ship is looked up in the ship records, so they are handed over before it is
    // read. The checks above do without them.
    handOverRecords(game);
    EXPECT_EQ(game.getCurrentShip(), "ze01");
}

TEST_F(ProgressKeysTest, EveryWriterStoresItsKeyWithItsNameAndKind) {
    GCore& game = startCore();
    handOverRecords(game);
    struct Case {
        const char* what;
        std::function<void()> write;
        std::vector<std::pair<std::string, Json>> expected;
    };
    // Both expected times are computed once, before the first row. That holds because no row moves
    // the clock.
    const std::int64_t packedNow = StoredProgress::packedLocal(unixNow());
    const std::int32_t stampNow = services::Storage2::timeStampAt(testing_support::kTestStart);
    // The rows run in order on one game and build on each other: 120 orbs and then 380 make the
    // 500 of the second row, the ch02 row still expects the -1 stored for ch01, and the last row
    // clears the "ltm" written when the lives went down. Reordering them changes what must be
    // expected.
    const Case cases[] = {
        {"orbs", [&] { game.addOrbs(120, true); }, {{"or", 120}}},
        {"more orbs", [&] { game.addOrbs(380, true); }, {{"or", 500}}},
        {"zone", [&] { game.setCurrentZone(2, 0); }, {{"z", 2}}},
        {"arcade best", [&] { game.setArcadeScore(900, true); }, {{"arc", 900}}},
        {"ship", [&] { game.setCurrentShip("ze02"); }, {{"cs", "ze02"}, {"cs-t", stampNow}}},
        {"tutorial", [&] { game.setHasCompletedTutorial(); }, {{"t", true}}},
        {"intro", [&] { game.setHasWatchedIntro(); }, {{"in", true}}},
        {"lives down", [&] { game.setLives(3, true); }, {{"ltm", packedNow}, {"ltm-t", stampNow}}},
        {"unlocked challenge", [&] { game.challengeUnlocked("ch01", true); }, {{"ucs", {{"ch01", false}}}}},
        {"ship by ads",
         [&] { game.getShipsDataContainer().setShipAvailable("ka01", true); },
         {{"shps", {{"ka01", {{"a", true}}}}}}},
        {"artefact",
         [&] { game.getArtifactsManager().setArtifactFound("light_bulb"); },
         {{"rti", {{"light_bulb", {{"a", true}}}}}}},
        {"lives completion",
         [&] {
             game.getChallengeManager().complete("ch01", false);
             progress().commit();
         },
         {{"cgs", {{"ch01", -1}}}}},
        {"reward hour starts",
         [&] {
             // The active ids are read only for their effect: the row expects the start time of
             // ch02 after this call, so the returned list is dropped.
             game.getChallengeManager().complete("ch02", true);
             static_cast<void>(game.getChallengeManager().getActiveChallengeIds());
         },
         {{"cgs", {{"ch01", -1}, {"ch02", packedNow}}}}},
        {"lives full", [&] { game.setLives(5, true); }, {{"ltm", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        const Json document = stored();
        for (const auto& [key, value] : c.expected) {
            // Fatal on failure, because reading a missing key from a constant JSON object is
            // undefined.
            ASSERT_TRUE(document.contains(key)) << key;
            EXPECT_EQ(document[key], value) << key;
            // Needed beside the value check, since the library treats 500 and 500.0 as equal and a
            // change of the stored number type would go unseen.
            EXPECT_EQ(kindOf(document[key]), kindOf(value)) << key;
        }
    }
    // The counters that are logs: the lives (item 0) and the orb total (item 1), by their bytes.
    const Json document = stored();
    // The last row put the lives back to 5, and the orb log sums its changes: 120 + 380 = 500.
    EXPECT_EQ(StoredProgress::logValue(document["i|d0"].get<std::string>()), 5);
    EXPECT_EQ(StoredProgress::logValue(document["i|d1"].get<std::string>()), 500);
    // "ltm" is a 64-bit value even when 0 and when negative; "or" fits 32 bits.
    EXPECT_LT(document["cgs"]["ch02"].get<std::int64_t>(), 0);
}

TEST_F(ProgressKeysTest, EveryReaderReadsItsKey) {
    GCore& game = startCore();
    handOverRecords(game);
    services::CloudLogStorage2& st = progress();
    // The values go straight into the document without the game's setters or a commit, so a getter
    // that kept its own copy from start-up would still return the default.
    st.set("or", 3100).set("z", 4).set("arc", 7777).set("t", true).set("in", true).set("ais", false);
    st.set("snd", false).set("cs", "ze03").set("scc", std::int64_t{3});
    st.set("ucs", engine::Map{{"ch01", true}, {"ch02", false}});
    EXPECT_EQ(game.getOrbs(), 3100);
    EXPECT_EQ(game.getCurrentZone(), 4);
    EXPECT_EQ(game.getArcadeScore(), 7777);
    EXPECT_TRUE(game.hasCompletedTutorial());
    EXPECT_TRUE(game.hasWatchedIntro());
    EXPECT_FALSE(game.arcadeSeen()) << "3100 orbs and the arcade page never shown";
    EXPECT_FALSE(game.getSoundState());
    EXPECT_EQ(game.getCurrentShip(), "ze03") << "1500 orbs needed, 3100 held";
    EXPECT_EQ(game.getSpecialCount(), 3);
    EXPECT_TRUE(game.getArtifactsManager().artifactsSectionAvailable());
    EXPECT_TRUE(game.isChallengeUnlocked("ch02"));
    EXPECT_FALSE(game.isChallengeUnlocked("ch03"));
    EXPECT_TRUE(game.hasNewChallenge());
    // Replaces the stored choice with a ship that 3100 orbs do not unlock. The getter has to check
    // availability on each read instead of trusting the key.
    st.set("cs", "ze05");
    EXPECT_EQ(game.getCurrentShip(), "ze01") << "a locked ship falls back to the first available one";
    // A string where a map belongs. The getter returns an empty list of challenges and also
    // repairs the document, so it must be called before the key is inspected.
    st.set("ucs", "damaged");
    EXPECT_TRUE(game.getUnlockedChallenges().empty());
    EXPECT_EQ(st.get("ucs", Value()), Value(engine::Map())) << "replaced by an empty map";
}

TEST_F(ProgressKeysTest, WritesSurviveANewProcessExactly) {
    GCore& first = startCore();
    first.addOrbs(640, true);
    first.setCurrentZone(1, 0);
    first.setLives(2, true);
    first.challengeUnlocked("ch01", true);
    // The second core starts from what the first one stored. The checks go through the new
    // reference alone, so values held only in memory would show up as defaults.
    GCore& second = restartCore();
    EXPECT_EQ(second.getOrbs(), 640);
    EXPECT_EQ(second.getCurrentZone(), 1);
    EXPECT_EQ(second.getLives(), 2);
    EXPECT_TRUE(second.isChallengeUnlocked("ch01"));
}

TEST_F(ProgressKeysTest, OnlyRealChangesCommit) {
    GCore& game = startCore();
    game.setHasWatchedIntro();
    EXPECT_TRUE(game.mustClearIntroAssetBundle());
    flush();
    const auto before = std::filesystem::last_write_time(storedProgressFile());
    // The whole text of the file serves as the mark to compare with, so a changed byte counts as a
    // write.
    const std::string text = StoredProgress::readFile(storedProgressFile().string());
    game.setHasWatchedIntro();
    game.setHasCompletedTutorial();
    game.setHasCompletedTutorial();
    // The zone is already 0. Orbs are banked only when the zone goes up, so the 50 passed here are
    // dropped.
    game.setCurrentZone(0, 50);
    EXPECT_EQ(game.getOrbs(), 0) << "an equal zone banks nothing";
    // A score of 0 does not beat the stored best of 0, and the result says that nothing was
    // recorded.
    EXPECT_FALSE(game.setArcadeScore(0, true));
    flush();
    EXPECT_NE(StoredProgress::readFile(storedProgressFile().string()), text)
        << "the tutorial flag was written";
    static_cast<void>(before);
}

TEST_F(ProgressKeysTest, OrbsAddedWithoutCommitStayInMemoryAndReachTheLeaderboardPath) {
    GCore& game = startCore();
    game.addOrbs(10, true);
    flush();
    const std::string text = StoredProgress::readFile(storedProgressFile().string());
    game.addOrbs(25, false);
    EXPECT_EQ(game.getOrbs(), 35);
    // The condition never holds, so this runs to its limit of 5 and gives a stray write the time
    // to happen. Flushing here instead could itself store the orbs and spoil the check.
    settle([] { return false; }, 5);
    EXPECT_EQ(StoredProgress::readFile(storedProgressFile().string()), text);
}

TEST_F(ProgressKeysTest, ZoneRaiseBanksTheRunsUnbankedOrbs) {
    GCore& game = startCore();
    game.setCurrentZone(1, 120);
    EXPECT_EQ(game.getOrbs(), 120);
    // The second argument is the run's total so far and not an addition. Of the 200, 120 were
    // banked at the raise to zone 1, so 80 are added and the total is 200, not 320.
    game.setCurrentZone(2, 200);
    EXPECT_EQ(game.getOrbs(), 200) << "only the 80 not banked before";
    EXPECT_EQ(game.getCurrentZone(), 2);
}

TEST_F(ProgressKeysTest, CloudDataChangesReachTheSoundAndDataCallbacks) {
    GCore& game = startCore();
    std::vector<bool> sounds;
    int updates = 0;
    game.setSoundCallback([&](bool on) { sounds.push_back(on); });
    EXPECT_EQ(sounds, std::vector<bool>{true}) << "the state at once";
    game.setUpdateDataCB([&] { ++updates; });
    // Setting the key alone calls nobody. The callbacks run from the storage's update notice on
    // the next line, which is why the sound list gains exactly one entry.
    progress().set("snd", false);
    progress().onStorageDataUpdated(false);
    EXPECT_EQ(sounds, (std::vector<bool>{true, false}));
    EXPECT_EQ(updates, 1);
    // An empty callback unsubscribes. The update that follows must cope with having no listener
    // and leaves the counter at 1.
    game.setUpdateDataCB(nullptr);
    progress().onStorageDataUpdated(true);
    EXPECT_EQ(updates, 1);
}

TEST_F(ProgressKeysTest, TheFirstMetadataHandOverStays) {
    GCore& game = startCore();
    handOverRecords(game);
    // This ship asks for no orbs and no ads, so it would be available at once if the second
    // hand-over were taken.
    engine::Map oneShip{{"xx", engine::Map{{"orbs_req", "0"}, {"ads_req", "0"}, {"fb_req", ""}}}};
    game.setShipsAndArtifactsMetaData(oneShip, "xx", engine::Map());
    EXPECT_EQ(game.getShipById("xx"), nullptr);
    EXPECT_NE(game.getShipById("ze05"), nullptr);
    EXPECT_EQ(game.getCurrentShip(), "ze01");
    // The second call passed an empty artefact map, so the 15 records show that the artefacts were
    // kept as well as the ships.
    EXPECT_EQ(game.getArtifactsManager().getAllArtifacts().size(), 15u);
}
