// Crash safety of the commit protocol, proven with real processes: a child commits a growing document in a
// loop and reports each finished commit; it is killed with SIGKILL at seeded random moments aimed inside a
// write, and after each kill a fresh storage must load a whole document that is the last reported commit
// or the one in flight (only the last reported one when the kill came before the write's rename).

#include "services/bridge/BGTask.h"
#include "services/storage/Storage2.h"
#include "services/storage/StorageFixture.h"
#include "support/ReportingChild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

using engine::Value;
using services::Storage2;
using testing_support::StorageFixture;

namespace {

const std::string kPass = "crash-test-phrase19";

// A started commit_child with its reports read as commit numbers.
class Child {
public:
    explicit Child(const std::filesystem::path& folder)
        : process(QUORVEL_COMMIT_CHILD, {folder.string(), kPass}) {}
    // The next reported commit, or nullopt at the end of the reports (the child is gone).
    std::optional<std::int32_t> nextReport() {
        const std::optional<std::string> line = process.nextLine();
        if (!line) {
            return std::nullopt;
        }
        return std::stoi(*line);
    }
    bool kill() { return process.kill(); }

private:
    testing_support::ReportingChild process;
};

class StorageCrashTest : public StorageFixture {};

}  // namespace

TEST_F(StorageCrashTest, AKilledCommitLeavesTheLastReportedDocumentOrTheOneInFlight) {
    constexpr int kKills = 250;
    // Bounds the test on a slow machine; every kill that ran is checked in full.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    const std::filesystem::path temporary = services::BGTask::temporaryPath(file("st_crash"));
    std::mt19937 random(20261227);
    std::int32_t stored = 0;  // the newest commit known to be on disk
    int kills = 0;
    int killsInsideTheWrite = 0;
    int caughtInFlight = 0;
    for (; kills < kKills && std::chrono::steady_clock::now() < deadline; ++kills) {
        SCOPED_TRACE("kill " + std::to_string(kills));
        std::int32_t reported = stored;
        bool insideTheWrite = false;
        {
            Child child(folder);
            // After 0 or 1 finished commits, the kill is aimed inside the write of one: it comes 0 to 3 ms
            // after that commit's temporary file appears, while the file is written and synced.
            const int commitsBefore = static_cast<int>(random() % 2);
            const auto pause = std::chrono::microseconds(random() % 3000);
            for (int i = 0; i < commitsBefore; ++i) {
                const std::optional<std::int32_t> report = child.nextReport();
                ASSERT_TRUE(report) << "the child ended by itself";
                reported = *report;
            }
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!std::filesystem::exists(temporary)) {
                ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "no commit began to write";
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            std::this_thread::sleep_for(pause);  // the random moment of the kill, not a synchronisation
            ASSERT_TRUE(child.kill()) << "the child failed before it was killed";
            // Reports written before the kill still count.
            while (const std::optional<std::int32_t> report = child.nextReport()) {
                reported = *report;
            }
            // Only a kill between the temporary file's creation and its rename over the document leaves
            // it behind. It goes, so that the next round waits for a write of its own.
            insideTheWrite = std::filesystem::exists(temporary);
            std::filesystem::remove(temporary);
        }

        Storage2 storage("crash", kPass, false);
        load({&storage});
        ASSERT_TRUE(filesStartingWith("st_crash.unreadable-").empty()) << "the stored document did not read";
        const std::int32_t n = storage.get("n", std::int32_t{0});
        if (insideTheWrite) {
            // The commit being written never reached the document: the last reported one is there.
            ASSERT_EQ(n, reported) << "a kill inside the write of commit " << reported + 1;
        } else {
            ASSERT_TRUE(n == reported || n == reported + 1)
                << "loaded commit " << n << " after commit " << reported << " was reported";
        }
        for (std::int32_t i = 1; i <= n; ++i) {
            ASSERT_EQ(storage.get("k" + std::to_string(i), Value()),
                      Value("value " + std::to_string(i * 7919)))
                << "commit " << n << " is not whole at key " << i;
        }
        ASSERT_EQ(storage.getData()->size(), static_cast<std::size_t>(n) + (n > 0 ? 1 : 0));
        killsInsideTheWrite += insideTheWrite ? 1 : 0;
        caughtInFlight += n == reported + 1 ? 1 : 0;
        stored = n;
    }
    RecordProperty("kills", kills);
    RecordProperty("killsInsideTheWrite", killsInsideTheWrite);
    RecordProperty("killsAfterTheWriteBeforeItsReport", caughtInFlight);
    RecordProperty("finalCommit", stored);
    EXPECT_GE(kills, 50) << "too few kills ran before the time bound";
    // The test exists for kills inside the write; a run where few landed there proved little.
    // About a third land there on a quiet machine; the bound leaves room for a loaded one.
    EXPECT_GE(killsInsideTheWrite, std::max(10, kills / 8)) << "of " << kills << " kills";
}
