#pragma once
// UIButtonWithPreloader: a button that can swap its texts for a waiting indicator (while the thing it
// offers loads). Ready: texts shown, button free. Waiting: indicator shown, button locked. The swap fades
// with the timing of the screen it sits on.
#include "engine/CanvasGroup.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Tween.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class TweenButton;
class UIScreenTweened;

class UIButtonWithPreloader : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    /* CONTENT */
    engine::ComponentRef<engine::CanvasGroup> preloader;
    engine::ComponentRef<engine::CanvasGroup> description;
    engine::ComponentRef<engine::CanvasGroup> reward;
    // The button; when not set, the one on this object.
    engine::ComponentRef<TweenButton> watchAdTweenBtn;

    // Ready at once.
    void Init();
    // Waiting (activate) or ready, faded with the screen's timing.
    void ActivatePreloader(UIScreenTweened& screen, bool activate);

    [[nodiscard]] TweenButton* button();

private:
    TweenButton* ownButton_ = nullptr;
    engine::TweenPtr preloaderTweener_;
};

}  // namespace game
