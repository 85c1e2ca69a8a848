/*
 * Checks how a storage binds its document to a user, merges versions from the saved games and from
 * a provider, and writes the result back. Most tests sign a user in, wait for the saved-games
 * request, answer it by hand, and let the work settle before looking at the document, the files
 * and the pushes. Versions are merged one batch at a time, and further batches and commits wait
 * until the running one ends. The `merge` hook decides what a merge does, while counters such as
 * `initialLoads`, `saves` and `pushes()` show which steps ran. Those counters keep growing, so
 * tests compare with a value taken earlier.
 */
#include "services/storage/CloudStorage2.h"

#include "services/storage/CloudFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using engine::Map;
using engine::Value;
using services::CloudStorage2;
using services::GameLib;
using testing_support::CloudFixture;
using testing_support::jsonOf;
using testing_support::LogCapture;

namespace {

class CloudStorage2Test : public CloudFixture {
protected:
    // Signs a user in and answers the first saved-games load with text (none: the user has no saved
    // data); what that did is forgotten, so that a test sees only its own merges and events.
    void bind(Storage& storage, const std::string& id, std::optional<std::string> text = std::nullopt) {
        // The count is taken before the user is set, so an earlier request cannot pass for this
        // one.
        const std::size_t asked = loadsAsked();
        storage.setUser(user(id));
        ASSERT_TRUE(settle([&] { return loadsAsked() > asked; }));
        replyData(id, std::move(text));
        // First data alone is not enough. A text may still be merging or saving, and its events
        // would land in the lists after they are cleared.
        ASSERT_TRUE(settle([&] { return storage.hasReceivedFirstData() && storage.canLoadData(); }));
        // Only these two lists are cleared. Pushes, saves and initial loads from the sign-in still
        // count, hence the `before` values in the tests.
        merged.clear();
        dataUpdated.clear();
    }
};

}  // namespace

TEST_F(CloudStorage2Test, NamesAndPasswordsAreBoundToTheUserWhenCloudSyncApplies) {
    Storage& storage = makeStorage(false);
    struct Case {
        bool cloudSync;
        bool cloudOnly;
        std::optional<std::string> id;
        bool force;
        std::string name;
        std::string password;
    };
    const std::string p = kPass;
    // The password loses as many leading characters as it gains from the end of the id, at most
    // three: "g123456" drops 3 and adds "456", "x" drops 1 and adds "x". The name replaces slash,
    // backslash and colon with "_" and drops the semicolon. Two ids can therefore share a file
    // name, but the password uses the raw id, "d;e" against ":de". Cloud-only data has a bound
    // name, and a bound password only when forced. Without a user nothing is bound, even when
    // forced.
    const std::vector<Case> cases{
        {true, false, "g123456", false, "st_qo_ug123456", p.substr(3) + "456"},
        {false, false, "g123456", false, "st_qo", p},
        {false, false, "g123456", true, "st_qo_ug123456", p.substr(3) + "456"},
        {true, false, std::nullopt, true, "st_qo", p},
        {true, true, "g123456", false, "st_qo_ug123456", p},
        {true, true, "g123456", true, "st_qo_ug123456", p.substr(3) + "456"},
        {true, false, "a/b\\c:d;e", false, "st_qo_ua_b_c_de", p.substr(3) + "d;e"},
        {true, false, "a/b\\c:de", false, "st_qo_ua_b_c_de", p.substr(3) + ":de"},
        {true, false, "ab", false, "st_qo_uab", p.substr(2) + "ab"},
        {true, false, "x", false, "st_qo_ux", p.substr(1) + "x"},
    };
    for (const Case& c : cases) {
        // One storage serves all cases, so its flags are set anew for each.
        storage.baseInit(true, c.cloudSync, c.cloudOnly);
        const Storage::UserRef u = c.id ? Storage::UserRef(user(*c.id)) : std::nullopt;
        EXPECT_EQ(storage.getName(u, "st_qo", c.force), c.name) << c.id.value_or("none");
        EXPECT_EQ(storage.getPassword(u, kPass, c.force), c.password) << c.id.value_or("none");
    }
}

