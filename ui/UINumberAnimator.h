#pragma once
// UINumberAnimator: a number label that counts to a new amount over half a second of game time (standing
// still while the game's time is stopped), pulsing its scale along a curve. Each frame the shown amount
// moves by the count's progress of the distance still to go, so a count starts slowly, speeds up and
// settles on its target. A count asked for while one runs goes on from the amount shown; a label that is
// not active shows a new amount at once.
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/RoutineHandle.h"

#include <memory>
#include <string>

namespace engine {
class Label;
class TypeRegistry;
}  // namespace engine

namespace game {

struct SimpleAnimationCurve;

class UINumberAnimator : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    static constexpr float ANIMATION_DURATION = 0.5f;

    /* CONTENT */
    int defaultAmount = 0;  // shown at creation when no amount was set before
    std::shared_ptr<const SimpleAnimationCurve> simpleAnimationCurve;  // the scale over a count's progress
    engine::ComponentRef<engine::Label> text;
    std::string textFormat = "{0}";  // one placeholder for the amount

    // Shows the amount at once.
    void Init(int initialAmount);
    // Counts to amount while the label is active (even to the amount shown), else shows it at once.
    void SetAmount(int amount);
    // Counts by amount more.
    void AddAmount(int amount);
    // The amount the label is heading for.
    [[nodiscard]] int GetAmount() const;
    [[nodiscard]] int currentAmount() const { return currentAmount_; }
    [[nodiscard]] bool isCounting() const { return counting_; }
    // The text as the label shows it.
    [[nodiscard]] const std::string& shownText() const { return written_; }

    void awake() override;
    // A count cut short leaves its target as the amount.
    void onDisable() override;

private:
    engine::Routine countRoutine();
    void writeText();
    void endCount();
    void setScale(float scale);

    int currentAmount_ = 0;
    // While counting: the target less the amount shown, so that a count asked for during a count (by
    // difference or by target) heads for the right amount.
    int amountToAdd_ = 0;
    float durationLeft_ = 0.0f;
    float previousNormDistance_ = 0.0f;
    int target_ = 0;
    bool counting_ = false;
    engine::RoutineHandle animationRoutine_;
    std::string written_;
};

}  // namespace game
