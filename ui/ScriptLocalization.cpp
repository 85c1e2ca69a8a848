/*
 * Looks its term up in the global table on every call and keeps nothing, so a caller that stores
 * the string must ask again after a language change.
 */
#include "ui/ScriptLocalization.h"

#include "engine/Terms.h"

namespace game {

// The key must match the table's spelling: a mistyped one still compiles and shows up as the raw
// key.
std::string ScriptLocalization::arcade_best_score() {
    return engine::Terms::global().get("arcade_best_score");
}
std::string ScriptLocalization::unlock_at() {
    return engine::Terms::global().get("unlock_at");
}
std::string ScriptLocalization::goal_arcade_mode_at() {
    return engine::Terms::global().get("goal_arcade_mode_at");
}
std::string ScriptLocalization::challenge_completed_title() {
    return engine::Terms::global().get("challenge_completed_title");
}
std::string ScriptLocalization::lives_refilled_toast() {
    return engine::Terms::global().get("lives_refilled_toast");
}
std::string ScriptLocalization::unlocked() {
    return engine::Terms::global().get("unlocked");
}
std::string ScriptLocalization::lives_refilled_notification() {
    return engine::Terms::global().get("lives_refilled_notification");
}

}  // namespace game