TEST_F(CloudStorage2Test, AUserChangeLoadsThatUsersDocumentAndAsksTheSavedGames) {
    // The file exists before the sign-in, so the 300 below can come only from the user's own local
    // document.
    write("st_qo_ug1", encrypted(R"({"or":300})", passwordOf("g1")));
    Storage& storage = makeStorage();
    EXPECT_TRUE(storage.isInited());
    EXPECT_FALSE(storage.getData()) << "no document before the first user";
    EXPECT_EQ(initialLoads, 0);

    storage.setUser(user("g1"));
    ASSERT_TRUE(settle([&] { return loadsAsked() == 1; }));
    const services::NativeMessage ask = sent(GameLib::GET_STORAGE_DATA)[0];
    // The request names the document as "qo", without the "st_" that starts the file name.
    EXPECT_EQ(ask.data, std::optional<Map>(Map{{"n", "qo"}, {"i", "g1"}}));
    EXPECT_EQ(ask.arg2, 0) << "no forced reload";
    // The local document is readable already, although the change counts as unfinished until the
    // saved games answer.
    EXPECT_EQ(storage.get("or", std::int32_t{0}), 300);
    EXPECT_EQ(initialLoads, 0) << "waits for the saved games";
    EXPECT_TRUE(storage.isInUserChange());
    EXPECT_EQ(provider->mainUsers.size(), 1u);

    // The 7 is the data index of this answer. The storage keeps it and sends it with the push
    // checked below.
    replyData("g1", std::nullopt, true, 7);
    EXPECT_EQ(initialLoads, 1);
    EXPECT_FALSE(storage.isInUserChange());
    EXPECT_TRUE(storage.canLoadData());
    // Saves go to the user's file and push with the data index of the last saved-games data.
    storage.set("or", 301).commit();
    // The file and the push are separate results of one commit, so both are waited for.
    ASSERT_TRUE(settle([&] { return storage.canLoadData() && pushes().size() == 1; }));
    EXPECT_EQ(jsonOf(services::StorageDocument::decode(*read("st_qo_ug1"), passwordOf("g1"))),
              R"({"or":301})");
    EXPECT_EQ(pushes()[0].arg1, 0) << "not resolving";
    EXPECT_EQ(pushes()[0].arg2, 7);
    EXPECT_EQ(pushedJson(pushes()[0], "g1"), R"({"or":301})");
    EXPECT_EQ(initialLoads, 1);
}

TEST_F(CloudStorage2Test, SavedGamesThatNeverAnswerAreAskedAgainEveryFifteenSeconds) {
    write("st_qo_ug1", encrypted(R"({"or":5})", passwordOf("g1")));
    Storage& storage = makeStorage();
    storage.setUser(user("g1"));
    // Stops half a second before the first period ends. The next step crosses that point by half a
    // second, so the timing is checked from both sides.
    settleFor(CloudStorage2::FIRST_DATA_SECONDS - 0.5);
    EXPECT_EQ(initialLoads, 0);
    EXPECT_EQ(loadsAsked(), 1u);
    settleFor(1);
    // The initial load is reported once the wait runs out, and the later repeats do not report it
    // again.
    EXPECT_EQ(initialLoads, 1) << "the initial-load event fires with the local document";
    EXPECT_EQ(storage.get("or", std::int32_t{0}), 5);
    EXPECT_EQ(loadsAsked(), 2u);
    settleFor(CloudStorage2::FIRST_DATA_SECONDS);
    EXPECT_EQ(loadsAsked(), 3u);
    EXPECT_EQ(initialLoads, 1);

    replyData("g1", std::nullopt);
    // Three full periods pass, so a repeat that was still running would show up.
    settleFor(3 * CloudStorage2::FIRST_DATA_SECONDS);
    EXPECT_EQ(loadsAsked(), 3u) << "data ends the repeats";
}

TEST_F(CloudStorage2Test, AFailedSavedGamesLoadIsRetriedWithGrowingDelaysUntilDataArrives) {
    Storage& storage = makeStorage();
    storage.setUser(user("g1"));
    ASSERT_TRUE(settle([&] { return loadsAsked() == 1; }));
    // The third argument marks the request as failed, which differs from a success without data.
    replyData("g1", std::nullopt, false);
    EXPECT_EQ(initialLoads, 1) << "a failure during the change ends it";
    // The document is an empty map and not absent, so the storage can be used before the saved
    // games answer.
    EXPECT_EQ(storage.getData(), std::optional<Map>(Map{}));

    // The delay starts at the failure. One request is counted at 29.5 s and a second at 30.5 s.
    // After the next failure the delay is 34.5 s, so nothing happens at 34 s and the third request
    // is there at 35 s.
    settleFor(29.5);
    EXPECT_EQ(loadsAsked(), 1u);
    settleFor(1);
    EXPECT_EQ(loadsAsked(), 2u);
    replyData("g1", std::nullopt, false);
    settleFor(34.0);
    EXPECT_EQ(loadsAsked(), 2u);
    settleFor(1);
    EXPECT_EQ(loadsAsked(), 3u) << "30 s, then 30 * 1.15 s";

    replyData("g1", std::nullopt);
    EXPECT_TRUE(storage.hasReceivedFirstData());
    replyData("g1", std::nullopt, false);
    // 120 s is longer than any delay reached so far, so a retry would be seen.
    settleFor(120);
    EXPECT_EQ(loadsAsked(), 3u) << "after first data a failure is not retried";
}

