// The progress merge, key by key: for every key the other version's value when the local one is ahead,
// behind, equal, of the wrong type and missing; a damaged key never stops the rest of the merge.

#include "core/GCore.h"
#include "services/storage/Storage2.h"
#include "support/LogCapture.h"
#include "tests/core/CoreFixture.h"

#include <gtest/gtest.h>

using core::GCore;
using engine::List;
using engine::Map;
using engine::Value;
using testing_support::CoreFixture;

namespace {

// One merge: the document before it, the version merged in, and what must be there afterwards.
// Keys that are not listed in expected go unchecked, so a row has to name each key it cares about.
struct Row {
    const char* what;
    Map local;
    Map other;
    // Key -> value after the merge; a null Value means the key must be absent.
    Map expected;
    // The exact number of merge warnings, so a row that leaves it at 0 also fails when good data
    // causes a warning.
    int warnings = 0;
};

class ProgressMergeTest : public CoreFixture {
protected:
    // Runs the rows on one started core. Each row replaces the whole document, so nothing carries
    // over from the row before. The resolver is called directly, which leaves out the rest of the
    // storage's conflict handling.
    void run(const std::vector<Row>& rows) {
        GCore& game = startCore();
        handOverRecords(game);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            progress().setData(progress().getCurrentUser(), row.local);
            // Created after the local data is set and anew for each row, so it counts only what
            // this row's merge logs.
            testing_support::LogCapture log;
            game.resolveTransactionsLogConflict(progress(), row.other);
            for (const auto& [key, value] : row.expected) {
                // With a null fallback a missing key reads as null, so a key that the merge
                // dropped fails the comparison below instead of passing with a default.
                const Value got = progress().get(key, Value());
                if (value.isNull()) {
                    // Asks the document itself, because a stored null and an absent key read the
                    // same through get().
                    EXPECT_FALSE(progress().getData()->contains(key)) << key << " should be absent";
                } else {
                    EXPECT_EQ(got, value) << key;
                }
            }
            EXPECT_EQ(log.count(engine::LogLevel::Warning, "merge"), row.warnings);
        }
    }
};

// The incoming 800 is given as a 64-bit integer and expected as a plain one, so the width of a
// number must not matter. The text "800" is not converted: the local 500 stays and one warning is
// logged.
std::vector<Row> biggerIntRows(const char* key) {
    return {
        {"local ahead", {{key, 800}}, {{key, 500}}, {{key, 800}}},
        {"other ahead", {{key, 500}}, {{key, std::int64_t{800}}}, {{key, 800}}},
        {"equal", {{key, 500}}, {{key, 500}}, {{key, 500}}},
        {"wrong type", {{key, 500}}, {{key, "800"}}, {{key, 500}}, 1},
        {"missing locally", {}, {{key, 300}}, {{key, 300}}},
    };
}

// Once set on either side the flag stays set. The number 1 does not count as true, so the local
// false stays and a warning is logged.
std::vector<Row> trueWinsRows(const char* key) {
    return {
        {"local ahead", {{key, true}}, {{key, false}}, {{key, true}}},
        {"other ahead", {{key, false}}, {{key, true}}, {{key, true}}},
        {"equal", {{key, false}}, {{key, false}}, {{key, false}}},
        {"wrong type", {{key, false}}, {{key, 1}}, {{key, false}}, 1},
        {"missing locally", {}, {{key, true}}, {{key, true}}},
    };
}

