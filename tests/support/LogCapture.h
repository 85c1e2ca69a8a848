#pragma once
// Captures the engine log for the life of the object, from any thread, and restores the previous sink.

#include "engine/Log.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

class LogCapture {
public:
    LogCapture() {
        previous_ = engine::Log::setSink([this](engine::LogLevel level, std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(level, std::string(line));
        });
    }
    ~LogCapture() { engine::Log::setSink(std::move(previous_)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines of the level that contain text.
    [[nodiscard]] int count(engine::LogLevel level, std::string_view text) const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const auto& entry) {
            return entry.first == level && entry.second.find(text) != std::string::npos;
        }));
    }

    // Whether any line, of any level, contains text.
    [[nodiscard]] bool mentions(std::string_view text) const {
        std::lock_guard lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const auto& entry) { return entry.second.find(text) != std::string::npos; });
    }

    [[nodiscard]] std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> texts;
        for (const auto& entry : lines_) {
            texts.push_back(entry.second);
        }
        return texts;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<engine::LogLevel, std::string>> lines_;
    engine::Log::Sink previous_;
};

}  // namespace testing_support