TEST_F(CloudStorage2Test, UsersAskedForDuringAChangeAreQueuedAndTheLatestWins) {
    Storage& storage = makeStorage();
    // The change to "a" starts at once. "b" and "c" arrive while it runs, and "c" takes the place
    // of "b" in the queue.
    storage.setUser(user("a"));
    storage.setUser(user("b"));
    storage.setUser(user("c"));
    ASSERT_TRUE(settle([&] {
        // The wait ends inside the change to "c", after its request and before an answer, so the
        // data for "a" below arrives while "c" still waits.
        return storage.getCurrentUser() && storage.getCurrentUser()->id == "c" && storage.isInUserChange() &&
               loadsAsked() > 0;
    }));
    // A request for "a" or "b" would mean that a superseded change got as far as the saved games.
    for (const services::NativeMessage& ask : sent(GameLib::GET_STORAGE_DATA)) {
        EXPECT_EQ(ask.data->at("i"), Value("c")) << "the running change's results were dropped";
    }
    replyData("a", encrypted(R"({"or":1})", passwordOf("a")));
    ASSERT_TRUE(settle([&] { return !storage.isInConflict(); }));
    EXPECT_FALSE(storage.hasReceivedFirstData()) << "data of another user is dropped";

    replyData("c", std::nullopt);
    EXPECT_TRUE(storage.hasReceivedFirstData());
    const std::size_t asked = loadsAsked();
    storage.setUser(user("c"));
    settleFor(1);
    EXPECT_EQ(loadsAsked(), asked) << "the current user again changes nothing";
    // One initial load covers all three users and the repeated sign-in.
    EXPECT_EQ(initialLoads, 1);
}

// Without cloud sync the document does not follow the user: a user who signs in while the first load
// (under no user) still runs takes that document over, and the first data still arrives exactly once.
TEST_F(CloudStorage2Test, AUserSignedInDuringTheFirstLoadWithoutCloudSyncStillEndsTheFirstLoad) {
    write("st_qo", encrypted(R"({"or":40})", kPass));
    Storage& storage = makeStorage(false);
    // Starts the first load under no user, so the call after it meets a load still in progress.
    storage.setUser(std::nullopt);
    storage.setUser(user("a"));  // before the load's result is back on the main thread
    ASSERT_TRUE(settle([&] { return initialLoads > 0; })) << "the first data never arrived";
    // Runs on for a second, so that a second report of the first data would be counted.
    settleFor(1);
    EXPECT_EQ(initialLoads, 1);
    EXPECT_FALSE(storage.isInUserChange());
    ASSERT_TRUE(storage.getCurrentUser());
    EXPECT_EQ(storage.getCurrentUser()->id, "a");
    EXPECT_EQ(storage.get("or", std::int32_t{0}), 40);
    ASSERT_FALSE(provider->mainUsers.empty());
    // Providers must end up with the signed-in user, even though the load began without one.
    ASSERT_TRUE(provider->mainUsers.back());
    EXPECT_EQ(provider->mainUsers.back()->id, "a");
    EXPECT_EQ(loadsAsked(), 0u) << "no saved games without cloud sync";
}

TEST_F(CloudStorage2Test, TheDocumentWithoutAUserCarriesOverToTheFirstUserOnce) {
    write("st_qo", encrypted(R"({"or":40})", kPass));
    Storage& storage = makeStorage();
    storage.setUser(std::nullopt);
    ASSERT_TRUE(settle([&] { return initialLoads == 1; }));
    EXPECT_EQ(storage.get("or", std::int32_t{0}), 40);

    storage.setUser(user("g1"));
    ASSERT_TRUE(settle([&] { return loadsAsked() == 1; }));
    // The file under no user is rewritten before the saved games are asked, so it can be checked
    // at this point. The flag in it keeps the document from being handed on again.
    EXPECT_EQ(jsonOf(services::StorageDocument::decode(*read("st_qo"), kPass)),
              R"({"or":40,"__mgrt__wq2741--":true})")
        << "saved under no user with the flag";
    replyData("g1", std::nullopt);
    EXPECT_EQ(storage.get("or", std::int32_t{0}), 40)
        << "the user had no data: the old document becomes theirs";
    storage.commit();
    // No file for g1 existed before, so its presence shows that the commit has written it.
    ASSERT_TRUE(settle([&] { return storage.canLoadData() && read("st_qo_ug1"); }));
    EXPECT_EQ(jsonOf(services::StorageDocument::decode(*read("st_qo_ug1"), passwordOf("g1"))),
              R"({"or":40,"__mgrt__wq2741--":true})");

    // Going back to no user loads the flagged document again. When g2 signs in next, the flag
    // stops the carry-over and g2 starts with an empty map instead of the 40.
    storage.setUser(std::nullopt);
    ASSERT_TRUE(settle([&] { return !storage.isInUserChange(); }));
    storage.setUser(user("g2"));
    ASSERT_TRUE(settle([&] { return loadsAsked() == 2; }));
    replyData("g2", std::nullopt);
    EXPECT_EQ(storage.getData(), std::optional<Map>(Map{})) << "no second migration";
}

