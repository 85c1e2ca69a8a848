#include "engine/Workers.h"

#include "engine/Log.h"

#include <cxxabi.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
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
    bool idle = false;
    {
        std::lock_guard lock(t.mutex);
        idle = --t.running == 0;
    }
    // Woken after the unlock, a waiter does not block at once on the lock still held (the tracker is
    // never destroyed, so it outlives the notification).
    if (idle) {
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

// Threads are kept a while after their task for the next one: a start often comes in a burst of small
// tasks (a scene's templates), and a new thread costs more than most of them. A start with no thread
// waiting makes a new one, so a task that waits for another never waits for a free thread.
struct Pool {
    std::mutex mutex;
    std::condition_variable work;
    std::deque<std::shared_ptr<Job>> queue;
    int waiting = 0;  // threads parked for work
};

constexpr auto kIdleKeep = std::chrono::seconds(10);

// Never destroyed, as the tracker.
Pool& pool() {
    static Pool* const instance = new Pool();
    return *instance;
}

void worker() {
    lowerPriority();
    Pool& p = pool();
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(p.mutex);
            ++p.waiting;
            const bool got = p.work.wait_for(lock, kIdleKeep, [&] { return !p.queue.empty(); });
            --p.waiting;
            if (!got) {
                return;  // idle too long: the thread ends
            }
            job = std::move(p.queue.front());
            p.queue.pop_front();
        }
        body(std::move(job));
    }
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
        Pool& p = pool();
        std::unique_lock lock(p.mutex);
        // A parked thread not yet claimed by a waiting task takes it; otherwise a new thread does.
        const bool parked = p.waiting > static_cast<int>(p.queue.size());
        p.queue.push_back(job);
        if (parked) {
            // Notified after the unlock, so that the thread woken does not wait for it first.
            lock.unlock();
            p.work.notify_one();
        } else {
            try {
                std::thread(worker).detach();
            } catch (...) {
                p.queue.pop_back();
                throw;
            }
        }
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
