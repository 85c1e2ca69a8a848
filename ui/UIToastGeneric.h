#pragma once
// UIToastGeneric: the text toast. Each fades in over half a second, stays its duration and fades out over
// half a second, on game time (a paused game holds it where it is); time beyond the fade-in counts
// towards the stay. ForceHideToast cuts the stay of the toast on screen short.
#include "engine/ObjectRef.h"
#include "ui/UIToast.h"

#include <memory>

namespace engine {
class CanvasGroup;
class Label;
class TypeRegistry;
}  // namespace engine

namespace game {

struct SimpleAnimationCurve;

class UIToastGeneric : public UIToast {
public:
    static void registerType(engine::TypeRegistry& types);

    static constexpr float FADE_DURATION = 0.5f;
    static constexpr float STAY_DURATION = 2.5f;

    /* CONTENT */
    engine::ComponentRef<engine::Label> messageText;
    engine::ComponentRef<engine::CanvasGroup> toastCanvasGroup;
    std::shared_ptr<const SimpleAnimationCurve> interpolationCurve;

    void ForceHideToast(const ToastDataPtr& data) override;
    [[nodiscard]] const ToastDataPtr& currentToast() const { return currentToast_; }

protected:
    engine::Routine ShowToastRoutine(ToastDataPtr data) override;

private:
    void setAlpha(float alpha);
    [[nodiscard]] float shape(float x) const;

    ToastDataPtr currentToast_;
    float currentToastDuration_ = 0.0f;
};

}  // namespace game