// Timed values: the newer stamp wins.
std::vector<Row> timedRows(const char* key, Value older, Value newer, Value wrongKind) {
    // A timed value keeps its stamp under a second key with this suffix, for example "cs" with
    // "cs-t". Both have to be in the row, since the stamps decide and not the values.
    const std::string t = std::string(key) + "-t";
    // On equal stamps the local value stays: the row "equal" expects the older value although the
    // other side offers the newer one. Without that rule two devices could swap values on each
    // merge.
    const std::vector<Row> rows = {
        {"local ahead", {{key, newer}, {t, 2000}}, {{key, older}, {t, 1000}}, {{key, newer}}},
        {"other ahead", {{key, older}, {t, 1000}}, {{key, newer}, {t, 2000}}, {{key, newer}}},
        {"equal", {{key, older}, {t, 1000}}, {{key, newer}, {t, 1000}}, {{key, older}}},
        {"missing locally", {}, {{key, newer}, {t, 2000}}, {{key, newer}}},
    };
    std::vector<Row> all = rows;
    // A null wrongKind means that the key has no row for a wrong type. The "notf" rows use this.
    if (!wrongKind.isNull()) {
        // The damaged value carries the newer stamp, 2000 against 1000, so the type has to be
        // checked before the stamp can let it win.
        all.push_back(
            {"wrong type", {{key, older}, {t, 1000}}, {{key, wrongKind}, {t, 2000}}, {{key, older}}, 1});
    }
    return all;
}

}  // namespace

TEST_F(ProgressMergeTest, CountersKeepTheLarger) {
    std::vector<Row> rows;
    for (const char* key : {"or", "z", "arc", "dth", "pti", "sky", "sz_3", "sz_5"}) {
        // Five rows for each of the eight keys, 40 in all. The row names repeat from key to key,
        // so a failed value is told apart by the key printed with it.
        for (Row row : biggerIntRows(key)) {
            rows.push_back(row);
        }
    }
    run(rows);
}

// These keys share one rule, so a new flag that must never be lost can be added to this list
// without rows of its own.
TEST_F(ProgressMergeTest, UnlockFlagsStaySetOnceSetAnywhere) {
    std::vector<Row> rows;
    for (const char* key : {"t", "in", "ris", "ais", "2x"}) {
        for (Row row : trueWinsRows(key)) {
            rows.push_back(row);
        }
    }
    run(rows);
}

// The reverse of the other flags: here false wins over true, whichever side holds it. Merging this
// key by the common rule would turn it back to true as soon as one device still had the old value.
TEST_F(ProgressMergeTest, TheAdsFlagTakesFalse) {
    run({
        {"local ahead", {{"ads", false}}, {{"ads", true}}, {{"ads", false}}},
        {"other ahead", {{"ads", true}}, {{"ads", false}}, {{"ads", false}}},
        {"equal", {{"ads", true}}, {{"ads", true}}, {{"ads", true}}},
        {"wrong type", {{"ads", true}}, {{"ads", "no"}}, {{"ads", true}}, 1},
        {"missing locally", {}, {{"ads", false}}, {{"ads", false}}},
    });
}

TEST_F(ProgressMergeTest, SelectionsFollowTheNewestChange) {
    std::vector<Row> rows;
    // The newer value is false, so a merge that lets true win fails here: a sound switched off
    // later has to stay off.
    for (const Row& row : timedRows("snd", true, false, "off")) {
        rows.push_back(row);
    }
    for (const Row& row : timedRows("cs", "ze01", "ze02", 7)) {
        rows.push_back(row);
    }
    // The newer value is a large negative number and the older one is 0. Keeping the larger would
    // pick the wrong one, so only the stamp may decide.
    for (const Row& row : timedRows("ltm", std::int64_t{0}, std::int64_t{-8584000000000000000}, "soon")) {
        rows.push_back(row);
    }
    for (const Row& row : timedRows("notf", 1, 2, Value())) {
        rows.push_back(row);
    }
    run(rows);
}

