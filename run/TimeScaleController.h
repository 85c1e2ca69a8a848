#pragma once
// TimeScaleController: the engine's time scale as the product of independent factors, so that pausing, the
// difficulty ramp of a run and a platform activity covering the game each change only their own. Every
// frame the product is written to the engine when it differs (taking effect from the next frame); nothing
// else writes the engine's time scale. The ramp is a linear tween on unscaled time that pauses with the
// game and is killed, without completing, by Stop.

#include "engine/Component.h"
#include "engine/Tween.h"

namespace engine {
class TypeRegistry;
}

namespace game {

struct ArcadeZone;
struct Difficulty;

class TimeScaleController : public engine::Component {
public:
    static TimeScaleController* Instance() { return instance_; }

    float DevTimeScale = 1.0f;
    float DifficultyTimeScale = 1.0f;
    float UIMessageTimeScale = 1.0f;
    float PauseTimeScale = 1.0f;
    float GCoreTimeScale = 1.0f;

    [[nodiscard]] float TimeScale() const {
        return DevTimeScale * DifficultyTimeScale * UIMessageTimeScale * PauseTimeScale * GCoreTimeScale;
    }
    // Only when the zone has a ramp.
    void StartDifficultyTimeScaleIncreaseCampaign(const Difficulty& difficulty);
    void StartDifficultyTimeScaleIncreaseArcade(const ArcadeZone& arcadeZone);
    void StopDifficultyTimeScaleIncrease();
    [[nodiscard]] bool isRampRunning() const { return ramp_ != nullptr; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void onDestroy() override;

    static void registerType(engine::TypeRegistry& types);

private:
    void startRamp(float delay, float duration, float to);
    void onPauseStateChanged(bool isGamePaused);

    static inline TimeScaleController* instance_ = nullptr;
    engine::TweenPtr ramp_;  // difficultyTimeScaleIncreaseTweener
};

}  // namespace game
