/*
 * Fades one text toast in, holds it and fades it out, with t carrying the elapsed time through
 * each step. ForceHideToast works with the running routine through two fields: currentToast_ tells
 * which toast is on screen, and currentToastDuration_ is the stay that the routine compares with
 * on every frame.
 */
#include "ui/UIToastGeneric.h"

#include "engine/CanvasGroup.h"
#include "engine/Label.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "run/InterpolationCurve.h"

#include <algorithm>
#include <string>

namespace game {

float UIToastGeneric::shape(float x) const {
    return interpolationCurve ? interpolationCurve->AnimationCurve().evaluate(x) : x;
}

void UIToastGeneric::setAlpha(float alpha) {
    if (engine::CanvasGroup* group = toastCanvasGroup.get()) {
        group->setAlpha(alpha);
    }
}

engine::Routine UIToastGeneric::ShowToastRoutine(ToastDataPtr data) {
    if (engine::Label* label = messageText.get()) {
        // Data that is not a std::string gives an empty text.
        const auto* message = std::any_cast<std::string>(&data->obj);
        label->setText(message != nullptr ? *message : std::string());
    }
    currentToast_ = data;
    currentToastDuration_ = data->duration;
    float t = 0.0f;
    while (true) {
        setAlpha(std::lerp(0.0f, 1.0f, shape(t / FADE_DURATION)));
        t += engine::Time::deltaTime();
        co_await engine::WaitFrame{};
        if (t >= FADE_DURATION) {
            break;
        }
    }
    setAlpha(1.0f);
    // A fade-in that ended at 0.52 s starts the stay at 0.02 s.
    t = std::max(0.0f, t - FADE_DURATION);
    while (t < currentToastDuration_) {
        co_await engine::WaitFrame{};
        t += engine::Time::deltaTime();
    }
    t = 0.0f;
    while (true) {
        setAlpha(std::lerp(1.0f, 0.0f, shape(t / FADE_DURATION)));
        t += engine::Time::deltaTime();
        co_await engine::WaitFrame{};
        if (t >= FADE_DURATION) {
            break;
        }
    }
    setAlpha(0.0f);
    currentToast_.reset();
}

void UIToastGeneric::ForceHideToast(const ToastDataPtr& data) {
    // A toast still in the queue does not match and keeps its full stay. During the fade-in the
    // zero duration skips the stay; during the fade-out it changes nothing.
    if (data != nullptr && data == currentToast_) {
        currentToastDuration_ = 0.0f;
    }
}

void UIToastGeneric::registerType(engine::TypeRegistry& types) {
    types.component<UIToastGeneric>("UIToastGeneric")
        .field("messageText", &UIToastGeneric::messageText)
        .field("toastCanvasGroup", &UIToastGeneric::toastCanvasGroup)
        .field("interpolationCurve", &UIToastGeneric::interpolationCurve);
}

}  // namespace game
