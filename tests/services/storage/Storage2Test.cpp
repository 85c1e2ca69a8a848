/*
 * Checks how a storage loads, changes and saves its document, with real files in a folder of the
 * test's own and frames stepped by hand. A typical test passes the storage to load, sets values,
 * commits, and settles until canLoadData holds before it looks at the file, which is named st_
 * plus the storage's name. Reading the file earlier could show the text from before the commit.
 * The Observed wrapper counts saves, records their completions and can hold a save on its worker
 * thread, so that overlapping saves happen in a chosen order. Fixed clocks are process-wide state
 * and are reset inside the tests that set them.
 */
#include "services/storage/Storage2.h"

#include "engine/Json.h"
#include "engine/WallClock.h"
#include "services/bridge/BGTask.h"
#include "services/storage/Crypt.h"
#include "services/storage/StorageDocument.h"
#include "services/storage/StorageFiles.h"
#include "services/storage/StorageFixture.h"
#include "support/LogCapture.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <limits>
#include <new>

using engine::Map;
using engine::Value;
using services::Storage2;
using testing_support::jsonOf;
using testing_support::LogCapture;
using testing_support::Observed;
using testing_support::StorageFixture;

namespace {

// Storages given this phrase keep cipher text on disk; those given nullopt keep plain JSON, which
// tests can compare with the file directly.
const std::string kPass = "tests-own-phrase-19";

using TestStorage = Observed<Storage2>;

class Storage2Test : public StorageFixture {};

}  // namespace

TEST_F(Storage2Test, StoresThePlainDocumentAsJsonInInsertionOrder) {
    TestStorage storage("msk", std::nullopt, false);
    load({&storage});
    storage.set("b", true)
        .set("i", Value(std::int32_t{7}))
        .set("l", Value(std::int64_t{1} << 40))
        .set("s", "x")
        .set("m", Map{{"z", 1}, {"a", 2}})
        .set("n", Value())
        .set("arr", engine::List{Value(1), Value("two")});
    storage.set("b", false);  // an existing key keeps its place
    storage.commit();
    ASSERT_TRUE(settle([&] { return storage.canLoadData(); }));

    // The key b comes first although it was set last, and carries its second value. The 64-bit
    // value 1 << 40 appears as 1099511627776, with nothing in the text to mark its width.
    EXPECT_EQ(
        read("st_msk"),
        std::optional<std::string>(
            R"({"b":false,"i":7,"l":1099511627776,"s":"x","m":{"z":1,"a":2},"n":null,"arr":[1,"two"]})"));
    // The text is first written to a temporary file beside the document, which is then renamed
    // over it, so a finished commit leaves no such file behind.
    EXPECT_FALSE(std::filesystem::exists(file("st_msk_tm")));
}

