/*
 * Exercises whole-file reads, atomic replacement, memory mapping and the choice of the data folder
 * against real files, links, pipes and devices. The fixture makes a new folder before a test and
 * deletes it afterwards; the AtomicWrite, ReadWhole and MappedFileTest suites are aliases of that
 * fixture and so share its folder and its read helper. Tests usually make their input with
 * writeAtomic and check it with readWhole, so a fault in either shows in several suites. The two
 * parameterised suites first arrange the disk or the environment, then make one call and compare
 * its result. Limits, signal handling and permissions that a test changes are put back before its
 * checks run.
 */
#include "engine/Files.h"
#include "engine/MappedFile.h"
#include "support/ScopedEnv.h"
#include "support/TestFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace files = engine::files;
namespace fs = std::filesystem;

using testing_support::ScopedEnv;

namespace {

// A fresh folder under the test's data folder for each test.
class FilesTest : public testing::Test {
protected:
    void SetUp() override { folder_ = testing_support::freshTestFolder("files"); }
    // Deletes the whole tree, so tests may leave folders, pipes and links behind; a link is
    // removed without touching what it points to. This overload throws on failure, so a test that
    // takes permissions away must give them back first.
    void TearDown() override { fs::remove_all(folder_); }

    // A failed read becomes a visible text, so a comparison fails with a readable message. An
    // empty file still reads as "", which keeps it apart from a missing one.
    static std::string read(const fs::path& path) { return files::readWhole(path).value_or("<missing>"); }

