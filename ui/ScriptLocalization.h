#pragma once
// ScriptLocalization: the terms the code reads by name, each the translation of its key in the current
// language (the key itself when no table has it). Callers pass them through StringUtils::Localize.
#include <string>

namespace game {

struct ScriptLocalization {
    ScriptLocalization() = delete;

    static std::string arcade_best_score();
    static std::string unlock_at();
    static std::string goal_arcade_mode_at();
    static std::string challenge_completed_title();
    static std::string lives_refilled_toast();
    static std::string unlocked();
    static std::string lives_refilled_notification();
};

}  // namespace game