// A save writes only the entries set since the one before, over the last text where they keep their
// length; what it stores is still the whole document's text, through changes of existing keys (of the same
// length and of another), new keys, timed values, a value that cannot be written and a document loaded
// anew, plain and encrypted.
TEST_F(Storage2Test, EachSaveStoresTheWholeDocumentAfterAnyMixOfChanges) {
    // One commit's worth of changes. When writable is false, the resulting document has no JSON
    // form and the commit must leave the file as it was.
    struct Step {
        std::function<void(services::Storage2&)> change;
        bool writable = true;
    };
    // The order matters, as each step changes the document the earlier ones built. Step 1 keeps
    // the lengths (1 to 2, three to THREE), step 2 makes b longer, and the last step commits with
    // no change at all.
    const std::vector<Step> steps{
        {[](services::Storage2& s) {
            s.set("a", 1).set("b", Map{{"x", "y"}}).set("c", "three");
        }},
        {[](services::Storage2& s) { s.set("a", 2).set("c", "THREE"); }},
        {[](services::Storage2& s) {
            s.set("b", Map{{"x", "z"}, {"w", engine::List{1, 2}}});
        }},
        {[](services::Storage2& s) { s.set("d", true).set("a", Value(std::int64_t{1} << 40)); }},
        {[](services::Storage2& s) { s.setTimedValue("e", 5).setTimedValue("a", 6); }},
        {[](services::Storage2& s) {
             // JSON has no NaN, so this commit fails as a whole, including the valid change of c.
             // The next step replaces f with 0.5 and does not touch c, so its save must still
             // bring c's "three" to the file.
             s.set("c", "three").set("f", std::numeric_limits<double>::quiet_NaN());
         },
         false},
        {[](services::Storage2& s) { s.set("f", 0.5).set("d", false); }},
        {[](services::Storage2& s) { s.set("c", "thr3e"); }},
        {[](services::Storage2&) {}},
    };
    for (const std::optional<std::string>& pass : {std::optional<std::string>(), std::optional(kPass)}) {
        // The second round loads the document the first one left, so its step 0 changes keys that
        // already exist where the first round added them.
        for (int reload = 0; reload < 2; ++reload) {
            TestStorage storage("msk", pass, false);
            load({&storage});
            // The file's text after the last successful step, against which the failing step is
            // compared.
            std::optional<std::string> stored;
            for (std::size_t i = 0; i < steps.size(); ++i) {
                SCOPED_TRACE(testing::Message()
                             << (pass ? "encrypted" : "plain") << ", load " << reload << ", step " << i);
                steps[i].change(storage);
                storage.commit();
                ASSERT_TRUE(settle([&] { return storage.canLoadData(); }));
                if (!steps[i].writable) {
                    EXPECT_EQ(read("st_msk"), stored) << "the stored document stays";
                    continue;
                }
                stored = read("st_msk");
                ASSERT_TRUE(stored);
                // Built in one go from the document in memory, so an entry that a partial save
                // forgot or put in the wrong place shows up as a difference.
                const std::string json = engine::json::write(*storage.getData());
                EXPECT_EQ(pass ? services::Crypt::decrypt(*stored, *pass) : *stored, json);
            }
        }
    }
}

TEST_F(Storage2Test, StoresTheEncryptedDocumentAsTheCipherTextOfItsJson) {
    {
        // The inner scope ends this storage before another one opens the same file, so the second
        // can only know what was stored.
        TestStorage storage("qo", kPass, false);
        load({&storage});
        storage.set("or", Value(std::int32_t{800})).set("name", "Välkommen");
        storage.commit();
        ASSERT_TRUE(settle([&] { return storage.canLoadData(); }));
        const std::string json = R"({"or":800,"name":"Välkommen"})";
        // Comparing cipher texts works only while encrypt gives the same output for the same text
        // and phrase; a random salt or nonce would break this check.
        EXPECT_EQ(read("st_qo"), std::optional<std::string>(services::Crypt::encrypt(json, kPass)));
    }
    // A fresh storage reads it back; integers come back as 64-bit values and both readers accept them.
    TestStorage reloaded("qo", kPass, false);
    load({&reloaded});
    EXPECT_TRUE(reloaded.get("or", Value()).isInt64());
    EXPECT_EQ(reloaded.get("or", std::int32_t{0}), 800);
    EXPECT_EQ(reloaded.get("or", std::int64_t{0}), 800);
    EXPECT_EQ(reloaded.get("name", Value()), Value("Välkommen"));
}

