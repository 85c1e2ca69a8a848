/*
 * Checks a storage that keeps a log of changes per item, from the clock it stamps them with to the
 * merge of two versions. Tests set the wall clock, change items through `addTransaction`, and
 * commit. They then compare the live value from `getItemValue` with the log decoded from the
 * document, which only a commit updates. The conflict tests sign a user in and answer the
 * saved-games request by hand, so the merge runs at a chosen moment. Callbacks installed by the
 * fixture record what the owner is told.
 */
#include "services/storage/CloudLogStorage2.h"

#include "engine/Crypto.h"
#include "services/storage/CloudFixture.h"
#include "services/storage/TransactionLog.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using engine::Map;
using engine::Value;
using services::CloudLogStorage2;
using services::TransactionLog;
using testing_support::CloudFixture;
using testing_support::jsonOf;
using Entries = TransactionLog::Entries;

namespace {

class CloudLogStorage2Test : public CloudFixture {
protected:
    // The fixed time outlives a single test, so it is lifted here. The storage goes while the
    // inherited lists that its callbacks write to still exist.
    ~CloudLogStorage2Test() override {
        engine::WallClock::setFixed(std::nullopt);
        logStorage.reset();
    }

    // Fixes the clock at log time t.
    static void at(std::int32_t t) {
        // Times in a log count from REF_DATE, so `at(1000)` makes the next change carry the time
        // 1000.
        engine::WallClock::setFixed(std::chrono::system_clock::from_time_t(CloudLogStorage2::REF_DATE + t));
    }

    using LogStorage = testing_support::Observed<CloudLogStorage2>;

    // A transaction-log storage without cloud sync, loaded from what lies in its file.
    LogStorage& makeLogStorage(bool cloudSync = false) {
        // Assignment destroys a former storage only after the new one is built. A test that
        // reopens the same file therefore resets the pointer first. The empty provider list keeps
        // other copies out of these tests.
        logStorage = std::make_unique<LogStorage>(
            kName, kPass, false, core, [this](services::CloudStorage2&) { ++initialLoads; },
            services::CloudStorage2::Providers{});
        // The callbacks are in place before `load`, so nothing reported from then on is missed.
        logStorage->setOnDataUpdatedConflictCallback(
            [this](bool userChanged) { dataUpdated.push_back(userChanged); },
            [this](CloudLogStorage2&, Map newData) { merged.push_back(std::move(newData)); });
        load({logStorage.get()}, cloudSync);
        return *logStorage;
    }
    void storeDocument(const Map& document, const std::string& fileName = "st_qo") {
        // Any name other than "st_qo" is encrypted with the password of user g1, so a file for
        // another user cannot be prepared this way.
        write(fileName, encrypted(engine::json::write(Value(document)),
                                  fileName == "st_qo" ? kPass : passwordOf("g1")));
    }
    // The log stored under an item's key in the document.
    static std::optional<Entries> storedLog(const CloudLogStorage2& storage, std::int32_t item) {
        // The key is the plain decimal number, such as "i|d0" or "i|d-7". A missing key, a value
        // that is not text and a text that does not decode all give nullopt, so a test cannot tell
        // them apart here.
        const Value* text = storage.getData()->find("i|d" + std::to_string(item));
        Entries entries;
        std::int32_t value = 0;
        if (!text || !text->isString() || !TransactionLog::decode(text->asString(), entries, value)) {
            return std::nullopt;
        }
        return entries;
    }
    void commitAndSettle(CloudLogStorage2& storage) {
        storage.commit();
        // The qualified call asks the base class's own answer. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        ASSERT_TRUE(settle([&] { return storage.Storage2::canLoadData(); }));
    }

    std::unique_ptr<LogStorage> logStorage;
};

}  // namespace

TEST_F(CloudLogStorage2Test, LogTimeCountsWholeSecondsFromTheReferenceDate) {
    // At 0.999 s past the reference date the log time is still 0, because fractions are dropped
    // rather than rounded.
    engine::WallClock::setFixed(std::chrono::system_clock::from_time_t(1477412672) +
                                std::chrono::milliseconds(999));
    EXPECT_EQ(CloudLogStorage2::getCurrentTime(), 0);
    engine::WallClock::setFixed(std::chrono::system_clock::from_time_t(1477412672 + 86400));
    EXPECT_EQ(CloudLogStorage2::getCurrentTime(), 86400);
}