// The flag true is not taken as a count of 1, and a plain 2 equals a 64-bit 2. A missing local
// count takes the other one whole.
TEST_F(ProgressMergeTest, TheSpecialCountKeepsTheLarger) {
    // Taking the other count only when absent would close the artefact section on the device that is
    // behind while the found artefacts merge in.
    run({
        {"local ahead", {{"scc", std::int64_t{3}}}, {{"scc", std::int64_t{1}}}, {{"scc", std::int64_t{3}}}},
        {"other ahead", {{"scc", std::int64_t{1}}}, {{"scc", std::int64_t{3}}}, {{"scc", std::int64_t{3}}}},
        {"equal", {{"scc", std::int64_t{2}}}, {{"scc", 2}}, {{"scc", std::int64_t{2}}}},
        {"wrong type", {{"scc", std::int64_t{2}}}, {{"scc", true}}, {{"scc", std::int64_t{2}}}, 1},
        {"missing locally", {}, {{"scc", std::int64_t{4}}}, {{"scc", std::int64_t{4}}}},
    });
}

// The result holds the ids of both sides, and for an id on both sides true wins over false. A
// damaged entry is skipped by itself: with "a" given as 1, its local false stays while "b" still
// comes in, at the cost of one warning.
TEST_F(ProgressMergeTest, UnlockedChallengesUnite) {
    run({
        {"other ahead",
         {{"ucs", Map{{"a", false}}}},
         {{"ucs", Map{{"a", true}, {"b", false}}}},
         {{"ucs", Map{{"a", true}, {"b", false}}}}},
        {"local ahead",
         {{"ucs", Map{{"a", true}}}},
         {{"ucs", Map{{"a", false}}}},
         {{"ucs", Map{{"a", true}}}}},
        {"equal", {{"ucs", Map{{"a", false}}}}, {{"ucs", Map{{"a", false}}}}, {{"ucs", Map{{"a", false}}}}},
        {"wrong type", {{"ucs", Map{{"a", false}}}}, {{"ucs", "a"}}, {{"ucs", Map{{"a", false}}}}, 1},
        {"wrong type inside",
         {{"ucs", Map{{"a", false}}}},
         {{"ucs", Map{{"a", 1}, {"b", true}}}},
         {{"ucs", Map{{"a", false}, {"b", true}}}},
         1},
        {"missing locally", {}, {{"ucs", Map{{"b", false}}}}, {{"ucs", Map{{"b", false}}}}},
    });
}

// Each ship is merged field by field. Of "d" the larger stays and is not summed, so 2 here and 1
// there give 2, which keeps a repeated merge from counting twice. For "a" and "s" true wins. In
// the row with wrong types inside, "x" is no map and "a" is text, which makes two warnings, yet
// the good "d" of the same ship is still taken.
TEST_F(ProgressMergeTest, ShipStateIsOnlyGained) {
    run({
        {"ads counted on both",
         {{"shps", Map{{"ka01", Map{{"d", 2}}}}}},
         {{"shps", Map{{"ka01", Map{{"d", std::int64_t{1}}, {"s", true}}}}}},
         {{"shps", Map{{"ka01", Map{{"d", 2}, {"s", true}}}}}}},
        {"other ahead",
         {{"shps", Map{{"ka01", Map{{"d", 1}}}}}},
         {{"shps", Map{{"ka01", Map{{"d", 3}, {"a", true}}}}}},
         {{"shps", Map{{"ka01", Map{{"d", 3}, {"a", true}}}}}}},
        {"a false never removes",
         {{"shps", Map{{"fb01", Map{{"a", true}}}}}},
         {{"shps", Map{{"fb01", Map{{"a", false}}}}}},
         {{"shps", Map{{"fb01", Map{{"a", true}}}}}}},
        {"equal",
         {{"shps", Map{{"ze02", Map{{"s", true}}}}}},
         {{"shps", Map{{"ze02", Map{{"s", true}}}}}},
         {{"shps", Map{{"ze02", Map{{"s", true}}}}}}},
        {"wrong type",
         {{"shps", Map{{"ze02", Map{{"s", true}}}}}},
         {{"shps", List{1}}},
         {{"shps", Map{{"ze02", Map{{"s", true}}}}}},
         1},
        {"wrong types inside",
         {},
         {{"shps", Map{{"x", 4}, {"ka01", Map{{"a", "yes"}, {"d", 2}}}}}},
         {{"shps", Map{{"ka01", Map{{"d", 2}}}}}},
         2},
        {"missing locally",
         {},
         {{"shps", Map{{"ka01", Map{{"a", true}}}}}},
         {{"shps", Map{{"ka01", Map{{"a", true}}}}}}},
    });
}

