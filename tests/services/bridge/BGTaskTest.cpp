/*
 * Checks how storage text is saved and read back through real files, and how a task runs on a
 * worker thread. The storage tests start from an empty folder and compare what is on disk with
 * what the callback reported. A failed save must leave the old text in place, log one warning and
 * report false. The storage callbacks have to come before the call returns, while the thread test
 * must wait for the workers to go idle before it looks at any result.
 */
#include "services/bridge/BGTask.h"

#include "engine/Files.h"
#include "engine/Workers.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using engine::LogLevel;
using services::BGTask;
using testing_support::LogCapture;

namespace {

// Writes without going through the code under test. Binary mode keeps line ends as given, and the
// stream closes on return, so the file is complete when the test reads it.
void writePlain(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A fresh folder per test inside the test program's data folder.
class StorageFiles : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // For parameterised tests both names contain a slash, which simply adds folder levels, so
        // each case still gets a folder of its own.
        folder = engine::files::dataFolder() / "bgtask" / info->test_suite_name() / info->name();
        // Clears what an earlier run left behind, such as the folder that blocks the temporary
        // name in one of the failure cases.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    // Saves and returns what the callback reported; the callback must come exactly once.
    static bool save(const fs::path& path, const std::string& text) {
        // The callback refers to these locals, so it must run before this function returns; the
        // count is checked right after the call for that reason.
        int calls = 0;
        bool saved = false;
        BGTask::saveStorage(path, text, false, "qo", [&](bool ok) {
            ++calls;
            saved = ok;
        });
        EXPECT_EQ(calls, 1);
        return saved;
    }

    fs::path folder;
};

TEST_F(StorageFiles, SavingToANewPathCreatesItWithTheExactTextAndNoTemporaryLeft) {
    const fs::path path = folder / "st_qo";
    // The two-byte letter and the mixed line ends would show any change of encoding or line ends
    // on the way to disk.
    const std::string text = "{\"o\":\"1200\",\"n\":\"Zo\xC3\xAB\"}\n\r\n";

    EXPECT_TRUE(save(path, text));

    EXPECT_EQ(engine::files::readWhole(path), text);
    EXPECT_FALSE(fs::exists(BGTask::temporaryPath(path)));
    EXPECT_EQ(BGTask::temporaryPath(path), folder / "st_qo_tm");

    // A later save replaces the whole text, a shorter one included.
    EXPECT_TRUE(save(path, "{}"));
    EXPECT_EQ(engine::files::readWhole(path), std::optional<std::string>("{}"));
    EXPECT_FALSE(fs::exists(BGTask::temporaryPath(path)));
}

// The path comes from a function because the table is built before the fixture has made its
// folder.
struct FailedSave {
    const char* name;
    // Prepares the folder and gives the storage path whose save must fail.
    std::function<fs::path(const fs::path& folder)> prepare;
    bool hadFile;
};

// GoogleTest finds this by argument lookup; without it a failing case would be printed as raw
// bytes.
void PrintTo(const FailedSave& failed, std::ostream* out) {
    *out << failed.name;
}

class StorageFilesFailedSave : public StorageFiles, public testing::WithParamInterface<FailedSave> {};

TEST_P(StorageFilesFailedSave, IsReportedAndLeavesTheOldFileAsItWas) {
    const fs::path path = GetParam().prepare(folder);
    LogCapture log;

    EXPECT_FALSE(save(path, "{\"o\":\"new\"}"));

    EXPECT_EQ(log.count(LogLevel::Warning, path.string()), 1) << testing::PrintToString(log.lines());
    if (GetParam().hadFile) {
        // The old text being whole shows that the target is not touched before the temporary file
        // has been written.
        EXPECT_EQ(engine::files::readWhole(path), std::optional<std::string>("{\"o\":\"old\"}"));
    } else {
        EXPECT_FALSE(fs::exists(path));
    }
}

// A missing parent folder is an error, not something a save creates. The case names become part of
// the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, StorageFilesFailedSave,
    testing::Values(FailedSave{"FolderMissing",
                               [](const fs::path& folder) { return folder / "gone" / "st_qo"; }, false},
                    // The temporary file cannot be written: its name is taken by a folder that is not empty.
                    FailedSave{"TemporaryUnwritable",
                               [](const fs::path& folder) {
                                   const fs::path path = folder / "st_qo";
                                   writePlain(path, "{\"o\":\"old\"}");
                                   fs::create_directories(BGTask::temporaryPath(path) / "inside");
                                   return path;
                               },
                               true}),
    [](const testing::TestParamInfo<FailedSave>& param) { return param.param.name; });

TEST_F(StorageFiles, ReadingGivesTheWholeTextOrNoneForAMissingFile) {
    std::vector<std::optional<std::string>> results;
    const auto collect = [&](std::optional<std::string> text) { results.push_back(std::move(text)); };
    writePlain(folder / "st_msk", "{\"__rtd_v\":3}");

    BGTask::readStorage(folder / "st_msk", false, "msk", collect);
    BGTask::readStorage(folder / "st_none", false, "none", collect);

    // A missing file gives no value, which differs from an empty text. Both results are already
    // there without any waiting.
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{"{\"__rtd_v\":3}", std::nullopt}));
}

TEST(BGTaskRun, RunsOnAnotherThreadAndAThrowingTaskComesBackAsItsFailure) {
    std::mutex mutex;
    std::vector<std::string> failures;
    std::thread::id ranOn;
    LogCapture log;

    BGTask::Run([&] {
        // The tasks write from worker threads, so shared results are written under the lock.
        std::lock_guard lock(mutex);
        ranOn = std::this_thread::get_id();
    });
    BGTask::Run([] { throw std::runtime_error("cipher failed"); },
                [&](const std::string& error) {
                    std::lock_guard lock(mutex);
                    failures.push_back(error);
                });
    // Without this wait the checks could run before the tasks have.
    engine::workers::waitIdle();

    // A default id means that the task never ran. Without this check the next line would pass in
    // that case too.
    EXPECT_NE(ranOn, std::thread::id{});
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(failures, std::vector<std::string>{"cipher failed"});
    EXPECT_FALSE(BGTask::isStorageAsync());
}

}  // namespace