TEST_F(CloudLogStorage2Test, ChangesAreLoggedWithStrictlyIncreasingTimesAndWrittenAtTheCommit) {
    CloudLogStorage2& storage = makeLogStorage();
    at(1000);
    // The second argument is the new value, not the difference.
    storage.addTransaction(0, 4);
    EXPECT_EQ(storage.getItemValue(0, 5), 4) << "at once, before any commit";
    // An item without a log yields the caller's default.
    EXPECT_EQ(storage.getItemValue(1, 5), 5);
    EXPECT_FALSE(storage.getData()->contains("i|d0"));
    storage.addTransaction(0, 3).addTransaction(0, 10);
    commitAndSettle(storage);
    // The clock stands at 1000, so later changes take 1001 and 1002. The first entry is the base
    // value 0 and shares its time with the first change. Going 4, 3, 10 is logged as +4, -1, +7,
    // which adds up to 10.
    EXPECT_EQ(storedLog(storage, 0), (Entries{{1000, 0}, {1000, 4}, {1001, -1}, {1002, 7}}));
    EXPECT_EQ(storage.getData()->at("i|d0"),
              Value(TransactionLog::encode({{1000, 0}, {1000, 4}, {1001, -1}, {1002, 7}})));

    // A fresh storage reads the item back from the file.
    logStorage.reset();
    CloudLogStorage2& reloaded = makeLogStorage();
    EXPECT_EQ(reloaded.getItemValue(0, 5), 10);
}

TEST_F(CloudLogStorage2Test, AChangeTooLargeFor32BitsIsLoggedInSteps) {
    // The second change goes from -2^31 to 2^31 - 1, a difference of 2^32 - 1. One entry holds at
    // most 2^31 - 1, so two full steps leave a remainder of 1 for a third.
    CloudLogStorage2& storage = makeLogStorage();
    at(50);
    storage.addTransaction(3, std::numeric_limits<std::int32_t>::min());
    storage.addTransaction(3, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(storage.getItemValue(3, 0), std::numeric_limits<std::int32_t>::max());
    commitAndSettle(storage);
    const std::optional<Entries> log = storedLog(storage, 3);
    ASSERT_TRUE(log);
    EXPECT_EQ(TransactionLog::valueOf(*log), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(log->size(), 5u) << "base, the first change, and 2^32 - 1 in three steps";
}

TEST_F(CloudLogStorage2Test, ACommitFoldsAndRewritesOnlyTheItemsThatChanged) {
    constexpr std::int32_t now = 2'000'000;
    constexpr std::int32_t week = TransactionLog::FOLD_AGE_SECONDS;
    // Both items start from the same text with the value 0 + 2 + 3 + 4 = 9, so any difference
    // afterwards comes from the commit.
    const std::string old =
        TransactionLog::encode({{10, 0}, {now - week - 5, 2}, {now - week, 3}, {now - week + 1, 4}});
    storeDocument(Map{{"i|d1", old}, {"i|d2", old}});
    CloudLogStorage2& storage = makeLogStorage();
    at(now);
    storage.addTransaction(1, 10);
    commitAndSettle(storage);
    // Entries at least FOLD_AGE_SECONDS old become one base: 0 + 2 + 3 = 5, at the newest folded
    // time. The entry one second younger stays, and the step from 9 to 10 adds 1 at `now`.
    EXPECT_EQ(storedLog(storage, 1), (Entries{{now - week, 5}, {now - week + 1, 4}, {now, 1}}));
    EXPECT_EQ(storage.getData()->at("i|d2"), Value(old)) << "an unchanged item keeps its stored text";
    EXPECT_EQ(storage.getItemValue(2, 0), 9);
}

TEST_F(CloudLogStorage2Test, LogsThatCannotBeReadLeaveTheirItemAbsent) {
    // Capturing starts before the storage exists, since the warnings come up while it loads.
    testing_support::LogCapture log;
    const std::string good = TransactionLog::encode({{1, 0}, {1, 6}});
    // The first three values are bad: 7 bytes, text that is not base64, and a number. The keys
    // ending in "x", "05" and nothing hold a good log but name no item, which makes six warnings.
    // "05" does not count as item 5.
    storeDocument(Map{{"i|d2", engine::crypto::base64Encode(std::string(7, 'x'))},
                      {"i|d3", "not base64!"},
                      {"i|d4", 12},
                      {"i|dx", good},
                      {"i|d05", good},
                      {"i|d", good},
                      {"i|d6", good},
                      {"i|d-7", good}});
    CloudLogStorage2& storage = makeLogStorage();
    for (const std::int32_t item : {2, 3, 4, 5}) {
        EXPECT_EQ(storage.getItemValue(item, -1), -1) << item;
    }
    EXPECT_EQ(storage.getItemValue(6, -1), 6);
    EXPECT_EQ(storage.getItemValue(-7, -1), 6);
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "cannot be read"), 6);
}

