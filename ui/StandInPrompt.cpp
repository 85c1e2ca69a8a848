/*
 * Stateless helpers that a screen calls with its own label and input; pulsePrompt must run every
 * frame for the prompt to pulse.
 */
#include "ui/StandInPrompt.h"

#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/Time.h"
#include "run/StringUtils.h"

#include <cmath>
#include <utility>

namespace game {

void localizePrompt(engine::Label* prompt, const std::string& term) {
    if (prompt == nullptr || term.empty()) {
        return;
    }
    std::string text = StringUtils::Localize(term);
    // Getting the term back unchanged counts as having no text for it.
    if (text != term) {
        prompt->setText(std::move(text));
    }
}

void pulsePrompt(engine::Label* prompt) {
    if (prompt == nullptr) {
        return;
    }
    engine::Colour colour = prompt->color();
    const auto t = static_cast<float>(engine::Time::unscaledTime());
    // The alpha swings between 0.10 and 1.00, once in about 2.1 seconds (2 pi / 3).
    colour.a = 0.55f + 0.45f * std::cos(t * 3.0f);
    prompt->setColor(colour);
}

bool promptAnswered(const engine::Input& input) {
    bool pressed = input.pressed("Jump") || input.pressed("UISubmit") || input.anyMouseButtonPressed();
    for (const engine::Touch& touch : input.touches()) {
        // A finger already held down does not answer.
        pressed = pressed || touch.phase == engine::Touch::Phase::Began;
    }
    return pressed;
}

}  // namespace game