    // Has to be an absolute path: the DataFolder cases build from it the XDG_DATA_HOME values that
    // must count as absolute.
    fs::path folder_;
};

using AtomicWrite = FilesTest;

// The first round creates the target and the later ones replace it. Going from 300000 bytes down
// to 5 would reveal a tail left over from the longer content.
TEST_F(AtomicWrite, CreatesAndReplacesWithTheExactBytesAndLeavesNoTemporaryFile) {
    const fs::path target = folder_ / "save.json";
    // Beside the target, because a rename can replace a file in one step only within a single file
    // system.
    const fs::path tmp = folder_ / "save.json_tm";
    // The length 8 is needed for the binary text: without it the string would end at the zero
    // byte, after "bin".
    const std::string contents[] = {"first", std::string("bin\0ary\xff", 8), "", std::string(300000, 'x'),
                                    "short"};
    for (const std::string& content : contents) {
        std::string error;
        ASSERT_TRUE(files::writeAtomic(target, content, tmp, &error)) << error;
        EXPECT_EQ(read(target), content);
        // A finished write has renamed the temporary file into place, so nothing may remain under
        // its name.
        EXPECT_FALSE(fs::exists(tmp));
    }
    // A stale temporary file of an earlier interrupted write is simply overwritten.
    ASSERT_TRUE(files::writeAtomic(tmp, "stale leftover", folder_ / "other_tm"));
    // The leftover has 14 bytes and the new content 11. Written over the old bytes without cutting
    // the file, the result would read "after crashver".
    ASSERT_TRUE(files::writeAtomic(target, "after crash", tmp));
    EXPECT_EQ(read(target), "after crash");
}

// One way to make writeAtomic fail. The arrange step runs when the target already holds its old
// content, so it may link to the target or move it.
struct FailedWrite {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    // Prepares the failure in folder; returns the temporary path to write through.
    std::function<fs::path(const fs::path& folder, const fs::path& target)> arrange;
    // A part of the expected error text, which proves that the write failed for the arranged
    // reason and not for some other one.
    const char* mentions;
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as the
// struct. Without it a failure would print the struct as raw bytes.
void PrintTo(const FailedWrite& c, std::ostream* os) {
    *os << c.name;
}

// Adds the parameter to the existing fixture. TestWithParam would bring in testing::Test a second
// time.
class AtomicWriteFailure : public FilesTest, public testing::WithParamInterface<FailedWrite> {};

TEST_P(AtomicWriteFailure, ReturnsFalseAndLeavesTheOldContent) {
    const fs::path target = folder_ / "save.json";
    // Goes through a temporary name that no case uses, so the preparation cannot disturb what
    // arrange sets up.
    ASSERT_TRUE(files::writeAtomic(target, "old content", folder_ / "prep_tm"));
    const fs::path tmp = GetParam().arrange(folder_, target);

    std::string error;
    EXPECT_FALSE(files::writeAtomic(target, "new content that must not land", tmp, &error));
    EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
    // Reading follows links. Where the target has become a link to the temporary file, this shows
    // that the file holding the old bytes was not emptied.
    EXPECT_EQ(read(target), "old content");
}

// The cases fall into three groups: the temporary file cannot be created, something other than a
// regular file has its name, or it is the target under one name or another. The last group matters
// most, since opening such a file for writing would destroy the old content before the new one is
// complete.
INSTANTIATE_TEST_SUITE_P(
    Faults, AtomicWriteFailure,
    testing::Values(
        FailedWrite{
            "TemporaryFolderMissing",
            [](const fs::path& folder, const fs::path&) { return folder / "no-such-folder" / "save_tm"; },
            "cannot create"},
        FailedWrite{"TemporaryPathIsAFolder",
                    [](const fs::path& folder, const fs::path&) {
                        // The inner folder keeps save_tm from being empty, so a plain remove could
                        // not clear it out of the way either.
                        fs::create_directories(folder / "save_tm" / "inside");
                        return folder / "save_tm";
                    },
                    "not a regular file"},
        FailedWrite{"TemporaryPathIsAPipe",
                    [](const fs::path& folder, const fs::path&) {
                        // Opening a pipe for writing waits for a reader, so a write that did not
                        // look at the file type first could hang here. EXPECT is used because
                        // ASSERT cannot stand in a function that returns a value.
                        EXPECT_EQ(mkfifo((folder / "save_tm").c_str(), 0600), 0);
                        return folder / "save_tm";
                    },
                    "not a regular file"},
        FailedWrite{"TemporaryPathIsTheTargetItself",
                    [](const fs::path&, const fs::path& target) { return target; }, "is the file itself"},
        FailedWrite{"TemporaryPathNamesTheTargetAnotherWay",
                    [](const fs::path& folder, const fs::path&) { return folder / "." / "save.json"; },
                    "is the file itself"},
        FailedWrite{"TemporaryPathIsAHardLinkToTheTarget",
                    [](const fs::path& folder, const fs::path& target) {
                        // Both names now lead to the same file although the paths differ, so
                        // comparing path texts is not enough to notice it.
                        fs::create_hard_link(target, folder / "save_tm");
                        return folder / "save_tm";
                    },
                    "is the file itself"},
        FailedWrite{"TargetIsALinkToTheTemporaryFile",
                    [](const fs::path& folder, const fs::path& target) {
                        // The old bytes move to the temporary path and the target becomes a link
                        // to them. Emptying the temporary file would lose the one copy there is.
                        fs::rename(target, folder / "save_tm");
                        fs::create_symlink(folder / "save_tm", target);
                        return folder / "save_tm";
                    },
                    "is the file itself"}),
    [](const testing::TestParamInfo<FailedWrite>& param) { return param.param.name; });

// Following the link would overwrite a file that has nothing to do with the save. The link must
// also still be there afterwards: a refused write does not remove what it did not create.
TEST_F(AtomicWrite, ALinkAtTheTemporaryPathIsNotFollowed) {
    const fs::path target = folder_ / "save.json";
    ASSERT_TRUE(files::writeAtomic(folder_ / "victim", "victim", folder_ / "v_tm"));
    fs::create_symlink(folder_ / "victim", folder_ / "save_tm");
    EXPECT_FALSE(files::writeAtomic(target, "new", folder_ / "save_tm"));
    EXPECT_EQ(read(folder_ / "victim"), "victim");
    EXPECT_TRUE(fs::is_symlink(folder_ / "save_tm"));
}

// A file cannot be renamed onto a folder, so this fails at the last step, with the temporary file
// already written. That makes it the case that shows the clean-up after a failed rename.
TEST_F(AtomicWrite, ATargetThatCannotBeReplacedKeepsItsContentAndTheTemporaryFileGoes) {
    const fs::path target = folder_ / "save.json";
    fs::create_directories(target / "child");
    std::string error;
    EXPECT_FALSE(files::writeAtomic(target, "new", folder_ / "save_tm", &error));
    EXPECT_NE(error.find("renaming"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(target / "child"));
    EXPECT_FALSE(fs::exists(folder_ / "save_tm"));
}

TEST_F(AtomicWrite, AWriteCutShortNeverReplacesTheTarget) {
    // The file size limit makes the write of the temporary file fail part way, as a full disk does.
    const fs::path target = folder_ / "save.json";
    // Must come before the limit is lowered, since the limit holds for the whole process.
    ASSERT_TRUE(files::writeAtomic(target, "old content", folder_ / "prep_tm"));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write reports an error instead.
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowers the soft limit alone, which a process may raise again up to the hard one. Of the
    // 100000 bytes at most 4096 fit, so the write stops part way.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool written = files::writeAtomic(target, std::string(100000, 'n'), folder_ / "save_tm", &error);
    // Restored before the checks, so that neither a failure report nor a later test runs under the
    // small limit. That is why the result waits in a variable.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_NE(error.find("writing"), std::string::npos) << error;
    EXPECT_EQ(read(target), "old content");
    EXPECT_FALSE(fs::exists(folder_ / "save_tm"));
}

TEST_F(AtomicWrite, AReadOnlyFolderFailsCleanly) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    const fs::path target = folder_ / "save.json";
    ASSERT_TRUE(files::writeAtomic(target, "old content", folder_ / "prep_tm"));
    // Without the write permission no file can be created in the folder, while read and execute
    // still let the existing save be opened.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    const bool written = files::writeAtomic(target, "new", folder_ / "save_tm", &error);
    // Given back before the checks, as TearDown needs it to empty the folder.
    fs::permissions(folder_, fs::perms::owner_all);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    EXPECT_EQ(read(target), "old content");
}

using ReadWhole = FilesTest;

// Failure is an empty optional and not an empty string, so callers can tell a missing file from an
// empty one. The error must carry both the file's name and the system's reason.
TEST_F(ReadWhole, AMissingFileOrAFolderGivesNothingAndSaysWhy) {
    std::string error;
    EXPECT_EQ(files::readWhole(folder_ / "absent.json", &error), std::nullopt);
    EXPECT_NE(error.find("absent.json"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_EQ(files::readWhole(folder_, &error), std::nullopt);
    EXPECT_NE(error.find("directory"), std::string::npos) << error;
    EXPECT_EQ(files::readWhole(folder_ / "absent.json"), std::nullopt);  // no error text asked for
}

// Only regular files are read: a pipe without a writer would block the reader for ever, a device such as
// /dev/zero would be read until memory runs out.
TEST_F(ReadWhole, APipeOrADeviceIsRefusedAtOnce) {
    const fs::path pipe = folder_ / "st_msk";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Reads on a second thread so that the wait can be limited. The future of std::async waits in
    // its destructor, so a blocked reader has to be released before the test can end.
    auto reading = std::async(std::launch::async, [&] {
        std::string error;
        std::optional<std::string> text = files::readWhole(pipe, &error);
        return std::make_pair(text, error);
    });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the blocked reader go (a writer that closes at once), so that the test ends as a failure.
        const int writer = ::open(pipe.c_str(), O_WRONLY);
        ::close(writer);
        // Does not return, unlike FAIL, so the result is still collected below.
        ADD_FAILURE() << "reading a pipe blocked";
    }
    const auto [text, error] = reading.get();
    EXPECT_EQ(text, std::nullopt);
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;

    std::string deviceError;
    // The limit of 1048576 bytes bounds the read should the type check ever be lost.
    EXPECT_EQ(files::readWhole("/dev/zero", &deviceError, std::size_t{1} << 20), std::nullopt);
    EXPECT_NE(deviceError.find("not a regular file"), std::string::npos) << deviceError;
}

TEST_F(ReadWhole, AFileLargerThanTheLimitIsRefusedWithoutBeingRead) {
    const fs::path file = folder_ / "ten";
    ASSERT_TRUE(files::writeAtomic(file, "0123456789", folder_ / "ten_tm"));
    // The limit is inclusive: ten bytes pass at 10 and are refused at 9. A null error pointer is
    // accepted.
    EXPECT_EQ(files::readWhole(file, nullptr, 10), std::optional<std::string>("0123456789"));
    std::string error;
    EXPECT_EQ(files::readWhole(file, &error, 9), std::nullopt);
    EXPECT_NE(error.find("larger than 9 bytes"), std::string::npos) << error;

    // A sparse 200 GB file: refused from its size, never read into memory.
    const fs::path huge = folder_ / "huge";
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // Extends the file without storing data. The off_t type is needed, because 200 << 30 does not
    // fit in a 32-bit int.
    ASSERT_EQ(::ftruncate(fd, off_t{200} << 30), 0);
    ::close(fd);
    EXPECT_EQ(files::readWhole(huge, &error, std::size_t{4} << 20), std::nullopt);
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

using MappedFileTest = FilesTest;

// A mapped file shows the file's bytes for as long as it lives, also after the file was replaced (as a
// package update replaces a font) or the mapping moved to another owner.
TEST_F(MappedFileTest, ShowsTheBytesItWasOpenedOnUntilItEnds) {
    const fs::path file = folder_ / "font.ttf";
    std::string bytes(70000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Repeats after 251 bytes, a prime, so the pattern does not line up with memory pages and
        // a shifted or repeated page would differ. Index 36 gives 252 % 251 = 1.
        bytes[i] = static_cast<char>(i * 7 % 251);
    }
    ASSERT_TRUE(files::writeAtomic(file, bytes, folder_ / "font.tmp"));
    std::optional<engine::MappedFile> mapped = engine::MappedFile::open(file);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->bytes(), bytes);
    // The path now names a new file while the mapping keeps the old one. Overwriting the file in
    // place would change the mapped bytes instead.
    ASSERT_TRUE(files::writeAtomic(file, "replaced", folder_ / "font.tmp"));
    engine::MappedFile moved = std::move(*mapped);
    // The moved-from object must let go of the mapping, or two owners would release it.
    EXPECT_EQ(mapped->size(), 0u);
    EXPECT_EQ(moved.bytes(), bytes);
    // Assigns over a live mapping. The temporary ends with this statement, so the bytes checked
    // next prove that ownership passed to the new holder.
    moved = *engine::MappedFile::open(file);
    EXPECT_EQ(moved.bytes(), "replaced");
}

// What cannot be mapped gives nothing and says why, at once: a pipe without a writer is not waited on.
TEST_F(MappedFileTest, AMissingEmptyOrIrregularFileIsRefusedWithTheReason) {
    const fs::path empty = folder_ / "empty";
    ASSERT_TRUE(files::writeAtomic(empty, "", folder_ / "empty.tmp"));
    const fs::path pipe = folder_ / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        fs::path path;
        const char* reason;
    } cases[] = {{folder_ / "absent.ttf", "No such file"},
                 {folder_, "not a regular file"},
                 {empty, "empty"},
                 {pipe, "not a regular file"},
                 {"/dev/zero", "not a regular file"}};
    for (const auto& c : cases) {
        // Declared inside the loop, so the message of one case cannot satisfy the next.
        std::string error;
        EXPECT_FALSE(engine::MappedFile::open(c.path, &error)) << c.path;
        // The message names the file, for example "zero" for /dev/zero.
        EXPECT_NE(error.find(c.path.filename().string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// One environment and the folder it must lead to. Null and "" are different cases: a variable that
// is unset and one that is set to nothing.
struct FolderCase {
    const char* name;
    const char* own;       // QUORVEL_DATA_DIR below the test folder ("" = set but empty, null = unset)
    const char* xdg;       // XDG_DATA_HOME: "abs:<sub>" = absolute below the test folder, else as given
    const char* expected;  // below the test folder
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class DataFolder : public FilesTest, public testing::WithParamInterface<FolderCase> {};

TEST_P(DataFolder, FollowsTheEnvironmentAndIsCreated) {
    const FolderCase& c = GetParam();
    // Null and "" both end up as "" here; the difference comes back below, where null is passed on
    // to unset the variable.
    const std::string own = c.own != nullptr && *c.own != '\0' ? (folder_ / c.own).string() : "";
    std::string xdg = c.xdg != nullptr ? c.xdg : "";
    if (xdg.starts_with("abs:")) {
        // "abs:xdg" becomes the folder xdg below the test folder, while "relative/xdg" stays as it
        // is.
        xdg = (folder_ / xdg.substr(4)).string();
    }
    ScopedEnv ownEnv("QUORVEL_DATA_DIR", c.own == nullptr ? nullptr : own.c_str());
    ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdg == nullptr ? nullptr : xdg.c_str());
    // Points into the test folder, so the cases that fall back to HOME stay away from the user's
    // own data.
    ScopedEnv homeEnv("HOME", (folder_ / "home").c_str());

    const fs::path found = files::dataFolder();
    EXPECT_EQ(found, folder_ / c.expected);
    // Nothing has made this folder beforehand, so dataFolder must create it with its parents, down
    // to home/.local/share/quorvel.
    EXPECT_TRUE(fs::is_directory(found));
}

// The order is QUORVEL_DATA_DIR, then an absolute XDG_DATA_HOME, then HOME. The first is used as
// it stands; the other two get a folder named quorvel below them.
INSTANTIATE_TEST_SUITE_P(
    Precedence, DataFolder,
    testing::Values(FolderCase{"OwnVariableFirst", "own", "abs:xdg", "own"},
                    FolderCase{"EmptyOwnVariableIsIgnored", "", "abs:xdg", "xdg/quorvel"},
                    FolderCase{"XdgWhenOwnIsUnset", nullptr, "abs:xdg", "xdg/quorvel"},
                    FolderCase{"RelativeXdgIsIgnored", nullptr, "relative/xdg", "home/.local/share/quorvel"},
                    FolderCase{"HomeLast", nullptr, nullptr, "home/.local/share/quorvel"}),
    [](const testing::TestParamInfo<FolderCase>& param) { return param.param.name; });

TEST_F(FilesTest, SetDataFolderOverridesTheEnvironmentUntilCleared) {
    const fs::path before = files::dataFolder();
    files::setDataFolder(folder_ / "picked");
    const fs::path picked = files::dataFolder();
    // An empty path ends the override. This comes before the checks, because the setting outlives
    // the call and would reach later tests.
    files::setDataFolder({});
    EXPECT_EQ(picked, folder_ / "picked");
    EXPECT_TRUE(fs::is_directory(picked));
    EXPECT_EQ(files::dataFolder(), before);
}

}  // namespace
