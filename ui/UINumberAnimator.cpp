/*
 * Shows an integer in a label and counts it to a new value, scaling the label along a curve
 * meanwhile. currentAmount_ is the number on display and amountToAdd_ what is still to come, so
 * their sum is the value being headed for. Init jumps, while SetAmount and AddAmount count when
 * the object is active and jump when it is not.
 */
#include "ui/UINumberAnimator.h"

#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "run/InterpolationCurve.h"
#include "ui/UIScreenManager.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// To the nearest integer, halves to the even neighbour.
int roundEven(double value) {
    // 2.5 gives 2 and 3.5 gives 4 under the default rounding mode, which nearbyint follows.
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace

void UINumberAnimator::awake() {
    // Zero is taken as not yet set, so a non-zero amount given before awake is kept.
    if (currentAmount_ == 0) {
        currentAmount_ = defaultAmount;
    }
    writeText();
}

void UINumberAnimator::writeText() {
    engine::Label* label = text.get();
    written_ = UIScreenManager::NUMBER_FORMAT_INFO.format(textFormat, {std::int64_t{currentAmount_}});
    if (label != nullptr) {
        label->setText(written_);
    }
}

void UINumberAnimator::setScale(float scale) {
    if (engine::Label* label = text.get()) {
        label->transform().setLocalScale(glm::vec3(scale));
    }
}

void UINumberAnimator::Init(int initialAmount) {
    if (counting_) {
        stopRoutine(animationRoutine_);
        // endCount moves the amount to the old target, so it has to run before the new amount is
        // stored.
        endCount();
    }
    currentAmount_ = initialAmount;
    amountToAdd_ = 0;
    writeText();
}

void UINumberAnimator::SetAmount(int amount) {
    if (gameObject().activeInHierarchy()) {
        // What is still to come is subtracted as well: at 10 with 5 to add, SetAmount(20) adds 5,
        // which makes 10 to add and a target of 20.
        AddAmount(amount - currentAmount_ - amountToAdd_);
        return;
    }
    if (counting_) {
        stopRoutine(animationRoutine_);
        endCount();
    }
    currentAmount_ = amount;
    amountToAdd_ = 0;
    writeText();
}

void UINumberAnimator::AddAmount(int amount) {
    amountToAdd_ += amount;
    // This must be set before the routine starts, which divides by it.
    durationLeft_ = ANIMATION_DURATION;
    if (counting_) {
        // The old count is stopped without endCount, so the new one goes on from the number on
        // display. previousNormDistance_ is kept too: after a stop at 0.4, the label's scale holds
        // until the new progress passes 0.4.
        stopRoutine(animationRoutine_);
        counting_ = false;
    }
    if (!gameObject().activeInHierarchy()) {
        currentAmount_ += amountToAdd_;
        amountToAdd_ = 0;
        durationLeft_ = 0.0f;
        writeText();
        return;
    }
    counting_ = true;
    animationRoutine_ = startRoutine(countRoutine());
}

int UINumberAnimator::GetAmount() const {
    // During a count this is the final value, not the one on display.
    return counting_ ? target_ : currentAmount_ + amountToAdd_;
}

engine::Routine UINumberAnimator::countRoutine() {
    target_ = currentAmount_ + amountToAdd_;
    const float speed = 1.0f / durationLeft_;
    float progress = 0.0f;
    while (true) {
        const float dt = engine::Time::deltaTime();
        progress += dt * speed;
        durationLeft_ -= dt;
        const double t = std::clamp(static_cast<double>(progress), 0.0, 1.0);
        // Each step starts from the number already reached, so the count runs ahead of a straight
        // line: from 0 to 100, progress of 0.1, 0.2 and 0.3 gives 10, 28 and 50. At 1 it lands on
        // the target exactly.
        currentAmount_ = roundEven(currentAmount_ + (target_ - currentAmount_) * t);
        amountToAdd_ = target_ - currentAmount_;
        writeText();
        if (progress > previousNormDistance_) {
            const float scale =
                simpleAnimationCurve ? simpleAnimationCurve->AnimationCurve().evaluate(progress) : 1.0f;
            setScale(scale);
            previousNormDistance_ = progress;
        }
        co_await engine::WaitFrame{};
        // The test follows the wait so that the last number and scale stay up for a frame before
        // endCount restores the scale.
        if (progress >= 1.0f) {
            break;
        }
    }
    endCount();
    writeText();
}

void UINumberAnimator::endCount() {
    currentAmount_ = target_;
    amountToAdd_ = 0;
    durationLeft_ = 0.0f;
    previousNormDistance_ = 0.0f;
    counting_ = false;
    setScale(1.0f);
}

void UINumberAnimator::onDisable() {
    // An interrupted count jumps to its target, so the pending amount is not lost when the object
    // is switched off.
    if (counting_) {
        stopRoutine(animationRoutine_);
        endCount();
    }
}

void UINumberAnimator::registerType(engine::TypeRegistry& types) {
    types.component<UINumberAnimator>("UINumberAnimator")
        .field("defaultAmount", &UINumberAnimator::defaultAmount)
        .field("simpleAnimationCurve", &UINumberAnimator::simpleAnimationCurve)
        .field("text", &UINumberAnimator::text)
        .field("textFormat", &UINumberAnimator::textFormat);
}

}  // namespace game
