#pragma once
// EffectsController: the scene's effects on the background gradient, the named colours "_LightColor" and
// "_DarkColor" of the gradient material (at rest the palette's gradient colours, painted by the gradient
// colour setters):
// - the dash flash: while the ship dashes, toward the palette's flash colours by the dash's amount;
// - the sprint flashing: while a Sprint segment is under way, loops of the flash curve toward the special
//   flash colours, with the sprint alarm at the start and at every loop; it ends only at a loop boundary,
//   with the rest colours written back;
// - a window of 1.6 s after each palette change in which dash flashes are ignored, so the setters' fade
//   (0.5 s delay + 1 s) is not overwritten;
// - the grid-energy particle burst when a dash starts.

#include "engine/Component.h"
#include "engine/Curve.h"
#include "engine/ObjectRef.h"
#include "engine/RoutineHandle.h"
#include "run/GameState.h"

#include <memory>

namespace engine {
class Material;
class ParticleSystem;
class TypeRegistry;
}  // namespace engine

namespace game {

class ColorSet;
class DashPositionBase;

class EffectsController : public engine::Component {
public:
    static constexpr float DIFFICULTY_COLORS_WINDOW = 1.6f;

    float specialBackgroundSingleFlashDuration = 1.0f;
    engine::Curve specialBackgroundFlashCurve;
    engine::ComponentRef<engine::ParticleSystem> gridEnergyParticleSystem;
    std::shared_ptr<const engine::Material> backgroundGradientMaterial;

    static EffectsController* Instance() { return instance_; }
    // The effects controller, or a silent one while there is none (it flashes and bursts nothing), so that
    // the game calls for its effects without asking.
    static EffectsController& Get();

    // The dash flash at amount 0..1 (the dash calls it every frame, and with 0 when it ends).
    void UpdateBackgroundFlashColor(float amount);
    void SpawnGridEnergyParticles();
    void StartBackgroundSpecialFlashing();
    // The flashing ends at its next loop boundary.
    void StopBackgroundSpecialFlashing() { isBackgroundSpecialFlashingRunning_ = false; }

    [[nodiscard]] bool isBackgroundSpecialFlashingRunning() const {
        return isBackgroundSpecialFlashingRunning_;
    }
    [[nodiscard]] bool isChangingDifficultyColors() const { return changingDifficultyColors_ > 0; }
    // True from a start until the flashing has reached the boundary where it ends.
    [[nodiscard]] bool isFlashingRoutineActive() const { return flashingRoutineActive_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void registerType(engine::TypeRegistry& types);

private:
    void OnPlayerDashStarted(DashPositionBase* target);
    void OnGameStateUpdated(GameState previous, GameState next);
    void OnColorSetChanged(const ColorSet* colorSet);
    void writeGradient(float amount, bool special);
    engine::Material* material() const;

    static inline EffectsController* instance_ = nullptr;
    bool isBackgroundSpecialFlashingRunning_ = false;
    bool flashingRoutineActive_ = false;
    bool silent_ = false;
    // Palette windows open: each change opens its own, and the flag holds while any is open.
    int changingDifficultyColors_ = 0;
};

}  // namespace game
