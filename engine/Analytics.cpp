/*
 * Appends each analytics event as one JSON line to a local file. The enum form of send only looks
 * up the name and passes on to the text form, which stamps the time, builds the line, logs it and
 * writes it. The target path is shared by the whole process and looked up at each send, so a new
 * path takes effect with the next event.
 */
#include "engine/Analytics.h"

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/WallClock.h"

#include <fmt/chrono.h>

#include <fstream>

namespace engine {

namespace {
// A local static is built on first use, so it is ready even for a call made during static
// initialisation.
std::filesystem::path& chosenFile() {
    static std::filesystem::path file;
    return file;
}
}  // namespace

const char* Analytics::eventName(AnalyticsEvent event) {
    switch (event) {
        case AnalyticsEvent::GameStart:
            return "game_start";
        case AnalyticsEvent::GameOver:
            return "game_over";
        case AnalyticsEvent::LevelComplete:
            return "level_complete";
        case AnalyticsEvent::AchievementUnlocked:
            return "achievement_unlocked";
        case AnalyticsEvent::Share:
            return "share";
        case AnalyticsEvent::ShareAccepted:
            return "share_accepted";
        case AnalyticsEvent::TutorialStart:
            return "tutorial_start";
        case AnalyticsEvent::TutorialComplete:
            return "tutorial_complete";
        case AnalyticsEvent::AdStart:
            return "ad_start";
        case AnalyticsEvent::AdComplete:
            return "ad_complete";
        case AnalyticsEvent::AdSkip:
            return "ad_skip";
        case AnalyticsEvent::AdOffer:
            return "ad_offer";
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when a new event has no name.
    return "unknown";
}

void Analytics::setFile(std::filesystem::path file) {
    chosenFile() = std::move(file);
}

std::filesystem::path Analytics::file() {
    return chosenFile().empty() ? files::dataFolder() / "analytics.jsonl" : chosenFile();
}

void Analytics::send(AnalyticsEvent event, const Map& parameters) {
    send(eventName(event), parameters);
}

void Analytics::send(std::string_view event, const Map& parameters) {
    // Cut to whole seconds, because fmt would otherwise print a fraction after %S.
    const auto now = std::chrono::time_point_cast<std::chrono::seconds>(WallClock::now());
    std::string line;
    try {
        line = json::write(Value(Map{{"time", fmt::format("{:%Y-%m-%dT%H:%M:%S}Z", now)},
                                     {"event", event},
                                     {"parameters", parameters}}));
    } catch (const JsonError& e) {
        Log::error("Analytics event '{}' not written: {}", event, e.what());
        return;
    }
    Log::debug("Analytics: {}", line);
    const std::filesystem::path path = file();
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    // Append mode keeps earlier events, and binary mode keeps the line end a single '\n' on
    // Windows too.
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << line << '\n';
    // Flushed before the check, so that a write failing only when the buffer empties is noticed. A
    // folder that could not be created shows up here as well, as a stream that did not open.
    out.flush();
    if (!out) {
        Log::warning("Analytics event '{}' not written to {}", event, path.string());
    }
}

}  // namespace engine
