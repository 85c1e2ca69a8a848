#pragma once
// UIScreenBase: a screen or popup of the screen stack. It fixes the order of the steps by which a screen
// is entered, focused, made interactable and left, and tells the screen manager when its enter and exit
// animations start and end; concrete screens override the steps (calling the base) and PerformBack. It
// also holds the screen's selection: the element it selects by default (per orientation), the one it
// remembers, and the twins that follow the orientation.
//
// UIScreenTweened adds the transition the game's screens use: their groups of elements fade and slide
// in one after another (and out the same way), with an optional background image fading under them, on
// unscaled time so that it plays while the game is paused.
#include "core/ScreenOrientation.h"
#include "engine/CanvasGroup.h"
#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/ObjectRef.h"
#include "engine/Screen.h"
#include "engine/Tween.h"
#include "engine/WeakHandle.h"
#include "ui/ScreenTweenAnimationInfo.h"
#include "ui/UIOrientationPair.h"

#include <any>
#include <memory>
#include <vector>

namespace engine {
class GraphicRaycaster;
class CanvasImage;
class RectTransform;
class TypeRegistry;
}  // namespace engine

namespace game {

class UIScreenBase : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    /* CONTENT */
    bool isPopupScreen = false;
    bool alwaysFocusDefaultSelectable = false;
    UIOrientationPair defaultSelectablePair;
    std::vector<UIOrientationPair> toggledByOrientationPairs;
    std::vector<UIOrientationPair> selectablePairs;

    [[nodiscard]] bool isPopup() const { return isPopupScreen; }
    [[nodiscard]] bool isInteractable() const;
    [[nodiscard]] bool isInFocus() const { return inFocus_; }
    [[nodiscard]] const std::any& data() const { return data_; }
    // Set by the manager right before every OnEnter and OnExit; false makes a transition instant.
    [[nodiscard]] bool IsAnimated() const { return animated_; }
    void SetIsAnimated(bool animated) { animated_ = animated; }
    [[nodiscard]] engine::CanvasGroup* canvasGroup() const { return canvasGroup_; }
    [[nodiscard]] engine::GameObject* previousSelectable() const { return previousSelectable_.get(); }

    // Looks up the canvas group and the pointer hit tester on its object (a group is added when missing).
    void awake() override;
    // A screen destroyed while open stops listening.
    void onDestroy() override { OnExitRemoveListeners(); }

    /* STEPS (the manager calls the first ones) */
    virtual void OnEnter(const std::any& data);
    virtual void OnExit();
    virtual void OnGainedFocus() { inFocus_ = true; }
    virtual void OnLostFocus() { inFocus_ = false; }
    // Interactable only while on top (then, with updateSelection, the selection is chosen again);
    // otherwise the flag as given.
    virtual void UpdateInteractableState(bool isInteractable, bool updateSelection);
    virtual void UpdatePreviousSelectable(engine::GameObject* selectable);
    virtual void UpdateSelection(bool selectPreviousSelectable, bool forcePreviousSelectable);
    // The reaction to the back action on the interactable top screen.
    virtual void PerformBack() {}
    virtual void PlayEnterAnimation() { OnEnterAnimationCompleted(); }
    virtual void PlayExitAnimation() { OnExitAnimationCompleted(); }
    virtual void OnEnterAnimationCompleted();
    virtual void OnExitAnimationCompleted();
    virtual void OnEnterAddListeners();
    virtual void OnExitRemoveListeners();
    // Shows the twins of the orientation and moves the selection to them; runs when the screen opens and
    // at every change of orientation while it is open (a desktop window resized across its square).
    virtual void UpdateOrientation(core::ScreenOrientation orientation);
    // The pointer hit tester works only for touch and mouse.
    virtual void OnInputTypeChanged(engine::InputType previousInputType, engine::InputType newInputType);

private:
    engine::CanvasGroup* canvasGroup_ = nullptr;
    engine::GraphicRaycaster* graphicRaycaster_ = nullptr;
    engine::WeakObject previousSelectable_;
    std::any data_;
    bool inFocus_ = false;
    bool animated_ = true;
    bool listening_ = false;
    bool ownInteractable_ = true;  // without a canvas group
};

class UIScreenTweened : public UIScreenBase {
public:
    static void registerType(engine::TypeRegistry& types);

    /* CONTENT */
    std::vector<engine::ComponentRef<engine::CanvasGroup>> canvasGroupsToTween;
    engine::ComponentRef<engine::CanvasImage> backgroundImageToFade;
    std::shared_ptr<const ScreenTweenAnimationInfo> tweenAnimationInfo;

    [[nodiscard]] const ScreenTweenAnimationInfo& GetScreenTweenAnimationInfo() const;

    void awake() override;
    void PlayEnterAnimation() override;
    void PlayExitAnimation() override;

    // The fade of a group and the slide of an element with this screen's timing; the start values are set
    // at once.
    engine::TweenPtr GetFadeTweener(engine::CanvasGroup& target, bool useShowSettings);
    engine::TweenPtr GetMoveTweener(engine::RectTransform& target, bool useShowSettings);
    void FadeCanvasGroups(engine::Sequence& sequence, bool useShowSettings);
    void FadeBackgroundImage(engine::Sequence& sequence, float startAlpha, float targetAlpha, float duration);

    // The groups and their rectangles, as collected at creation.
    void addTweenedGroup(engine::CanvasGroup& group);

private:
    // Stops the enter or exit playing, without its completion.
    void StopTransition();

    std::vector<engine::CanvasGroup*> groups_;
    std::vector<engine::RectTransform*> rectTransformsToTween_;
    float backgroundImageDefaultAlpha_ = 0.0f;
    std::shared_ptr<engine::Sequence> running_;  // the enter or exit playing
};

}  // namespace game