TEST_F(CloudLogStorage2Test, AConflictMergesTheLogsAndHandsTheOwnerTheRest) {
    storeDocument(Map{{"i|d0", TransactionLog::encode({{10, 0}, {10, 5}, {20, -1}})},
                      {"i|d1", TransactionLog::encode({{10, 0}, {10, 1}})},
                      {"i|d8", TransactionLog::encode({{10, 0}, {10, 8}})},
                      {"or", 3}},
                  "st_qo_ug1");
    CloudLogStorage2& storage = makeLogStorage(true);
    storage.setUser(user("g1"));
    ASSERT_TRUE(settle([&] { return loadsAsked() == 1; }));
    EXPECT_EQ(storage.getItemValue(0, -1), 4);

    // The entry that lifts a negative value takes the current time, so the clock is fixed before
    // the merge.
    at(5000);
    // Item 0 is 4 on both sides, but the -1 at 20 and the -1 at 30 are separate changes, giving 5
    // - 1 - 1 = 3. Item 1 falls to 1 - 3 = -2 and gets +2 at 5000.
    const Map other{{"i|d0", TransactionLog::encode({{10, 0}, {10, 5}, {30, -1}})},
                    {"i|d1", TransactionLog::encode({{10, 0}, {10, 1}, {40, -3}})},
                    {"i|d7", TransactionLog::encode({{15, 0}, {15, 7}})},
                    {"i|d9", engine::crypto::base64Encode("7 bytes")},
                    {"or", 6}};
    replyData("g1", encrypted(engine::json::write(Value(other)), passwordOf("g1")));
    ASSERT_TRUE(settle([&] { return !storage.isInConflict() && storage.canLoadData(); }));

    // The owner is called once, with the log keys already taken out. Item 9 is left out too,
    // although its log does not decode.
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(jsonOf(merged[0]), R"({"or":6})")
        << "the owner never sees a log key, also not an unreadable one";
    EXPECT_EQ(storage.getItemValue(0, -1), 3) << "both sides' changes count";
    EXPECT_EQ(storage.getItemValue(1, -1), 0) << "lifted to 0";
    EXPECT_EQ(storage.getItemValue(7, -1), 7) << "taken from the other version";
    EXPECT_EQ(storage.getItemValue(8, -1), 8) << "a local item the other version lacks stays";
    // The forced save wrote the merged logs.
    EXPECT_EQ(storedLog(storage, 0), (Entries{{10, 0}, {10, 5}, {20, -1}, {30, -1}}));
    EXPECT_EQ(storedLog(storage, 1), (Entries{{10, 0}, {10, 1}, {40, -3}, {5000, 2}}));
    EXPECT_EQ(storedLog(storage, 7), (Entries{{15, 0}, {15, 7}}));
    EXPECT_EQ(dataUpdated, std::vector<bool>{}) << "the first data for the user is the initial load";
    EXPECT_EQ(initialLoads, 1);
}

TEST_F(CloudLogStorage2Test, TheOwnerHearsOfNewDataAndUserChanges) {
    CloudLogStorage2& storage = makeLogStorage(true);
    storage.setUser(user("g1"));
    ASSERT_TRUE(settle([&] { return loadsAsked() == 1; }));
    // No text means the user has no saved data, which still ends the change. As the first data it
    // counts as the initial load, so no update is reported for g1.
    replyData("g1", std::nullopt);
    EXPECT_EQ(initialLoads, 1);
    storage.setUser(user("g2"));
    ASSERT_TRUE(settle([&] { return loadsAsked() == 2; }));
    replyData("g2", encrypted(R"({"or":1})", passwordOf("g2")));
    ASSERT_TRUE(settle([&] { return !storage.isInConflict() && storage.canLoadData(); }));
    // `true` marks a change of user and `false` new data for the same user, and they arrive in
    // this order.
    EXPECT_EQ(dataUpdated, (std::vector<bool>{true, false}))
        << "the finished change, then the merged document";
}
