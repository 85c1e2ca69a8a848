#pragma once
// The engine log: one line per event, with a level. Tests can capture the lines to check that a fault was
// reported exactly once.

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    template <typename... Args>
    static void debug(fmt::format_string<Args...> format, Args&&... args) {
        write(LogLevel::Debug, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void info(fmt::format_string<Args...> format, Args&&... args) {
        write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void warning(fmt::format_string<Args...> format, Args&&... args) {
        write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void error(fmt::format_string<Args...> format, Args&&... args) {
        write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
    }

    // Thread-safe. Lines go to the sink when one is set, otherwise to standard error.
    static void write(LogLevel level, std::string_view line);

    // Replaces the sink (an empty function restores standard error); returns the previous one.
    static Sink setSink(Sink sink);
};

}  // namespace engine