TEST_F(CloudStorage2Test, ASavedTextIsMergedIntoTheLocalDocumentAndPushedBack) {
    write("st_qo_ug1", encrypted(R"({"or":500})", passwordOf("g1")));
    Storage& storage = makeStorage();
    // The hook works on the storage's current document and gets the other version as a plain map.
    // Here 500 meets 800 and 800 stays.
    merge = [](CloudStorage2& s, const Map& other) { s.mergeBiggerInt("or", other.at("or")); };
    storage.setUser(user("g1"));
    ASSERT_TRUE(settle([&] { return loadsAsked() == 1; }));
    replyData("g1", encrypted(R"({"or":800})", passwordOf("g1")), true, 3);
    ASSERT_TRUE(settle([&] { return storage.canLoadData() && !pushes().empty(); }));

    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(storage.get("or", std::int32_t{0}), 800);
    // The merge saves and pushes by itself, without a commit from the test, and uses the index 3
    // from the answer.
    ASSERT_EQ(pushes().size(), 1u);
    EXPECT_EQ(pushes()[0].arg1, 0) << "a saved-games text is not a real conflict";
    EXPECT_EQ(pushes()[0].arg2, 3);
    EXPECT_EQ(pushedJson(pushes()[0], "g1"), R"({"or":800})");
    EXPECT_EQ(initialLoads, 1);
}

TEST_F(CloudStorage2Test, ASavedTextWithoutALocalDocumentBecomesTheDocumentWithoutASave) {
    Storage& storage = makeStorage(true, true);  // the user's data lives only in the saved games
    storage.setUser(user("g1"));
    ASSERT_TRUE(settle([&] { return loadsAsked() == 1; }));
    // The text is encrypted with the plain password, because a cloud-only user's password is not
    // bound unless that is forced.
    replyData("g1", encrypted(R"({"or":70})", kPass));
    ASSERT_TRUE(settle([&] { return storage.hasReceivedFirstData(); }));
    EXPECT_EQ(storage.get("or", std::int32_t{0}), 70);
    // With no local document there is nothing to merge, so the text is taken as it is and needs no
    // save.
    EXPECT_TRUE(merged.empty());
    EXPECT_EQ(storage.saves, 0);
    EXPECT_TRUE(filesStartingWith("st_qo").empty()) << "nothing of a cloud-only user is stored locally";
}

TEST_F(CloudStorage2Test, APlatformConflictMergesEveryVersionAndResolves) {
    Storage& storage = makeStorage();
    merge = [](CloudStorage2& s, const Map& other) { s.mergeBiggerInt("or", other.at("or")); };
    bind(storage, "g1", encrypted(R"({"or":10})", passwordOf("g1")));
    // The sign-in may have pushed already, so only pushes beyond this count belong to the
    // conflict.
    const std::size_t before = pushes().size();

    // The local 10 meets 30 and then 20, so 30 is left. The middle version does not decode, and
    // the merge goes on without it.
    replyConflict("g1", {encrypted(R"({"or":30})", passwordOf("g1")), "not a document",
                         encrypted(R"({"or":20})", passwordOf("g1"))});
    ASSERT_TRUE(settle([&] { return !storage.isInConflict() && pushes().size() > before; }));
    EXPECT_EQ(merged.size(), 2u) << "the version that does not decode is dropped";
    EXPECT_EQ(storage.get("or", std::int32_t{0}), 30);
    EXPECT_EQ(pushes().back().arg1, 1) << "resolving";
    EXPECT_EQ(pushedJson(pushes().back(), "g1"), R"({"or":30})");
    // One report covers the whole batch, however many versions it holds.
    EXPECT_EQ(dataUpdated, std::vector<bool>{false}) << "the merged document is new data";
}

TEST_F(CloudStorage2Test, ADroppedVersionIsLoggedWithoutItsText) {
    Storage& storage = makeStorage();
    merge = [](CloudStorage2& s, const Map& other) { s.mergeBiggerInt("or", other.at("or")); };
    bind(storage, "g1", encrypted(R"({"or":10})", passwordOf("g1")));
    const std::size_t before = pushes().size();
    // Capturing starts after the sign-in, so the single expected warning can come only from the
    // conflict.
    LogCapture log;

    // The text decrypts but its JSON is cut off inside the nickname. An error message that quoted
    // its input would put user data in the log, which the two `mentions` checks rule out.
    replyConflict("g1", {encrypted(R"({"or":30,"nick":"Grace Hopper)", passwordOf("g1")),
                         encrypted(R"({"or":20})", passwordOf("g1"))});
    ASSERT_TRUE(settle([&] { return !storage.isInConflict() && pushes().size() > before; }));
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "conflicting version is dropped"), 1);
    EXPECT_FALSE(log.mentions("Grace")) << testing::PrintToString(log.lines());
    EXPECT_FALSE(log.mentions("\"or\"")) << testing::PrintToString(log.lines());
}

