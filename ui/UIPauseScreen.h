#pragma once
// UIPauseScreen: opens over the heads-up display during a run. While it is open the run is paused, the
// sound is in its pause state and the campaign run's orbs so far are banked. Resume (the button or the
// back action) closes it; the run goes on only once its exit animation has ended.

#include "engine/ObjectRef.h"
#include "ui/UIScreenBase.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class TweenButton;

class UIPauseScreen : public UIScreenTweened {
public:
    static void registerType(engine::TypeRegistry& types);

    engine::ComponentRef<TweenButton> resumeButton;

    void awake() override;
    void OnEnter(const std::any& data) override;
    void OnGainedFocus() override;
    void OnExit() override;
    void OnExitAnimationCompleted() override;
    // Resumes exactly as the resume button does.
    void PerformBack() override;
    virtual void OnResumeButtonPressed();
};

}  // namespace game
