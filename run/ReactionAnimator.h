#pragma once
// ReactionAnimator: the ship's visuals reacting to what the ship does. Three nested transforms take the
// motion apart: spins (a full spin when the hull scrapes a wall, a short dodge spin when the ship leans
// past an obstacle), a shake inside gravity fields and a tilt with the sideways motion; the ship's
// animation controller (optional) hears the dash's stretch ("NormDashingAmount", "NormDashingDistance")
// and the side of the last spin ("cRotation": 1 left, -1 right). Spins alternate sides. The variants
// (DefaultReactionAnimator, HeavySpacecraftReactionAnimator, DashCurveRotateReactionAnimator) give ships
// their characters.
//
// Spin angles are kept here as degrees about y (unbounded, so a turn beyond 360 stays one turn) and
// written to the spin transform as its local rotation.

#include "engine/Component.h"
#include "engine/Easing.h"
#include "engine/ObjectRef.h"
#include "engine/Tween.h"
#include "run/GameState.h"
#include "run/PlayerRotationState.h"

#include <glm/vec3.hpp>

#include <functional>

namespace engine {
class Animator;
class TypeRegistry;
}  // namespace engine

namespace game {

class ReactionAnimator : public engine::Component {
public:
    using Action = std::function<void()>;

    engine::ComponentRef<engine::Animator> animator;
    engine::ObjectRef spinRotationTransform;
    engine::ObjectRef shakeRotationTransform;
    engine::ObjectRef movementRotationTransform;
    bool enableCollisionAnimations = true;

    /* GUARDED (the hangar's preview and the ship) */
    void TriggerFullSpin(Action onSpinComplete = {});
    // Fires the audio director's loop sound when the variant started a spin.
    void TriggerDodgeSpin(Action onSpinComplete = {});
    void ReturnFromDodgeSpin();

    /* THE VARIANT'S */
    virtual void TriggerFullSpinAbstract(Action onSpinComplete) = 0;
    virtual bool TriggerDodgeSpinAbstract(Action onSpinComplete) = 0;
    virtual void ReturnFromDodgeSpinAbstract() = 0;
    // After every frame's updates, with where the ship was before them.
    virtual void UpdateTilt(glm::vec3 previousPosition) = 0;

    virtual void StartShaking();
    virtual void StopShaking();
    virtual void OnDashEnded() {}
    virtual void OnPlayerDeath() {}
    virtual void ApplyStretchAmount(float normalizedAmount, float normalizedDistance);
    // Flips the side of the next spin and tells the controller; the new side.
    virtual ScreenSide UpdateScreenSide();
    virtual void ApplyRotationCoef(ScreenSide side);

    [[nodiscard]] PlayerRotationState rotationState() const { return rotationState_; }
    [[nodiscard]] ScreenSide previousSpinScreenSide() const { return previousSpinScreenSide_; }
    [[nodiscard]] bool isSpinning() const { return spinRotationTweener_ && spinRotationTweener_->isActive(); }
    [[nodiscard]] bool isShaking() const { return shakeTweener_ && !shakeTweener_->isPaused(); }
    // Degrees about y of the spin transform (unbounded) and its heading in [0, 360).
    [[nodiscard]] float spinDegrees() const { return spinDegrees_; }
    [[nodiscard]] float spinHeading() const;

    // Content: "DefaultReactionAnimator", "HeavySpacecraftReactionAnimator" and
    // "DashCurveRotateReactionAnimator" with the fields above (and the dash-curve variant's own), and the
    // orientation components.
    static void registerTypes(engine::TypeRegistry& types);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    virtual engine::TweenPtr CreateShakeTweener() = 0;
    // Turns the spin transform to degrees in seconds (0: at once); on completion the tween is cleared
    // and the action runs.
    void spinTo(float degrees, float seconds, engine::Ease ease, Action onComplete);
    void stopSpin();
    void setSpinDegrees(float degrees);
    [[nodiscard]] engine::Transform* transformOf(const engine::ObjectRef& ref) const;

    PlayerRotationState rotationState_ = PlayerRotationState::NoRotation;
    ScreenSide previousSpinScreenSide_ = ScreenSide::Left;
    engine::TweenPtr spinRotationTweener_;
    // What the running spin calls when it ends (kept here: the tween's own callback stays small).
    Action spinOnComplete_;
    engine::TweenPtr shakeTweener_;
    float spinDegrees_ = 0.0f;

private:
    void onDashEndedEvent() { OnDashEnded(); }
};

}  // namespace game