TEST_F(CloudStorage2Test, BatchesArrivingDuringAResolutionFollowInOrderAndStayReal) {
    Storage& storage = makeStorage();
    std::vector<std::int64_t> order;
    // Each merge overwrites "n", so `order` is what shows the sequence.
    merge = [&](CloudStorage2& s, const Map& other) {
        order.push_back(other.at("n").toLong());
        s.set("n", other.at("n"));
    };
    bind(storage, "g1", encrypted(R"({"n":0})", passwordOf("g1")));
    // Drops what the merge during the sign-in may have recorded.
    order.clear();
    const std::size_t before = pushes().size();

    // The first batch starts its resolution, and the conflict and the provider copy queue behind
    // it. Only the middle one is a real conflict, yet the shared save at the end must still push
    // as resolving.
    replyData("g1", encrypted(R"({"n":1})", passwordOf("g1")));
    replyConflict("g1", {encrypted(R"({"n":2})", passwordOf("g1"))});
    provider->deliver(encrypted(R"({"n":3})", passwordOf("g1")));
    // All three calls return before the merging is over. Without this check the batches might have
    // run one after another and the queue would go untested.
    ASSERT_TRUE(storage.isInConflict());
    ASSERT_TRUE(settle([&] { return !storage.isInConflict() && storage.canLoadData(); }));

    EXPECT_EQ(order, (std::vector<std::int64_t>{1, 2, 3}));
    ASSERT_EQ(pushes().size(), before + 1) << "one forced save for the whole queue";
    EXPECT_EQ(pushes().back().arg1, 1) << "a real batch was queued";
}

TEST_F(CloudStorage2Test, ACommitDuringAResolutionIsWrittenByItsForcedSave) {
    Storage& storage = makeStorage();
    merge = [](CloudStorage2& s, const Map& other) { s.mergeBiggerInt("or", other.at("or")); };
    bind(storage, "g1", encrypted(R"({"or":1})", passwordOf("g1")));
    // After the sign-in, started and completed saves are equal in number. The commit below starts
    // one that is parked, and the forced save starts another and completes, hence +2 and +1.
    const int saves = storage.saves;

    replyData("g1", encrypted(R"({"or":2})", passwordOf("g1")));
    storage.set("k", 1).commit();
    ASSERT_TRUE(settle([&] { return !storage.isInConflict() && storage.canLoadData(); }));
    EXPECT_EQ(storage.saves, saves + 2) << "the parked save and the forced one";
    EXPECT_EQ(storage.results.size(), static_cast<std::size_t>(saves + 1))
        << "the parked save never completes";
    // The forced save writes the document as it is then, so it holds both the merged 2 and the
    // committed "k".
    EXPECT_EQ(jsonOf(services::StorageDocument::decode(*read("st_qo_ug1"), passwordOf("g1"))),
              R"({"or":2,"k":1})");
}

TEST_F(CloudStorage2Test, ACommitParkedByABatchWithoutAForcedSaveIsStillWritten) {
    Storage& storage = makeStorage();
    bind(storage, "g1");
    LogCapture log;
    // Nothing in this batch decodes, so no merge and no forced save follow. The parked commit then
    // has to be written on its own, or its change would stay in memory only.
    replyData("g1", "not a document");
    // Makes sure that the commit on the next line really falls into the running resolution.
    ASSERT_TRUE(storage.isInConflict());
    storage.set("k", 1).commit();
    ASSERT_TRUE(settle([&] { return !storage.isInConflict() && storage.canLoadData(); }));
    EXPECT_EQ(jsonOf(services::StorageDocument::decode(*read("st_qo_ug1"), passwordOf("g1"))), R"({"k":1})");
    ASSERT_FALSE(pushes().empty());
    EXPECT_EQ(pushedJson(pushes().back(), "g1"), R"({"k":1})");

    storage.set("k", 2).commit();
    ASSERT_TRUE(settle([&] { return storage.canLoadData(); }));
    EXPECT_EQ(jsonOf(services::StorageDocument::decode(*read("st_qo_ug1"), passwordOf("g1"))), R"({"k":2})")
        << "later commits are written as usual";
}

// The queued batch starts in place of the forced save's end, either when the save completes (false) or when
// its push is answered (true); when that batch has nothing to merge, no forced save follows.
class CloudStorage2QueuedBatchTest : public CloudStorage2Test, public ::testing::WithParamInterface<bool> {};

