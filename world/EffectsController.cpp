/*
 * Drives the background gradient by blending its two material colours from the palette's rest
 * colours toward a flash pair. Dash flashes arrive as direct calls and are dropped while sprint
 * flashing is requested or a palette window is open; sprint flashing runs as a routine that writes
 * every frame. One flag holds the request to flash and another says the routine is alive, so a
 * stop only clears the request and the routine ends itself later. Dash and game state events clear
 * that request as well.
 */
#include "world/EffectsController.h"

#include "engine/Material.h"
#include "engine/ParticleSystem.h"
#include "engine/Routine.h"
#include "engine/SilentService.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "level/SegmentBase.h"
#include "run/AudioManager.h"
#include "run/DashPositionBase.h"
#include "run/EventsController.h"
#include "world/Background.h"
#include "world/SceneColorSetters.h"

#include <algorithm>
#include <cmath>

namespace game {

EffectsController& EffectsController::Get() {
    return engine::instanceOrSilent(instance_, [](EffectsController& silent) { silent.silent_ = true; });
}

void EffectsController::awake() {
    instance_ = this;
}

void EffectsController::onEnable() {
    EventsController::OnPlayerDashStarted.add(this, &EffectsController::OnPlayerDashStarted);
    EventsController::OnGameStateUpdated.add(this, &EffectsController::OnGameStateUpdated);
    EventsController::OnColorSetChanged.add(this, &EffectsController::OnColorSetChanged);
}

void EffectsController::onDisable() {
    EventsController::OnPlayerDashStarted.remove(this, &EffectsController::OnPlayerDashStarted);
    EventsController::OnGameStateUpdated.remove(this, &EffectsController::OnGameStateUpdated);
    EventsController::OnColorSetChanged.remove(this, &EffectsController::OnColorSetChanged);
}

void EffectsController::onDestroy() {
    // The material is shared and can outlive this controller, so it is left with plain white and
    // black instead of the last blend.
    if (engine::Material* m = material()) {
        m->setColor(LIGHT_COLOR_PROPERTY, engine::Colour::white());
        m->setColor(DARK_COLOR_PROPERTY, engine::Colour::black());
    }
    // Another controller may have taken the slot in its awake; that one must stay registered.
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

// The field points to a const material, yet the colours have to be written. Everything that shares
// this material sees the change.
engine::Material* EffectsController::material() const {
    return std::const_pointer_cast<engine::Material>(backgroundGradientMaterial).get();
}

// Amount 0 writes the rest colours, whichever flash pair is chosen; 0.25 goes a quarter of the way
// and 1.3 counts as 1. Without a material or a Background nothing is written.
void EffectsController::writeGradient(float amount, bool special) {
    engine::Material* m = material();
    const Background* background = Background::Instance();
    if (m == nullptr || background == nullptr) {
        return;
    }
    const ColorSet& p = background->ColorSet();
    const float k = std::clamp(amount, 0.0f, 1.0f);
    m->setColor(LIGHT_COLOR_PROPERTY,
                engine::Colour::lerp(p.BackgroundGradientLightColor(),
                                     special ? p.BackgroundGradientLightSpecialFlashColor()
                                             : p.BackgroundGradientLightFlashColor(),
                                     k));
    m->setColor(
        DARK_COLOR_PROPERTY,
        engine::Colour::lerp(
            p.BackgroundGradientDarkColor(),
            special ? p.BackgroundGradientDarkSpecialFlashColor() : p.BackgroundGradientDarkFlashColor(), k));
}

void EffectsController::UpdateBackgroundFlashColor(float amount) {
    if (isBackgroundSpecialFlashingRunning_ || isChangingDifficultyColors()) {
        return;
    }
    writeGradient(amount, false);
}

void EffectsController::SpawnGridEnergyParticles() {
    if (engine::ParticleSystem* particles = gridEnergyParticleSystem.get()) {
        particles->play(false);
    }
}

void EffectsController::StartBackgroundSpecialFlashing() {
    if (silent_ || isBackgroundSpecialFlashingRunning_) {
        return;
    }
    isBackgroundSpecialFlashingRunning_ = true;
    if (flashingRoutineActive_) {
        // A flashing still finishing its loop simply goes on: one flashing, one alarm per loop.
        return;
    }
    flashingRoutineActive_ = true;
    // The controller is passed as a parameter because a coroutine keeps copies of its parameters,
    // whereas captures would vanish with this temporary lambda at the first suspension.
    startRoutine([](EffectsController* self) -> engine::Routine {
        const double start = engine::Time::time();
        float previous = 0.0f;
        AudioManager::Get().PlaySprintAlarm();
        co_await engine::WaitFrame{};
        while (true) {
            // The floor keeps a zero or negative duration from reaching the remainder and the
            // division.
            const float d = std::max(self->specialBackgroundSingleFlashDuration, 1e-3f);
            // Phase within the current loop, from 0 up to 1: with a duration of 1 s, 2.25 s after
            // the start gives 0.25.
            const float f =
                static_cast<float>(std::fmod(engine::Time::time() - start, static_cast<double>(d))) / d;
            self->writeGradient(self->specialBackgroundFlashCurve.evaluate(f), true);
            // A phase lower than the last one, say 0.01 after 0.98, means a loop has ended. The
            // request is looked at only here, so a stop in mid-loop lets the curve play out, and a
            // new start before the boundary keeps the same routine going.
            if (f < previous) {
                if (!self->isBackgroundSpecialFlashingRunning_) {
                    self->writeGradient(0.0f, true);
                    self->flashingRoutineActive_ = false;
                    co_return;
                }
                AudioManager::Get().PlaySprintAlarm();
            }
            previous = f;
            co_await engine::WaitFrame{};
        }
    }(this));
}

void EffectsController::OnPlayerDashStarted(DashPositionBase* target) {
    // Only a dash to the last position of a Sprint segment ends the flashing; dashes between
    // earlier positions leave it running.
    if (target != nullptr && target->IsLastDashPositionForSegment && target->RelatedSegment != nullptr &&
        target->RelatedSegment->hasGroupType(SegmentGroupType::Sprint)) {
        isBackgroundSpecialFlashingRunning_ = false;  // the ship is leaving the sprint
    }
}

void EffectsController::OnGameStateUpdated(GameState /*previous*/, GameState next) {
    if (next == GameState::GameOver) {
        isBackgroundSpecialFlashingRunning_ = false;
    }
}

void EffectsController::OnColorSetChanged(const ColorSet* /*colorSet*/) {
    // A counter, since windows can overlap: changes at 0 s and 1 s close theirs at 1.6 s and 2.6
    // s, and dash flashes stay blocked until the count is back to 0 at 2.6 s.
    ++changingDifficultyColors_;
    startRoutine([](EffectsController* self) -> engine::Routine {
        co_await engine::WaitSeconds{DIFFICULTY_COLORS_WINDOW};
        --self->changingDifficultyColors_;
    }(this));
}

void EffectsController::registerType(engine::TypeRegistry& types) {
    types.component<EffectsController>("EffectsController")
        .field("specialBackgroundSingleFlashDuration",
               &EffectsController::specialBackgroundSingleFlashDuration)
        .field("specialBackgroundFlashCurve", &EffectsController::specialBackgroundFlashCurve)
        .field("gridEnergyParticleSystem", &EffectsController::gridEnergyParticleSystem)
        .field("backgroundGradientMaterial", &EffectsController::backgroundGradientMaterial);
}

}  // namespace game
