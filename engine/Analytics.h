#pragma once
// Analytics: named events with a map of parameters, kept on this device only. Each event is one line of
// JSON ({"time": "<UTC ISO-8601>", "event": name, "parameters": {...}}) appended to analytics.jsonl in
// the data folder, and a debug line in the log. Nothing is sent over the network. Main thread only.

#include "engine/Value.h"

#include <filesystem>
#include <string_view>

namespace engine {

// The standard events, with the names they are written under.
enum class AnalyticsEvent {
    GameStart,            // "game_start"
    GameOver,             // "game_over", with "level"
    LevelComplete,        // "level_complete", with "level"
    AchievementUnlocked,  // "achievement_unlocked", with "achievement"
    Share,                // "share", with "channel"
    ShareAccepted,        // "share_accepted", with "channel"
    TutorialStart,        // "tutorial_start"
    TutorialComplete,     // "tutorial_complete"
    AdStart,              // "ad_start", with "placement"
    AdComplete,           // "ad_complete", with "placement"
    AdSkip,               // "ad_skip", with "placement"
    AdOffer,              // "ad_offer", with "placement"
};

class Analytics {
public:
    [[nodiscard]] static const char* eventName(AnalyticsEvent event);

    // dataFolder()/"analytics.jsonl" unless set (tests); an empty path goes back to that.
    static void setFile(std::filesystem::path file);
    [[nodiscard]] static std::filesystem::path file();

    // A failed write is logged; the game goes on.
    static void send(std::string_view event, const Map& parameters = {});
    static void send(AnalyticsEvent event, const Map& parameters = {});

    static void gameStart() { send(AnalyticsEvent::GameStart); }
    static void gameOver(int level) { send(AnalyticsEvent::GameOver, {{"level", level}}); }
    static void levelComplete(int level) { send(AnalyticsEvent::LevelComplete, {{"level", level}}); }
    static void achievementUnlocked(std::string_view id) {
        send(AnalyticsEvent::AchievementUnlocked, {{"achievement", id}});
    }
    static void share(std::string_view channel) { send(AnalyticsEvent::Share, {{"channel", channel}}); }
    static void shareAccepted(std::string_view channel) {
        send(AnalyticsEvent::ShareAccepted, {{"channel", channel}});
    }
    static void tutorialStart() { send(AnalyticsEvent::TutorialStart); }
    static void tutorialComplete() { send(AnalyticsEvent::TutorialComplete); }
    static void ad(AnalyticsEvent event, std::string_view placement) {
        send(event, {{"placement", placement}});
    }
};

}  // namespace engine