TEST_P(CloudStorage2QueuedBatchTest, ABatchQueuedBehindAForcedSaveThatEndsWithoutOneLeavesCommitsWorking) {
    const bool atPushReply = GetParam();
    Storage& storage = makeStorage();
    merge = [](CloudStorage2& s, const Map& other) { s.mergeBiggerInt("or", other.at("or")); };
    bind(storage, "g1");
    LogCapture log;
    const std::size_t before = pushes().size();
    // With automatic answers off, the push stays open until the test answers it, which leaves time
    // to queue a batch behind it.
    acceptPushes = !atPushReply;
    if (!atPushReply) {
        storage.gate.hold(1);  // the batch's forced save, the storage's first
    }
    replyData("g1", encrypted(R"({"or":5})", passwordOf("g1")));
    if (atPushReply) {
        ASSERT_TRUE(settle([&] { return pushes().size() == before + 1; }));
    } else {
        // The versions are decoded on workers, but the forced save starts only when the main
        // thread is stepped on. Waiting at the gate then makes sure the save is under way and
        // held.
        engine::workers::waitIdle();  // the decoding of the versions
        ASSERT_TRUE(driver.stepUntil([&] { return storage.saves == 1; }, 10));
        storage.gate.waitUntilArrived(1);
    }
    // This batch has nothing to merge, and the commit after it is parked as well. The end of the
    // forced save must start the batch, and the end of the batch must release the commit.
    replyData("g1", "not a document");
    storage.set("k", 1).commit();
    if (atPushReply) {
        // The answer must carry the id of the open push to be matched with it. The 1 accepts the
        // push.
        bridge->reply(services::NComm::COMP_GAME_LIB, GameLib::R_SET_STORAGE_DATA, pushes().back().reqId, 1);
    } else {
        storage.gate.release(1);
    }
    // Pushes are answered automatically again, so the push of the parked commit can finish.
    acceptPushes = true;
    ASSERT_TRUE(settle([&] { return !storage.isInConflict() && storage.canLoadData(); }));
    // The 5 comes from the first batch and the 1 from the parked commit, so neither was lost.
    EXPECT_EQ(jsonOf(services::StorageDocument::decode(*read("st_qo_ug1"), passwordOf("g1"))),
              R"({"or":5,"k":1})");

    storage.set("k", 2).commit();
    ASSERT_TRUE(settle([&] { return storage.canLoadData(); }));
    EXPECT_EQ(jsonOf(services::StorageDocument::decode(*read("st_qo_ug1"), passwordOf("g1"))),
              R"({"or":5,"k":2})")
        << "later commits are written as usual";
    EXPECT_EQ(pushedJson(pushes().back(), "g1"), R"({"or":5,"k":2})");
}

INSTANTIATE_TEST_SUITE_P(QueuedAt, CloudStorage2QueuedBatchTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             // The parameter becomes part of the test name, so a failure shows at
                             // which point the batch was queued.
                             return param.param ? "PushReply" : "SaveCompletion";
                         });

TEST_F(CloudStorage2Test, ProvidersGetEveryChangedCommitEncryptedForTheirOwnUser) {
    Storage& storage = makeStorage();
    bind(storage, "g1");
    provider->available = true;
    // The provider has a user of its own. Copies for it are encrypted with the password ending in
    // "777", not with the one for g1.
    provider->cryptUser = user("fb777");
    storage.set("or", 1).commit();
    ASSERT_TRUE(settle([&] { return storage.canLoadData(); }));
    ASSERT_EQ(provider->received.size(), 1u);
    EXPECT_EQ(jsonOf(services::StorageDocument::decode(provider->received[0], kPass.substr(3) + "777")),
              R"({"or":1})");

    // Nothing changed since the last commit, so the provider is not given the same content twice.
    storage.commit();
    ASSERT_TRUE(settle([&] { return storage.canLoadData(); }));
    EXPECT_EQ(provider->received.size(), 1u) << "the provider holds that copy already";

    provider->available = false;
    storage.set("or", 2).commit();
    ASSERT_TRUE(settle([&] { return storage.canLoadData(); }));
    EXPECT_EQ(provider->received.size(), 1u) << "an unavailable provider gets nothing";
}

TEST_F(CloudStorage2Test, ACopyEncryptedForAnEarlierProviderUserIsNotHandedToTheNextOne) {
    Storage& storage = makeStorage();
    bind(storage, "g1");
    ASSERT_TRUE(settle([&] { return storage.canLoadData(); }));
    provider->available = true;
    provider->cryptUser = user("fb777");
    storage.set("or", 1).commit();
    // The copy is encrypted for fb777 while the provider moves on to fb888 before the copy is handed over.
    engine::workers::waitIdle();
    // The encoding is finished, but the main thread has not yet handed the copy over, so the user
    // changes exactly in between.
    provider->cryptUser = user("fb888");
    ASSERT_TRUE(settle([&] { return storage.canLoadData(); }));
    // Dropping the copy and encrypting it again for fb888 both satisfy this loop. A copy that only
    // fb777 could read does not.
    for (const std::string& copy : provider->received) {
        EXPECT_EQ(jsonOf(services::StorageDocument::decode(copy, kPass.substr(3) + "888")), R"({"or":1})")
            << "a copy reaches the provider only encrypted for its current user";
    }
}

