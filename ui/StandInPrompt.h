#pragma once
// What the stand-in screens (landing, game over) share until the real screens come: a prompt that pulses
// while it waits, and the press that answers it (a tap, a click, "Jump" or "UISubmit").

#include <string>

namespace engine {
class Input;
class Label;
}  // namespace engine

namespace game {

// Sets the term's text in the player's language; a term without a text keeps the scene's own.
void localizePrompt(engine::Label* prompt, const std::string& term);
void pulsePrompt(engine::Label* prompt);
[[nodiscard]] bool promptAnswered(const engine::Input& input);

}  // namespace game