// A stored value of the wrong kind is outside data (another version, a damaged or edited file): read as
// absent, with one line naming the storage and the key, never a throw into whoever reads it.
TEST_F(Storage2Test, TypedReadsAcceptBothIntegerWidthsAndReadOtherKindsAsAbsent) {
    // The two large numbers lie one step outside the 32-bit range: 2147483648 is its maximum plus
    // one, -2147483649 its minimum minus one.
    write("st_t", R"({"small":5,"big":2147483648,"low":-2147483649,"flag":true,"none":null,"text":"t"})");
    Storage2 storage("t", std::nullopt, false);
    load({&storage});
    storage.set("int32", Value(std::int32_t{3}));

    struct Case {
        const char* what;
        // Wraps the result of each typed read in a Value, so that reads of different types fit in
        // one table and are compared in the same way.
        std::function<Value()> read;
        Value expected;
        const char* unusableKey = nullptr;  // the key whose value is logged as unusable
    };
    // Most defaults differ from what is stored, so a fallback is visible: big read as int gives 7,
    // not a truncated number. Reading small as bool gives true either way, and there only the log
    // line shows that 5 was refused and not converted. A missing key gives its default with
    // nothing logged.
    const std::vector<Case> cases{
        {"64-bit 5 as int", [&] { return Value(storage.get("small", std::int32_t{0})); }, Value(5)},
        {"64-bit above int range as int", [&] { return Value(storage.get("big", std::int32_t{7})); },
         Value(7), "big"},
        {"64-bit below int range as int", [&] { return Value(storage.get("low", std::int32_t{7})); },
         Value(7), "low"},
        {"64-bit as long", [&] { return Value(storage.get("big", std::int64_t{0})); },
         Value(std::int64_t{2147483648})},
        {"32-bit set this session as long", [&] { return Value(storage.get("int32", std::int64_t{0})); },
         Value(std::int64_t{3})},
        {"bool", [&] { return Value(storage.get("flag", false)); }, Value(true)},
        {"text as bool", [&] { return Value(storage.get("text", false)); }, Value(false), "text"},
        {"text as int", [&] { return Value(storage.get("text", std::int32_t{2})); }, Value(2), "text"},
        {"text as long", [&] { return Value(storage.get("text", std::int64_t{2})); }, Value(std::int64_t{2}),
         "text"},
        {"null as int", [&] { return Value(storage.get("none", std::int32_t{1})); }, Value(1), "none"},
        {"int as bool", [&] { return Value(storage.get("small", true)); }, Value(true), "small"},
        {"null as value is null, not the default", [&] { return storage.get("none", Value("d")); }, Value()},
        {"absent as value", [&] { return storage.get("absent", Value("d")); }, Value("d")},
        {"absent as int", [&] { return Value(storage.get("absent", std::int32_t{4})); }, Value(4)},
        {"absent as long", [&] { return Value(storage.get("absent", std::int64_t{-4})); },
         Value(std::int64_t{-4})},
        {"absent as bool", [&] { return Value(storage.get("absent", true)); }, Value(true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A capture for each case, so that the line counts below cover this one read only.
        LogCapture log;
        EXPECT_EQ(c.read(), c.expected);
        if (c.unusableKey == nullptr) {
            EXPECT_TRUE(log.lines().empty()) << testing::PrintToString(log.lines());
        } else {
            ASSERT_EQ(log.lines().size(), 1u) << testing::PrintToString(log.lines());
            EXPECT_EQ(
                log.count(engine::LogLevel::Error, fmt::format("Storage t: '{}' is unusable", c.unusableKey)),
                1)
                << log.lines()[0];
        }
    }
    // The stored values stay as they are until the game sets them.
    EXPECT_EQ(storage.get("text", Value()), Value("t"));
}

TEST_F(Storage2Test, UseBeforeTheFirstLoadIsAProgrammingError) {
    Storage2 storage("early", std::nullopt, false);
    // Caught by hand because the message must name the storage, while EXPECT_THROW checks only the
    // type.
    try {
        storage.get("k", Value());
        FAIL() << "read before the first load";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Storage not inited (early)");
    }
    EXPECT_THROW(storage.set("k", 1), std::logic_error);
    EXPECT_THROW(storage.commit(), std::logic_error);
    // A postponed check lets reads and writes through, never a commit.
    storage.setPostponeCheckInited(true);
    // The default comes back, which also shows that the set that threw above stored nothing.
    EXPECT_EQ(storage.get("k", Value(2)), Value(2));
    EXPECT_THROW(storage.commit(), std::logic_error);
    EXPECT_THROW(storage.forceCommit(false), std::logic_error);
}

TEST_F(Storage2Test, ALoadHidesTheDocumentAndDropsWritesAndCommits) {
    write("st_l", R"({"k":1})");
    TestStorage storage("l", std::nullopt, false);
    load({&storage});
    // A save replaces the file by a new one, so an unchanged inode at the end proves that nothing
    // was written.
    const ino_t before = inodeOf("st_l");

    // Starts a second load without stepping any frame, so the calls that follow run while it is
    // still under way.
    storage.loadStorageData(std::nullopt, [] {});
    // Once a first load has finished, reading during a later one gives the default and does not
    // throw.
    EXPECT_EQ(storage.get("k", Value("default")), Value("default"));
    storage.set("k", 2);
    storage.commit();
    ASSERT_TRUE(settle([&] { return storage.canLoadData(); }));

    // The stored 1 is back, as a 64-bit value because it was read from JSON; the 2 set during the
    // load is gone.
    EXPECT_EQ(storage.get("k", Value()), Value(std::int64_t{1}));
    EXPECT_EQ(storage.saves, 0) << "no save follows the load by itself";
    EXPECT_EQ(inodeOf("st_l"), before);
}

TEST_F(Storage2Test, ACommitOfAnUnchangedDocumentWritesNothing) {
    write("st_u", R"({"k":1})");
    TestStorage storage("u", std::nullopt, false);
    load({&storage});
    const ino_t loaded = inodeOf("st_u");

    storage.commit();
    ASSERT_TRUE(settle([&] { return storage.canLoadData(); }));
    ASSERT_EQ(storage.results.size(), 1u);
    // A commit with nothing to write still completes and hands over the current text; only the
    // changed flag tells it from a real write.
    EXPECT_EQ(storage.results[0].text, std::optional<std::string>(R"({"k":1})"));
    EXPECT_FALSE(storage.results[0].changed);
    EXPECT_EQ(inodeOf("st_u"), loaded);

    storage.set("k", 2).commit();
    ASSERT_TRUE(settle([&] { return storage.canLoadData(); }));
    EXPECT_TRUE(storage.results.back().changed);
    const ino_t written = inodeOf("st_u");
    // The old file still exists while the temporary one is written, so the two cannot share an
    // inode and a write surely shows here.
    EXPECT_NE(written, loaded);

    // Setting the value a key already has leaves the text the same, so this commit writes nothing
    // either.
    storage.set("k", 2).commit();
    ASSERT_TRUE(settle([&] { return storage.canLoadData(); }));
    EXPECT_FALSE(storage.results.back().changed);
    EXPECT_EQ(inodeOf("st_u"), written);
}

TEST_F(Storage2Test, CommitsDuringASaveFoldIntoOneFollowUp) {
    TestStorage storage("c", std::nullopt, false);
    load({&storage});
    // Save indices start at 1. The hold must be in place before the commit, or the worker could
    // pass the gate first.
    storage.gate.hold(1);
    storage.set("n", 1).commit();
    // Makes sure that the first save is on its worker, so the three commits below arrive during
    // it.
    storage.gate.waitUntilArrived(1);
    for (int n = 2; n <= 4; ++n) {
        storage.set("n", n).commit();
    }
    EXPECT_FALSE(storage.canLoadData());
    storage.gate.release(1);
    ASSERT_TRUE(settle([&] { return storage.canLoadData(); }));

    EXPECT_EQ(storage.saves, 2) << "one save in flight and one follow-up for the three commits";
    // The follow-up takes the document as it is when it starts, so n is 4 and the values 2 and 3
    // never reach the file.
    EXPECT_EQ(read("st_c"), std::optional<std::string>(R"({"n":4})"));
}

TEST_F(Storage2Test, AForcedCommitOvertakesTheSaveInFlightWhicheverWritesFirst) {
    // Runs both orders of writing. The forced save must win even when the older one reaches the
    // disk after it.
    for (const bool olderFinishesFirst : {true, false}) {
        SCOPED_TRACE(olderFinishesFirst ? "older save finishes first" : "forced save finishes first");
        const std::string name = olderFinishesFirst ? "fa" : "fb";
        TestStorage storage(name, kPass, false);
        load({&storage});
        storage.gate.hold(1);
        storage.gate.hold(2);
        storage.set("v", 1).commit();
        storage.gate.waitUntilArrived(1);
        // A forced commit starts its own save at once, with index 2. If it were folded into the
        // running one, the wait on the next line would never end.
        storage.set("v", 2).forceCommit(false);
        storage.gate.waitUntilArrived(2);

        storage.gate.release(olderFinishesFirst ? 1 : 2);
        // Lets the released save finish writing before the other is let go, which fixes the order.
        // Settling here would hang, because it waits for every worker and one is still held.
        waitForWorkersAtMost(1);
        storage.gate.release(olderFinishesFirst ? 2 : 1);
        ASSERT_TRUE(settle([&] { return storage.canLoadData() && storage.results.size() == 2; }));

        EXPECT_EQ(storage.saves, 2) << "the older completion starts no follow-up";
        const std::optional<std::string> stored = read("st_" + name);
        ASSERT_TRUE(stored);
        EXPECT_EQ(jsonOf(services::StorageDocument::decode(*stored, kPass)), R"({"v":2})")
            << "the newest document stays stored";
        // The change made while the older save waited did not reach the text that save encrypts.
        const auto older = std::find_if(storage.results.begin(), storage.results.end(),
                                        [](const auto& result) { return result.index == 1; });
        ASSERT_NE(older, storage.results.end());
        ASSERT_TRUE(older->text);
        EXPECT_EQ(jsonOf(services::StorageDocument::decode(*older->text, kPass)), R"({"v":1})");
    }
}

TEST_F(Storage2Test, AFailedWriteIsReportedAndRetriedUntilItSucceeds) {
    LogCapture log;
    TestStorage storage("w", std::nullopt, false);
    load({&storage});
    // A folder where the temporary file must go makes every write fail.
    std::filesystem::create_directory(file("st_w_tm"));
    storage.set("k", 1).commit();
    ASSERT_TRUE(settle([&] { return storage.results.size() == 1; }));
    // A completion without text is how a failed save is reported.
    EXPECT_EQ(storage.results[0].text, std::nullopt);
    EXPECT_FALSE(storage.results[0].changed);
    EXPECT_EQ(log.count(engine::LogLevel::Error, "saving"), 1);
    EXPECT_FALSE(read("st_w"));

    // Still failing: the retry fails too and the next one waits longer.
    settleFor(Storage2::WRITE_RETRY_SECONDS + 0.5);
    // Exactly one retry falls into the waiting time that has just passed.
    ASSERT_EQ(storage.results.size(), 2u);
    EXPECT_EQ(storage.results[1].text, std::nullopt);

    std::filesystem::remove(file("st_w_tm"));
    // The delay has grown after the second failure, hence twice the first delay and a margin.
    settleFor(2 * Storage2::WRITE_RETRY_SECONDS + 0.5);
    ASSERT_EQ(storage.results.size(), 3u);
    EXPECT_TRUE(storage.results[2].changed);
    EXPECT_EQ(read("st_w"), std::optional<std::string>(R"({"k":1})"));
    // Long enough for a retry that was still scheduled to run and add a fourth result.
    settleFor(Storage2::WRITE_RETRY_MAX_SECONDS);
    EXPECT_EQ(storage.results.size(), 3u) << "no retry after a success";
}

TEST_F(Storage2Test, ASaveWhoseWorkerCannotStartFailsAndTheNextCommitWrites) {
    LogCapture log;
    {
        TestStorage storage("t", std::nullopt, false);
        load({&storage});
        // Set after the load, so that the one failing start is left for the save.
        engine::workers::failNextStartsForTesting(1);
        storage.set("k", 1).commit();
        ASSERT_TRUE(settle([&] { return storage.results.size() == 1; }));
        EXPECT_EQ(storage.results[0].text, std::nullopt) << "reported as a failed save";
        EXPECT_FALSE(read("st_t"));

        storage.set("k", 2).commit();
        // Accepts more than two results, since only the stored value matters here and not how many
        // saves it took.
        ASSERT_TRUE(settle([&] { return storage.results.size() >= 2 && storage.canLoadData(); }));
        EXPECT_EQ(read("st_t"), std::optional<std::string>(R"({"k":2})"));
    }  // the storage's end must not wait for the task that never ran
    EXPECT_GE(log.count(engine::LogLevel::Error, "worker"), 1);
}

TEST_F(Storage2Test, AnUnreadableDocumentIsKeptAsideAndNeverOverwritten) {
    struct Case {
        const char* what;
        std::optional<std::string> pass;
        std::string stored;
    };
    // Each case fails at a different stage: decoding the Base64, decrypting, finding any content,
    // parsing, and the check that the top level is an object. The last two need no pass phrase to
    // fail.
    const std::vector<Case> cases{
        {"not Base64", kPass, "%%% not base64 %%%"},
        {"wrong pass phrase", kPass, services::Crypt::encrypt(R"({"or":9})", "someone-elses-phrase")},
        {"empty file", kPass, ""},
        {"not JSON", std::nullopt, R"({"or":)"},
        {"JSON that is not an object", std::nullopt, "[1,2]"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A name of its own for each case, bad1 to bad5, keeps one case's kept file out of the
        // next one's search.
        const std::string name = "bad" + std::to_string(++n);
        write("st_" + name, c.stored);
        LogCapture log;
        TestStorage storage(name, c.pass, false);
        load({&storage});
        // The storage is usable after the failure and starts from an empty document.
        EXPECT_EQ(storage.getData(), std::optional<Map>(Map{}));
        EXPECT_EQ(log.count(engine::LogLevel::Error, "cannot be read"), 1);
        const std::vector<std::filesystem::path> aside = filesStartingWith("st_" + name + ".unreadable-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(engine::files::readWhole(aside[0]), std::optional<std::string>(c.stored));

        // The first save writes, even the empty document; the kept file stays as it was.
        storage.commit();
        ASSERT_TRUE(settle([&] { return storage.canLoadData(); }));
        ASSERT_EQ(storage.results.size(), 1u);
        // The memory holds an empty document and nothing was set, yet this counts as a change
        // because the document's path has been vacated.
        EXPECT_TRUE(storage.results[0].changed);
        const std::optional<std::string> stored = read("st_" + name);
        ASSERT_TRUE(stored);
        EXPECT_EQ(jsonOf(services::StorageDocument::decode(*stored, c.pass)), "{}");
        EXPECT_EQ(engine::files::readWhole(aside[0]), std::optional<std::string>(c.stored));
    }
}

TEST_F(Storage2Test, AnUnreadableDocumentIsLoggedWithoutItsText) {
    // The decrypted text is the player's progress in the clear; the cipher text is no secret.
    const std::string plain = R"({"coins":4711,"nick":"Grace Hopper)";
    // This text decrypts well but is cut off inside a string, so it fails only at parsing, when
    // the clear text is in memory and could slip into a message.
    write("st_enc1", services::Crypt::encrypt(plain, kPass));
    write("st_plain1", plain);
    LogCapture log;
    TestStorage encrypted("enc1", kPass, false);
    TestStorage unencrypted("plain1", std::nullopt, false);
    load({&encrypted, &unencrypted});
    // One line for each storage, so the search below does run over real error messages.
    EXPECT_EQ(log.count(engine::LogLevel::Error, "cannot be read"), 2);
    for (const char* part : {"coins", "4711", "Grace"}) {
        EXPECT_FALSE(log.mentions(part)) << part << " in " << testing::PrintToString(log.lines());
    }
}

TEST_F(Storage2Test, AFileThatCannotBeReadIsKeptAsideToo) {
    // A folder stands where the document should be. The entry inside shows later that it was moved
    // whole and not emptied or recreated.
    std::filesystem::create_directories(file("st_dir") / "inside");
    LogCapture log;
    TestStorage storage("dir", std::nullopt, false);
    load({&storage});
    EXPECT_EQ(storage.getData(), std::optional<Map>(Map{}));
    const std::vector<std::filesystem::path> aside = filesStartingWith("st_dir.unreadable-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(aside[0] / "inside"));
    // With the folder moved away the path is free, and an ordinary save can create the file there.
    storage.set("k", 1).commit();
    ASSERT_TRUE(settle([&] { return storage.canLoadData(); }));
    EXPECT_EQ(read("st_dir"), std::optional<std::string>(R"({"k":1})"));
}

// A pipe would block the load (and the storage's end, which waits for it) for ever, a device would be read
// until memory runs out, a huge file would be read whole: each is unreadable, kept aside and replaced by a
// fresh document.
TEST_F(Storage2Test, APipeADeviceOrAFileAboveTheSizeCapIsKeptAsideWithoutBeingRead) {
    ASSERT_EQ(::mkfifo(file("st_pipe").c_str(), 0600), 0);
    // Reading this link as a file would give zero bytes without end, so the kind of file has to be
    // checked before its content.
    std::filesystem::create_symlink("/dev/zero", file("st_zero"));
    {
        const int fd = ::open(file("st_huge").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // Sets the length to 200 GiB; the size alone must be enough to refuse it.
        ASSERT_EQ(::ftruncate(fd, off_t{200} << 30), 0);  // sparse: nothing of it is on the disk
        ::close(fd);
    }
    // Spaces before a JSON value are allowed, so both texts are valid and only their length
    // decides. This one has the cap plus 1 spaces and 2 braces, 3 bytes too many; the next has the
    // cap minus 2 spaces and 2 braces, exactly the cap, and is accepted.
    write("st_big", std::string(services::BGTask::maxDocumentBytes() + 1, ' ') + "{}");
    write("st_fits", std::string(services::BGTask::maxDocumentBytes() - 2, ' ') + "{}");
    LogCapture log;
    TestStorage pipe("pipe", std::nullopt, false);
    TestStorage zero("zero", std::nullopt, false);
    TestStorage huge("huge", std::nullopt, false);
    TestStorage big("big", std::nullopt, false);
    TestStorage fits("fits", std::nullopt, false);
    load({&pipe, &zero, &huge, &big, &fits});
    // The four are pipe, zero, huge and big. The first two are refused for their kind and the
    // other two for their size.
    EXPECT_EQ(log.count(engine::LogLevel::Error, "cannot be read"), 4) << testing::PrintToString(log.lines());
    EXPECT_EQ(log.count(engine::LogLevel::Error, "not a regular file"), 2);
    EXPECT_EQ(log.count(engine::LogLevel::Error, "larger than"), 2);
    EXPECT_EQ(fits.getData(), std::optional<Map>(Map{}));
    EXPECT_TRUE(filesStartingWith("st_fits.unreadable-").empty());
    for (TestStorage* storage : {&pipe, &zero, &huge, &big}) {
        SCOPED_TRACE(storage->getName());
        EXPECT_EQ(storage->getData(), std::optional<Map>(Map{}));
        EXPECT_EQ(filesStartingWith("st_" + storage->getName() + ".unreadable-").size(), 1u);
        storage->set("k", 1).commit();
        ASSERT_TRUE(settle([&] { return storage->canLoadData(); }));
        EXPECT_EQ(read("st_" + storage->getName()), std::optional<std::string>(R"({"k":1})"));
    }
}

TEST_F(Storage2Test, ADocumentAboveTheSizeCapIsNotWrittenAndTheStoredOneStays) {
    write("st_grows", R"({"k":1})");
    LogCapture log;
    TestStorage storage("grows", std::nullopt, false);
    load({&storage});
    // The value alone is as long as the cap; the braces, the key, the colon and the quotes add 8
    // bytes and push the document over it.
    storage.set("k", std::string(services::BGTask::maxDocumentBytes(), 'x')).commit();
    ASSERT_TRUE(settle([&] { return storage.canLoadData(); }));
    ASSERT_EQ(storage.results.size(), 1u);
    EXPECT_FALSE(storage.results[0].text) << "reported as failed";
    EXPECT_EQ(read("st_grows"), std::optional<std::string>(R"({"k":1})"));
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "more than the"), 1);
}

// Reading can fail with an exception (no memory for a huge text): the file is kept aside all the same, so
// that the next save cannot replace it.
TEST_F(Storage2Test, AReadThatThrowsKeepsTheFileAside) {
    write("st_throws", R"({"coins":12})");
    // Calls the file layer directly with a decoder that throws, because running out of memory
    // cannot be brought about reliably through a storage.
    const services::StorageFiles::LoadResult result = services::StorageFiles::load(
        file("st_throws"), false, "st_throws",
        [](const std::string&, std::string*) -> std::optional<Map> { throw std::bad_alloc(); });
    EXPECT_EQ(result.kind, services::StorageFiles::LoadResult::Kind::Unreadable);
    EXPECT_NE(result.why.find("reading it failed"), std::string::npos) << result.why;
    ASSERT_TRUE(result.keptAs);
    EXPECT_EQ(engine::files::readWhole(*result.keptAs), std::optional<std::string>(R"({"coins":12})"));
    // The original path must be empty, or the next save would replace the only copy.
    EXPECT_FALSE(std::filesystem::exists(file("st_throws")));
}

TEST_F(Storage2Test, EachUnreadableDocumentGetsANameOfItsOwn) {
    // Stops the clock, so a name made from the time alone would be the same for both documents and
    // the second could replace the first.
    engine::WallClock::setFixed(std::chrono::system_clock::from_time_t(1700000000));
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The first load moved the file away, so it has to be written again for the second.
        write("st_twice", "not json");
        Storage2 storage("twice", std::nullopt, false);
        load({&storage});
    }
    // Reset before the checks, because the fixed time would otherwise last into later tests.
    engine::WallClock::setFixed(std::nullopt);
    const std::vector<std::filesystem::path> aside = filesStartingWith("st_twice.unreadable-");
    EXPECT_EQ(aside.size(), 2u);
}

TEST_F(Storage2Test, TimedValuesCarryALocalClockStampInTheirCompanionKey) {
    // Local wall-clock readings, whatever the machine's zone.
    const auto localTime = [](int day, int hour, int minute, int second, double fraction) {
        // Months count from 0 in this struct, so 9 is October, and the flag of -1 lets mktime work
        // out whether daylight saving applies.
        std::tm reading{};
        reading.tm_year = 2017 - 1900;
        reading.tm_mon = 9;
        reading.tm_mday = day;
        reading.tm_hour = hour;
        reading.tm_min = minute;
        reading.tm_sec = second;
        reading.tm_isdst = -1;
        return std::chrono::system_clock::from_time_t(std::mktime(&reading)) +
               std::chrono::duration_cast<std::chrono::system_clock::duration>(
                   std::chrono::duration<double>(fraction));
    };
    struct Case {
        engine::WallClock::TimePoint at;
        std::int32_t stamp;
    };
    // Stamps count whole seconds from local midnight on 1 October 2017. Halves go to the even
    // neighbour, 10.5 to 10 and 11.5 to 12, while 11.25 becomes 11. One day later gives 86400, and
    // times before the start are negative.
    const std::vector<Case> cases{
        {localTime(1, 0, 0, 0, 0), 0},     {localTime(1, 0, 0, 10, 0.5), 10},
        {localTime(1, 0, 0, 11, 0.5), 12}, {localTime(1, 0, 0, 11, 0.25), 11},
        {localTime(2, 0, 0, 0, 0), 86400}, {localTime(1, 0, 0, 0, 0) - std::chrono::seconds(5), -5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Storage2::timeStampAt(c.at), c.stamp);
    }

    Storage2 storage("timed", std::nullopt, false);
    load({&storage});
    // 00:01:40 is 100 seconds after the start, the stamp expected below. The plain set happens at
    // 120 and must not replace it.
    engine::WallClock::setFixed(localTime(1, 0, 1, 40, 0));
    storage.setTimedValue("cs", 5);
    engine::WallClock::setFixed(localTime(1, 0, 2, 0, 0));
    storage.set("cs", 6);
    engine::WallClock::setFixed(std::nullopt);
    EXPECT_EQ(storage.get("cs", Value()), Value(6));
    EXPECT_EQ(storage.get("cs-t", Value()), Value(std::int32_t{100})) << "a plain set leaves the stamp";
}

TEST_F(Storage2Test, MasterInitReportsOnceEveryStorageHasLoaded) {
    int calls = 0;
    // With nothing to load the callback runs before masterInit returns, so no frame is needed
    // before the check.
    Storage2::masterInit({}, false, false, [&] { ++calls; });
    EXPECT_EQ(calls, 1) << "no storage: at once";

    write("st_one", R"({"a":1})");
    write("st_two", services::Crypt::encrypt(R"({"b":2})", kPass));
    Storage2 one("one", std::nullopt, false);
    Storage2 two("two", kPass, false);
    calls = 0;
    // The checks inside the callback matter most: it must not run while either storage, plain or
    // encrypted, is still loading.
    Storage2::masterInit({&one, &two}, false, false, [&] {
        ++calls;
        EXPECT_TRUE(one.isInited());
        EXPECT_TRUE(two.isInited());
    });
    ASSERT_TRUE(settle([&] { return calls > 0; }));
    // A few more frames give a wrong second call the chance to happen before the count is checked.
    settleFor(0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(one.get("a", std::int32_t{0}), 1);
    EXPECT_EQ(two.get("b", std::int32_t{0}), 2);
}