TEST_F(CloudStorage2Test, AProviderCopyIsMergedWithTheProviderUsersPassword) {
    Storage& storage = makeStorage();
    merge = [](CloudStorage2& s, const Map& other) { s.mergeBiggerInt("or", other.at("or")); };
    bind(storage, "g1", encrypted(R"({"or":3})", passwordOf("g1")));
    provider->cryptUser = user("fb777");
    // The copy is encrypted for fb777 while g1 is signed in. Decoding it with the password of g1
    // would fail, and the 9 would never replace the 3.
    provider->deliver(encrypted(R"({"or":9})", kPass.substr(3) + "777"));
    ASSERT_TRUE(settle([&] { return !storage.isInConflict() && storage.canLoadData(); }));
    EXPECT_EQ(storage.get("or", std::int32_t{0}), 9);
    EXPECT_EQ(pushes().back().arg1, 0) << "a provider copy is not a real conflict";
}

TEST_F(CloudStorage2Test, AResumeReloadsOnlyABoundIdleStorage) {
    Storage& storage = makeStorage();
    storage.onResume();
    settleFor(2);
    EXPECT_EQ(loadsAsked(), 0u) << "no user";

    bind(storage, "g1");
    const std::size_t asked = loadsAsked();
    storage.onResume();
    // The reload comes after a short wait and not within `onResume`, so the test lets time pass.
    settleFor(2);
    ASSERT_EQ(loadsAsked(), asked + 1);
    // The 1 asks for a forced reload, in contrast to the 0 sent on a user change.
    EXPECT_EQ(sent(GameLib::GET_STORAGE_DATA).back().arg2, 1) << "a forced reload";

    storage.onResume();
    storage.gate.hold(1);          // the first save of this storage
    storage.set("k", 1).commit();  // busy when the wait ends
    // The held save keeps the storage busy while the wait after the resume runs out, so that
    // resume sends no request.
    driver.runFor(2);
    EXPECT_EQ(loadsAsked(), asked + 1);
    // The save has to be let go, or the storage would never become idle again.
    storage.gate.release(1);
    ASSERT_TRUE(settle([&] { return storage.canLoadData(); }));
}

TEST_F(CloudStorage2Test, ARefusedPushIsLogged) {
    Storage& storage = makeStorage();
    bind(storage, "g1");
    // Stops the automatic answers, so the test can refuse the push itself.
    acceptPushes = false;
    LogCapture log;
    storage.set("k", 1).commit();
    ASSERT_TRUE(settle([&] { return !pushes().empty(); }));
    const services::NativeMessage push = pushes().back();
    bridge->reply(services::NComm::COMP_GAME_LIB, GameLib::R_SET_STORAGE_DATA, push.reqId, 2);
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "refused"), 1);
    // The refusal concerns only the push. The local save is done, and the storage goes on working.
    EXPECT_TRUE(storage.canLoadData());
}