// Artefacts found on different devices add up, and an incoming false takes none away. Of three
// incoming entries, one that is no map and one whose "a" is a number are skipped with a warning
// each, while the third is merged.
TEST_F(ProgressMergeTest, FoundArtefactsAreOnlyGained) {
    run({
        {"other ahead",
         {},
         {{"rti", Map{{"tree", Map{{"a", true}}}}}},
         {{"rti", Map{{"tree", Map{{"a", true}}}}}}},
        {"local ahead",
         {{"rti", Map{{"tree", Map{{"a", true}}}}}},
         {{"rti", Map{{"tree", Map{{"a", false}}}}}},
         {{"rti", Map{{"tree", Map{{"a", true}}}}}}},
        {"both found others",
         {{"rti", Map{{"tree", Map{{"a", true}}}}}},
         {{"rti", Map{{"alien", Map{{"a", true}}}}}},
         {{"rti", Map{{"tree", Map{{"a", true}}}, {"alien", Map{{"a", true}}}}}}},
        {"wrong type",
         {{"rti", Map{{"tree", Map{{"a", true}}}}}},
         {{"rti", 1}},
         {{"rti", Map{{"tree", Map{{"a", true}}}}}},
         1},
        {"wrong types inside",
         {},
         {{"rti", Map{{"tree", true}, {"alien", Map{{"a", 1}}}, {"saturn", Map{{"a", true}}}}}},
         {{"rti", Map{{"saturn", Map{{"a", true}}}}}},
         2},
    });
}

TEST_F(ProgressMergeTest, ChallengeCompletionsKeepTheEarlierTimerAndLivesBeatTimers) {
    // The top bit makes both times negative as signed numbers, and at12 is the larger and later
    // one. The smaller number is therefore the earlier start, and it also beats the 0 of a waiting
    // challenge. It fails for -1, which is larger than both times and still has to win, so a plain
    // minimum is not enough and -1 needs a rule of its own.
    const std::int64_t at11 = std::int64_t(0x8000000000000000ULL | 638000000000000000ULL);
    const std::int64_t at12 = at11 + std::int64_t{36000000000};
    run({
        {"local waiting, other started",
         {{"cgs", Map{{"c", std::int64_t{0}}}}},
         {{"cgs", Map{{"c", at12}}}},
         {{"cgs", Map{{"c", at12}}}}},
        {"earlier start wins",
         {{"cgs", Map{{"c", at12}}}},
         {{"cgs", Map{{"c", at11}}}},
         {{"cgs", Map{{"c", at11}}}}},
        {"later start loses",
         {{"cgs", Map{{"c", at11}}}},
         {{"cgs", Map{{"c", at12}}}},
         {{"cgs", Map{{"c", at11}}}}},
        {"lives beat a timer",
         {{"cgs", Map{{"c", at12}}}},
         {{"cgs", Map{{"c", std::int64_t{-1}}}}},
         {{"cgs", Map{{"c", std::int64_t{-1}}}}}},
        {"a timer never beats lives",
         {{"cgs", Map{{"c", std::int64_t{-1}}}}},
         {{"cgs", Map{{"c", at11}}}},
         {{"cgs", Map{{"c", std::int64_t{-1}}}}}},
        {"incoming waiting changes nothing",
         {{"cgs", Map{{"c", at11}}}},
         {{"cgs", Map{{"c", std::int64_t{0}}}}},
         {{"cgs", Map{{"c", at11}}}}},
        {"each device completed another",
         {{"cgs", Map{{"a", std::int64_t{-1}}}}},
         {{"cgs", Map{{"b", at11}}}},
         {{"cgs", Map{{"a", std::int64_t{-1}}, {"b", at11}}}}},
        {"wrong type", {{"cgs", Map{{"c", at11}}}}, {{"cgs", "c"}}, {{"cgs", Map{{"c", at11}}}}, 1},
        {"wrong type inside",
         {},
         {{"cgs", Map{{"c", "x"}, {"d", std::int64_t{-1}}}}},
         {{"cgs", Map{{"d", std::int64_t{-1}}}}},
         1},
    });
}

