/*
 * Control reaches the factors in three ways: pause events subscribed between enable and disable, a
 * tween callback that writes the difficulty factor, and direct writes from other code. None of
 * them touches the engine, since update reads the product and passes it on. The ramp pointer
 * doubles as the running flag, so it is cleared on completion, stop and destruction.
 */
#include "run/TimeScaleController.h"

#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "level/Difficulty.h"
#include "run/EventsController.h"

namespace game {

void TimeScaleController::awake() {
    instance_ = this;
}

void TimeScaleController::onDestroy() {
    if (ramp_) {
        ramp_->kill(false);
        ramp_.reset();
    }
    // Another controller may have taken over instance_ in its own awake, and clearing it then
    // would hide a live object.
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

void TimeScaleController::onEnable() {
    EventsController::OnPauseStateChanged.add(this, &TimeScaleController::onPauseStateChanged);
}

void TimeScaleController::onDisable() {
    EventsController::OnPauseStateChanged.remove(this, &TimeScaleController::onPauseStateChanged);
}

void TimeScaleController::update() {
    const float scale = TimeScale();
    if (scale != engine::Time::timeScale()) {
        engine::Time::setTimeScale(scale);
    }
}

void TimeScaleController::onPauseStateChanged(bool isGamePaused) {
    PauseTimeScale = isGamePaused ? 0.0f : 1.0f;
    if (ramp_) {
        if (isGamePaused) {
            // The tween ignores the engine's scale, so a product of zero would not hold it; it has
            // to be paused and resumed by hand.
            ramp_->pause();
        } else {
            ramp_->play();
        }
    }
}

void TimeScaleController::StartDifficultyTimeScaleIncreaseCampaign(const Difficulty& difficulty) {
    if (difficulty.HasTimeScaleIncrease) {
        startRamp(difficulty.TimeScaleIncreaseDelay, difficulty.TimeScaleIncreaseDuration,
                  difficulty.TimeScaleIncreaseToValue);
    }
}

void TimeScaleController::StartDifficultyTimeScaleIncreaseArcade(const ArcadeZone& arcadeZone) {
    startRamp(arcadeZone.TimeScaleIncreaseDelay, arcadeZone.TimeScaleIncreaseDuration,
              arcadeZone.TimeScaleIncreaseToValue);
}

void TimeScaleController::startRamp(float delay, float duration, float to) {
    if (ramp_) {
        ramp_->kill(false);  // one ramp at a time: a new run's ramp replaces a forgotten one
    }
    engine::Tween* made = nullptr;
    ramp_ = engine::tween::value(1.0f, to, duration, [this](float v) { DifficultyTimeScale = v; });
    made = ramp_.get();
    ramp_->setEase(engine::Ease::Linear)
        .setDelay(delay)
        .setUnscaled()
        .setTarget(gameObject())
        .onComplete([this, made] {
            // The handler compares pointers so that the completion of a replaced ramp cannot clear
            // its successor.
            if (ramp_.get() == made) {
                ramp_.reset();
            }
        });
}

void TimeScaleController::StopDifficultyTimeScaleIncrease() {
    if (ramp_) {
        ramp_->kill(false);
        ramp_.reset();
    }
    // Killing leaves the factor where the ramp stood, for example at 1.3 half-way from 1 to 1.6,
    // so it is put back here.
    DifficultyTimeScale = 1.0f;
}

void TimeScaleController::registerType(engine::TypeRegistry& types) {
    types.component<TimeScaleController>("TimeScaleController")
        .field("devTimeScale", &TimeScaleController::DevTimeScale)
        .field("uiMessageTimeScale", &TimeScaleController::UIMessageTimeScale);
}

}  // namespace game
