/*
 * Runs tasks on background threads and checks how they fail, at what priority they run, when they
 * count as finished and how their threads are used again. Tasks write to locals of the test
 * captured by reference, so a test that starts any calls waitIdle before it returns. That call is
 * also the point after which the results are read without a lock. Where tasks must overlap, a
 * condition variable holds them in place, so the outcome does not hang on timing.
 */
#include "engine/Workers.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using engine::LogLevel;
using testing_support::LogCapture;
namespace workers = engine::workers;

namespace {

struct FailureCase {
    const char* name;
    std::function<void()> task;
    const char* expected;  // the text onFailure gets
};

// gtest finds this through argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class WorkerFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(WorkerFailure, IsLoggedOnceAndPassedToTheHandlerOnTheWorker) {
    LogCapture log;
    std::mutex mutex;
    std::vector<std::string> failures;
    std::optional<std::thread::id> handlerThread;
    workers::start(GetParam().task, [&](const std::string& text) {
        std::lock_guard lock(mutex);
        failures.push_back(text);
        handlerThread = std::this_thread::get_id();
    });
    workers::waitIdle();

    // Comparing the whole vector also catches a handler that was called twice.
    EXPECT_EQ(failures, std::vector<std::string>{GetParam().expected});
    ASSERT_TRUE(handlerThread.has_value());
    EXPECT_NE(*handlerThread, std::this_thread::get_id());
    EXPECT_EQ(log.count(LogLevel::Error, GetParam().expected), 1) << testing::PrintToString(log.lines());
    EXPECT_EQ(workers::running(), 0);
}

// A thrown int is no std::exception and carries no text, so the second case expects a fixed
// message.
INSTANTIATE_TEST_SUITE_P(Throwers, WorkerFailure,
                         testing::Values(FailureCase{"StdException",
                                                     [] { throw std::runtime_error("disk went away"); },
                                                     "disk went away"},
                                         FailureCase{"OtherType", [] { throw 42; }, "unknown exception"}),
                         [](const testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

TEST(Workers, AFailureWithoutHandlerOrWithAThrowingHandlerLeavesTheProcessRunning) {
    LogCapture log;
    workers::start([] { throw std::runtime_error("first"); });
    // The handler's own exception has to be caught as well: one that escaped its thread would end
    // the process through std::terminate.
    workers::start([] { throw std::runtime_error("second"); },
                   [](const std::string&) { throw std::logic_error("handler broke"); });
    workers::waitIdle();
    EXPECT_EQ(log.count(LogLevel::Error, "first"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "second"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "handler broke"), 1);
    // Still here, and workers still work.
    bool ran = false;
    workers::start([&] { ran = true; });
    workers::waitIdle();
    EXPECT_TRUE(ran);
}

TEST(Workers, RunBelowTheMainThreadsPriorityAndDoNotSinkWhenNested) {
    // -1 is a valid niceness as well as getpriority's error value, so only errno, cleared
    // beforehand, tells the two apart.
    errno = 0;
    const int mainNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    ASSERT_EQ(errno, 0);
    // Linux stops at niceness 19, so a process at 15 with an increment above 4 still gives 19.
    const int expected = std::min(19, mainNice + workers::kNiceIncrement);
    if (mainNice >= 19) {
        GTEST_SKIP() << "the process already runs at the lowest priority";
    }

    std::mutex mutex;
    std::vector<int> seen;
    auto record = [&] {
        // On Linux niceness belongs to the single thread, and gettid picks the one running this
        // task.
        const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        std::lock_guard lock(mutex);
        seen.push_back(nice);
    };
    workers::start([&] {
        record();
        // Started from a worker on purpose. A new thread inherits its creator's niceness, so
        // adding the increment again would lower this one twice; both readings must be equal.
        workers::start(record);
    });
    workers::waitIdle();

    EXPECT_EQ(seen, (std::vector<int>{expected, expected}));
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), mainNice) << "the caller was lowered";
}

TEST(Workers, WaitIdleWaitsForEveryTaskAndReleasesWhatTheyCaptured) {
    constexpr int kTasks = 6;
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    int started = 0;
    int finished = 0;
    // Each task's closure holds a copy of this pointer. A use count of 1 at the end shows that
    // waitIdle returned only after the closures were destroyed.
    auto captured = std::make_shared<int>(7);

    for (int i = 0; i < kTasks; ++i) {
        workers::start([&, captured] {
            std::unique_lock lock(mutex);
            ++started;
            changed.notify_all();
            // Waiting gives up the mutex, so the other tasks can get in and count themselves. All
            // six end up held here together, which takes a thread for each.
            changed.wait(lock, [&] { return release; });
            ++finished;
        });
    }
    {
        std::unique_lock lock(mutex);
        // Once all six have started and none can finish, running has one exact value to compare
        // with.
        changed.wait(lock, [&] { return started == kTasks; });
    }
    EXPECT_EQ(workers::running(), kTasks);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    workers::waitIdle();

    EXPECT_EQ(finished, kTasks);
    EXPECT_EQ(workers::running(), 0);
    EXPECT_EQ(captured.use_count(), 1);
}

}  // namespace

namespace {

// A finished worker's thread takes the next task; a task that waits for a later one still gets it run,
// because a start with no thread waiting makes a new one.
TEST(Workers, AFinishedThreadTakesTheNextTaskAndAWaitingTaskNeverStarvesAnother) {
    // /proc/self/task holds one entry for each thread of the process, and a default-made
    // directory_iterator marks the end.
    const auto threads = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                             std::filesystem::directory_iterator());
    };
    engine::workers::start([] {});
    engine::workers::waitIdle();
    // waitIdle waits for tasks, not for their threads to park. Without the pause the next start
    // might find no waiting thread, make a new one and change the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // its thread parks for work again
    const auto before = threads();
    for (int i = 0; i < 5; ++i) {
        engine::workers::start([] {});
        engine::workers::waitIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(threads(), before);  // each task went to a waiting thread

    std::mutex mutex;
    std::condition_variable signal;
    bool released = false;
    engine::workers::start([&] {
        std::unique_lock lock(mutex);
        // Should the second task get the mutex first, released is already true and this wait ends
        // at once, so either order works.
        signal.wait(lock, [&] { return released; });  // held until the task below has run
    });
    engine::workers::start([&] {
        std::lock_guard lock(mutex);
        released = true;
        signal.notify_all();
    });
    engine::workers::waitIdle();  // would hang if the second task waited for the first's thread
    EXPECT_TRUE(released);
}

}  // namespace