// Lists under the same request key are joined without duplicates, the local entries first: f1 here
// with f2, f1 there gives f1, f2. Adding the lists end to end would repeat f1 and grow with each
// merge.
TEST_F(ProgressMergeTest, FriendRequestStoresJoin) {
    run({
        {"both received",
         {{"rst", Map{{"fb_3_500", List{"f1"}}}}},
         {{"rst", Map{{"fb_3_500", List{"f2", "f1"}}}}},
         {{"rst", Map{{"fb_3_500", List{"f1", "f2"}}}}}},
        {"wrong type",
         {{"rst", Map{{"fb_3_500", List{"f1"}}}}},
         {{"rst", 3}},
         {{"rst", Map{{"fb_3_500", List{"f1"}}}}},
         1},
        {"missing locally",
         {},
         {{"rst", Map{{"fb_6_100", List{"f9"}}}}},
         {{"rst", Map{{"fb_6_100", List{"f9"}}}}}},
    });
}

// A key without a rule of its own cannot be compared, so the local value is kept even against a
// larger one. Taking it when absent keeps data that this merge has no rule for.
TEST_F(ProgressMergeTest, UnknownKeysAreTakenOnlyWhenAbsent) {
    run({
        {"absent", {}, {{"zz", 5}}, {{"zz", 5}}},
        {"present", {{"zz", 1}}, {{"zz", 5}}, {{"zz", 1}}},
    });
}

// Three incoming keys have the wrong type, "shps", "rti" and "t" with the number 2, and each costs
// one warning. The orbs and the intro flag beside them are merged all the same, so each key has to
// be handled apart from the failure of another.
TEST_F(ProgressMergeTest, ADamagedKeyDoesNotStopTheRest) {
    run({
        {"damaged first",
         {{"or", 100}},
         {{"shps", 5}, {"rti", "x"}, {"t", 2}, {"or", 900}, {"in", true}},
         {{"or", 900}, {"in", true}},
         3},
    });
}

TEST_F(ProgressMergeTest, OrbsEarnedOnTwoDevicesAddUp) {
    // Both devices start from one synced save of 500 orbs; one earns 100, the other 200, apart.
    GCore& game = startCore();
    game.addOrbs(500, true);
    flush();
    // A copy of the shared state with the 500 orbs and their log. Both devices have to start from
    // the same log entries, or the merge could not tell the shared 500 from new earnings.
    const Map synced = *progress().getData();
    advance(std::chrono::seconds(60));
    game.addOrbs(200, true);
    flush();
    const Map otherDevice = *progress().getData();
    // Goes back to the shared state, so the 200 earned above exist only in the other device's
    // copy.
    progress().setData(progress().getCurrentUser(), synced);
    advance(std::chrono::seconds(60));
    game.addOrbs(100, true);
    // Takes the storage's full conflict path, where the logs are merged as well. Comparing totals
    // alone would keep the larger of 600 here and 700 there and lose 100 orbs.
    progress().onStorageHasConflict(otherDevice);
    EXPECT_EQ(game.getOrbs(), 800) << "500 shared, 100 here, 200 there";
    EXPECT_EQ(progress().get("or", std::int32_t{0}), 800);
    // The same version merged again counts nothing twice.
    progress().onStorageHasConflict(otherDevice);
    // The log recognises the 200 as already merged. Adding them again would give 1000.
    EXPECT_EQ(game.getOrbs(), 800);
}