TEST_F(CloudStorage2Test, MergeOperationsFollowTheirRules) {
    Storage& storage = makeStorage(false);
    // Loading under no user gives the storage a document, which the cases then replace one by one.
    storage.setUser(std::nullopt);
    ASSERT_TRUE(settle([&] { return initialLoads == 1; }));
    struct Case {
        const char* what;
        Map local;
        std::function<void(CloudStorage2&)> merge;
        std::string expected;
    };
    // The other version used by the timed cases. Its stamp 100 beats a local 50 and loses to 150,
    // and a winning value is stamped with the current time instead of keeping the 100.
    const Map stamped{{"cs", 7}, {"cs-t", 100}};
    // Each case names a rule and gives the local document, the merge and the expected JSON. A
    // missing stamp in the other version wins against a missing local one but loses to 7. The last
    // argument of `mergeBool` is the state that may be taken over: with `false`, a `false`
    // replaces a local `true`, and a `true` changes nothing.
    const std::vector<Case> cases{
        {"timed: a newer stamp wins and is stamped now", Map{{"cs", 1}, {"cs-t", 50}},
         [&](CloudStorage2& s) { s.mergeTimedValue("cs", stamped); }, R"({"cs":7,"cs-t":NOW})"},
        {"timed: an older stamp loses", Map{{"cs", 1}, {"cs-t", 150}},
         [&](CloudStorage2& s) { s.mergeTimedValue("cs", stamped); }, R"({"cs":1,"cs-t":150})"},
        {"timed: no stamp wins over a local stamp 0", Map{{"cs", 1}},
         [](CloudStorage2& s) {
             s.mergeTimedValue("cs", Map{{"cs", 9}});
         },
         R"({"cs":9,"cs-t":NOW})"},
        {"timed: no stamp loses to a local stamp", Map{{"cs", 1}, {"cs-t", 7}},
         [](CloudStorage2& s) {
             s.mergeTimedValue("cs", Map{{"cs", 9}});
         },
         R"({"cs":1,"cs-t":7})"},
        {"timed: the other version lacks the key", Map{{"cs", 1}},
         [](CloudStorage2& s) {
             s.mergeTimedValue("cs", Map{{"x", 9}});
         },
         R"({"cs":1})"},
        {"bool: the accepted state wins over a local true", Map{{"ads", true}},
         [](CloudStorage2& s) { s.mergeBool("ads", Value(false), false); }, R"({"ads":false})"},
        {"bool: the other state changes nothing", Map{{"ads", true}},
         [](CloudStorage2& s) { s.mergeBool("ads", Value(true), false); }, R"({"ads":true})"},
        {"bigger int: the other is larger", Map{{"or", Value(std::int64_t{500})}},
         [](CloudStorage2& s) { s.mergeBiggerInt("or", Value(std::int64_t{800})); }, R"({"or":800})"},
        {"bigger int: the local is larger", Map{{"or", 800}},
         [](CloudStorage2& s) { s.mergeBiggerInt("or", Value(500)); }, R"({"or":800})"},
        {"bigger int: absent locally", Map{}, [](CloudStorage2& s) { s.mergeBiggerInt("or", Value(300)); },
         R"({"or":300})"},
        {"other: replaces a local null", Map{{"scc", Value()}},
         [](CloudStorage2& s) { s.mergeOther("scc", Value(4)); }, R"({"scc":4})"},
        {"other: keeps a local value", Map{{"scc", 1}},
         [](CloudStorage2& s) { s.mergeOther("scc", Value(4)); }, R"({"scc":1})"},
        {"wrong kinds in the other version skip their keys and the merge goes on",
         Map{{"t", false}, {"or", 1}},
         [](CloudStorage2& s) {
             // The first four calls bring a text for a bool, a text for a number, a number beyond
             // 32 bits, and a text as stamp. Each is skipped without ending the merge, so the two
             // valid calls after them still give `true` and 2.
             s.mergeBool("t", Value("yes"), true);
             s.mergeBiggerInt("or", Value("many"));
             s.mergeBiggerInt("or", Value(std::int64_t{1} << 40));
             s.mergeTimedValue("cs", Map{{"cs", 5}, {"cs-t", "late"}});
             s.mergeBool("t", Value(true), true);
             s.mergeBiggerInt("or", Value(2));
         },
         R"({"t":true,"or":2})"},
        {"wrong kinds in the local document skip their keys and the merge goes on",
         Map{{"or", "many"}, {"big", Value(std::int64_t{1} << 40)}, {"cs-t", "late"}, {"t", false}},
         [&](CloudStorage2& s) {
             // Here the local values have the wrong kind. They stay as they are instead of being
             // replaced, and "cs" is not added next to the unreadable stamp. 2^40 is the
             // 1099511627776 in the result.
             s.mergeBiggerInt("or", Value(5));
             s.mergeBiggerInt("big", Value(5));
             s.mergeTimedValue("cs", stamped);
             s.mergeBool("t", Value(true), true);
         },
         R"({"or":"many","big":1099511627776,"cs-t":"late","t":true})"},
    };
    const auto now = std::chrono::system_clock::from_time_t(1600000000);
    engine::WallClock::setFixed(now);
    const std::string nowStamp = std::to_string(services::Storage2::timeStampAt(now));
    // Both numbers start as 64-bit values, so the 32-bit result shows that the merge converts what
    // it stores.
    storage.setData(std::nullopt, Map{{"or", Value(std::int64_t{500})}});
    storage.mergeBiggerInt("or", Value(std::int64_t{800}));
    EXPECT_TRUE(storage.get("or", Value()).isInt32()) << "the larger value is stored as a 32-bit integer";
    for (const Case& c : cases) {
        // Replaces the whole document, so no case sees the result of the one before.
        storage.setData(std::nullopt, c.local);
        c.merge(storage);
        std::string expected = c.expected;
        // The stamp depends on the fixed clock, so the table holds the marker NOW and the real
        // number is put in here. Cases without the marker are compared as written.
        if (const auto at = expected.find("NOW"); at != std::string::npos) {
            expected.replace(at, 3, nowStamp);
        }
        EXPECT_EQ(jsonOf(storage.getData()), expected) << c.what;
    }
    // No ASSERT stands between fixing the clock and this line, so a failed case does not leave the
    // time fixed for later tests.
    engine::WallClock::setFixed(std::nullopt);
}
