#include "engine/Workers.h"

#include "engine/Log.h"

#include <cxxabi.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace engine::workers {
namespace {

struct Tracker {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
};

// Never destroyed: detached workers may still be finishing while static objects are torn down at exit.
Tracker& tracker() {
    static Tracker* const instance = new Tracker();
    return *instance;
}

void finished() {
    Tracker& t = tracker();
    std::lock_guard lock(t.mutex);
    if (--t.running == 0) {
        t.idle.notify_all();
    }
}

struct Job {
    std::function<void()> task;
    std::function<void(const std::string&)> onFailure;
};

// On Linux each thread has its own nice value, set through its thread id. Workers go kNiceIncrement
// steps below the process's main thread; a worker started from a worker does not sink further.
void lowerPriority() {
    errno = 0;
    const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    if (errno != 0) {
        return;
    }
    const int target = std::min(19, base + kNiceIncrement);
    const auto self = static_cast<id_t>(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, self);
    if (errno == 0 && current >= target) {
        return;
    }
    if (setpriority(PRIO_PROCESS, self, target) != 0) {
        static std::atomic<bool> reported{false};
        if (!reported.exchange(true)) {
            Log::warning("Worker threads run at normal priority: {}", std::generic_category().message(errno));
        }
    }
}

void report(const Job& job, const std::string& failure) {
    try {
        Log::error("Worker task failed: {}", failure);
        if (job.onFailure) {
            job.onFailure(failure);
        }
    } catch (const abi::__forced_unwind&) {
        throw;
    } catch (const std::exception& error) {
        Log::error("Worker failure handler failed: {}", error.what());
    } catch (...) {
        Log::error("Worker failure handler failed: unknown exception");
    }
}

void body(std::shared_ptr<Job> job) {
    lowerPriority();
    try {
        job->task();
    } catch (const abi::__forced_unwind&) {
        throw;
    } catch (const std::exception& error) {
        report(*job, error.what());
    } catch (...) {
        report(*job, "unknown exception");
    }
    // Release what the task captured before anyone waiting for idle workers wakes up.
    job.reset();
    finished();
}

}  // namespace

std::atomic<int>& startsToFail() {
    static std::atomic<int> count{0};
    return count;
}

void failNextStartsForTesting(int n) {
    startsToFail().store(n);
}

void start(std::function<void()> task, std::function<void(const std::string&)> onFailure) {
    auto job = std::make_shared<Job>(Job{std::move(task), std::move(onFailure)});
    {
        Tracker& t = tracker();
        std::lock_guard lock(t.mutex);
        ++t.running;
    }
    try {
        if (startsToFail().load() > 0 && startsToFail().fetch_sub(1) > 0) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        std::thread(body, job).detach();
    } catch (const std::exception& error) {
        finished();
        report(*job, fmt::format("cannot start a worker thread: {}", error.what()));
    }
}

void waitIdle() {
    Tracker& t = tracker();
    std::unique_lock lock(t.mutex);
    t.idle.wait(lock, [&] { return t.running == 0; });
}

int running() {
    Tracker& t = tracker();
    std::lock_guard lock(t.mutex);
    return t.running;
}

}  // namespace engine::workers
