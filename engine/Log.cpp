#include "engine/Log.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <mutex>
#include <string_view>
#include <utility>

namespace engine {
namespace {

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

Log::Sink& currentSink() {
    static Log::Sink sink;
    return sink;
}

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "error";
}

// The terminal colour of a level's name (the usual console palette: the graver, the more it shows).
const char* levelColour(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "\033[36m";
        case LogLevel::Info:
            return "\033[32m";
        case LogLevel::Warning:
            return "\033[33m\033[1m";
        case LogLevel::Error:
            return "\033[31m\033[1m";
    }
    return "";
}

// Level names are coloured when standard error is a terminal that shows colours.
bool colouredStandardError() {
    static const bool coloured = [] {
        if (::isatty(STDERR_FILENO) == 0) {
            return false;
        }
        if (std::getenv("COLORTERM") != nullptr) {
            return true;
        }
        const char* term = std::getenv("TERM");
        if (term == nullptr) {
            return false;
        }
        const std::string_view name(term);
        for (const std::string_view family :
             {"ansi", "color", "console", "cygwin", "gnome", "konsole", "kterm", "linux", "msys", "putty",
              "rxvt", "screen", "vt100", "xterm", "alacritty", "vt102"}) {
            if (name.find(family) != std::string_view::npos) {
                return true;
            }
        }
        return false;
    }();
    return coloured;
}

// "12:04:31.207 warning <line>": local time of day to the millisecond, the level, the line; written at once,
// so that other writers to standard error (the libraries') do not land inside it.
void writeStandardError(LogLevel level, std::string_view line) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    const bool coloured = colouredStandardError();
    fmt::memory_buffer text;
    fmt::format_to(std::back_inserter(text), "{:02}:{:02}:{:02}.{:03} {}{}{} {}\n", local.tm_hour,
                   local.tm_min, local.tm_sec, millis, coloured ? levelColour(level) : "", levelName(level),
                   coloured ? "\033[m" : "", line);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

void Log::write(LogLevel level, std::string_view line) {
    std::lock_guard lock(sinkMutex());
    if (currentSink()) {
        currentSink()(level, line);
        return;
    }
    writeStandardError(level, line);
}

Log::Sink Log::setSink(Sink sink) {
    std::lock_guard lock(sinkMutex());
    return std::exchange(currentSink(), std::move(sink));
}

}  // namespace engine
