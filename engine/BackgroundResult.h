#pragma once
// BackgroundResult: one piece of work run on a worker thread whose result the main thread polls.

#include "engine/Workers.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace engine {

template <typename T>
class BackgroundResult {
public:
    // The work returns its value, or nullopt with the reason in error.
    using Work = std::function<std::optional<T>(std::string& error)>;

    static std::shared_ptr<BackgroundResult> start(Work work) {
        auto result = std::shared_ptr<BackgroundResult>(new BackgroundResult());
        workers::start(
            [result, work = std::move(work)] {
                std::string error;
                std::optional<T> value = work(error);
                result->finish(std::move(value), std::move(error));
            },
            [result](const std::string& failure) { result->finish(std::nullopt, failure); });
        return result;
    }

    // A result known at once.
    static std::shared_ptr<BackgroundResult> ready(std::optional<T> value, std::string error = {}) {
        auto result = std::shared_ptr<BackgroundResult>(new BackgroundResult());
        result->finish(std::move(value), std::move(error));
        return result;
    }

    // Thread-safe.
    [[nodiscard]] bool isDone() const { return done_.load(std::memory_order_acquire); }
    // Valid once isDone().
    [[nodiscard]] const std::optional<T>& value() const { return value_; }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    BackgroundResult() = default;

    void finish(std::optional<T> value, std::string error) {
        std::lock_guard lock(mutex_);
        if (done_.load(std::memory_order_relaxed)) {
            return;
        }
        value_ = std::move(value);
        error_ = std::move(error);
        done_.store(true, std::memory_order_release);
    }

    std::mutex mutex_;
    std::optional<T> value_;
    std::string error_;
    std::atomic<bool> done_{false};
};

}  // namespace engine
