// Crash safety of the progress, proven with real processes: a child earns orbs and changes its lives in a
// loop, reporting each finished commit; it is killed with SIGKILL at seeded random moments, and after each
// kill the stored file (decoded apart from the game's code) must hold the last reported progress or the
// one in flight, never less.

#include "services/Settings.h"
#include "tests/core/StoredProgress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include "support/ReportingChild.h"
#include "support/TestFolder.h"

using testing_support::StoredProgress;

namespace {

struct Report {
    std::int64_t orbs = 0;
    std::int64_t lives = 5;
};

// The progress_child in a data folder, its reports read as (orbs, lives).
class Child {
public:
    explicit Child(const std::filesystem::path& folder)
        : process(QUORVEL_PROGRESS_CHILD, {folder.string()}) {}
    std::optional<Report> nextReport() {
        const std::optional<std::string> line = process.nextLine();
        if (!line) {
            return std::nullopt;
        }
        Report r;
        std::istringstream(*line) >> r.orbs >> r.lives;
        return r;
    }
    bool kill() { return process.kill(); }

private:
    testing_support::ReportingChild process;
};

// The stored progress: the storage's file and its pass phrase (per user when the file belongs to one).
StoredProgress::Json readStored(const std::filesystem::path& folder) {
    const std::string pass = services::Settings::build().text("storage.progressPass");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name == "st_qo") {
            return StoredProgress::decode(entry.path().string(), pass);
        }
        if (name.starts_with("st_qo_u") && !name.ends_with("_tm")) {
            const std::string id = name.substr(7);
            const std::size_t k = std::min<std::size_t>(id.size(), 3);
            return StoredProgress::decode(entry.path().string(), pass.substr(k) + id.substr(id.size() - k));
        }
    }
    return StoredProgress::Json();
}

}  // namespace

TEST(ProgressCrashTest, AKilledGameNeverLosesAFinishedCommit) {
    const std::filesystem::path folder = testing_support::freshTestFolder("core-crash");
    constexpr int kKills = 200;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    std::mt19937 random(20261227);
    Report stored;
    int kills = 0;
    for (; kills < kKills && std::chrono::steady_clock::now() < deadline; ++kills) {
        SCOPED_TRACE("kill " + std::to_string(kills));
        Report reported = stored;
        {
            Child child(folder);
            const int commitsBefore = static_cast<int>(random() % 4);
            const auto pause = std::chrono::microseconds(random() % 3000);
            for (int i = 0; i < commitsBefore; ++i) {
                const std::optional<Report> report = child.nextReport();
                ASSERT_TRUE(report) << "the child ended by itself";
                reported = *report;
            }
            std::this_thread::sleep_for(pause);  // the random moment of the kill
            ASSERT_TRUE(child.kill()) << "the child failed before it was killed";
            while (const std::optional<Report> report = child.nextReport()) {
                reported = *report;
            }
        }
        ASSERT_TRUE(std::filesystem::exists(folder)) << "no data folder";
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            ASSERT_EQ(entry.path().filename().string().find("unreadable"), std::string::npos)
                << "the stored progress did not read";
        }
        const StoredProgress::Json document = readStored(folder);
        if (document.is_null()) {
            ASSERT_EQ(reported.orbs, 0) << "a commit was reported but nothing is stored";
            continue;
        }
        const std::int64_t orbs = document.value("or", 0);
        ASSERT_EQ(StoredProgress::logValue(document["i|d1"].get<std::string>()), orbs)
            << "log and total agree";
        ASSERT_TRUE(orbs == reported.orbs || orbs == reported.orbs + 7)
            << "stored " << orbs << " orbs after " << reported.orbs << " were reported";
        const std::int64_t lives = StoredProgress::logValue(document["i|d0"].get<std::string>());
        if (orbs == reported.orbs && reported.orbs > 0) {
            ASSERT_EQ(lives, reported.lives);
        }
        stored = {orbs, lives};
    }
    RecordProperty("kills", kills);
    EXPECT_GE(kills, 50) << "too few kills ran before the time bound";
}
