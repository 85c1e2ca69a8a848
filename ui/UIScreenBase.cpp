/*
 * Carries a screen through entering, focus, interaction and leaving, and keeps its selection and
 * its portrait and landscape twins in step. The manager calls OnEnter or OnExit; these start an
 * animation, whose completion step changes the interactable or active state and reports back to
 * the manager, which may open the next screen within that call. The base completes at once, while
 * the tweened screen completes from a callback at the end of its sequence, or at once when not
 * animated. Object lookups happen in awake, so the steps need it to have run.
 */
#include "ui/UIScreenBase.h"

#include "core/ScreenAspectChangeDetector.h"
#include "core/ScreenUtils.h"
#include "engine/Canvas.h"
#include "engine/CanvasImage.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "ui/UIScreenManager.h"

namespace game {

namespace {

bool isTouchOrMouse(engine::InputType t) {
    return t == engine::InputType::Touch || t == engine::InputType::Mouse;
}

}  // namespace

bool UIOrientationPair::isLandscape() {
    return core::ScreenUtils::ScreenOrientation() == core::ScreenOrientation::Landscape;
}

// Paths are looked up from the screen's own root. An empty or unknown path leaves the reference as
// it was, so a pair may have just one side.
void UIOrientationPair::resolve(const engine::Transform& root) {
    const auto find = [&root](const std::string& path, engine::WeakObject& into) {
        if (!path.empty()) {
            if (engine::Transform* t = root.find(path)) {
                into = engine::WeakObject(t->gameObject());
            }
        }
    };
    find(portraitPath, portraitObject);
    find(landscapePath, landscapeObject);
}

// The orientation is read at the time of the call, so the answer changes as the window does; it is
// null when that side was not found or is gone.
engine::GameObject* UIOrientationPair::SameOrientationObject() const {
    return isLandscape() ? landscapeObject.get() : portraitObject.get();
}

engine::GameObject* UIOrientationPair::DifferentOrientationObject() const {
    return isLandscape() ? portraitObject.get() : landscapeObject.get();
}

void UIScreenBase::awake() {
    canvasGroup_ = gameObject().getComponent<engine::CanvasGroup>();
    if (canvasGroup_ == nullptr) {
        canvasGroup_ = &gameObject().addComponent<engine::CanvasGroup>();
    }
    graphicRaycaster_ = gameObject().getComponent<engine::GraphicRaycaster>();
    defaultSelectablePair.resolve(transform());
    for (UIOrientationPair& pair : toggledByOrientationPairs) {
        pair.resolve(transform());
    }
    for (UIOrientationPair& pair : selectablePairs) {
        pair.resolve(transform());
    }
}

bool UIScreenBase::isInteractable() const {
    return canvasGroup_ != nullptr ? canvasGroup_->interactable() : ownInteractable_;
}

// The screen is active before its listeners and animation start, and blocked until the animation
// has ended. Focus comes while an animated enter still plays; with an instant one
// OnEnterAnimationCompleted has already run by then.
void UIScreenBase::OnEnter(const std::any& data) {
    data_ = data;
    if (UIScreenManagerBase* manager = UIScreenManagerBase::Instance()) {
        manager->TriggerOnOpenScreenAnimationStarted(this);
    }
    gameObject().setActive(true);
    UpdateInteractableState(false, false);
    OnEnterAddListeners();
    PlayEnterAnimation();
    OnGainedFocus();
}

void UIScreenBase::OnEnterAnimationCompleted() {
    // Interactable first, report second: the report can open a queued screen, which blocks this
    // one again. The other way round, the covered screen would end up interactable.
    UpdateInteractableState(true, true);
    if (UIScreenManagerBase* manager = UIScreenManagerBase::Instance()) {
        manager->TriggerOnOpenScreenAnimationEnded(this);
    }
}

// The manager has already taken the screen off its stack, so the steps here can't move the
// selection: the one below counts as top.
void UIScreenBase::OnExit() {
    if (UIScreenManagerBase* manager = UIScreenManagerBase::Instance()) {
        manager->TriggerOnCloseScreenAnimationStarted(this);
    }
    OnLostFocus();
    UpdateInteractableState(false, false);
    PlayExitAnimation();
}

void UIScreenBase::OnExitAnimationCompleted() {
    // Hidden and deaf before the report, because the manager may open a queued screen in that
    // call, and it may be this same one; hiding it afterwards would switch off a screen just
    // opened.
    gameObject().setActive(false);
    OnExitRemoveListeners();
    if (UIScreenManagerBase* manager = UIScreenManagerBase::Instance()) {
        manager->TriggerOnCloseScreenAnimationEnded(this);
    }
}

void UIScreenBase::UpdateInteractableState(bool isInteractable, bool updateSelection) {
    const UIScreenManagerBase* manager = UIScreenManagerBase::Instance();
    const bool onTop = manager != nullptr && manager->IsScreenOnTop(this);
    // The flag is stored even when the screen isn't on top; only the new choice of selection
    // depends on that. It has to be stored first, since the manager's SetSelectedObject checks it
    // and would otherwise just remember the object.
    if (canvasGroup_ != nullptr) {
        canvasGroup_->setInteractable(isInteractable);
    } else {
        ownInteractable_ = isInteractable;
    }
    if (isInteractable && onTop && updateSelection) {
        UpdateSelection(true, false);
    }
}

void UIScreenBase::UpdatePreviousSelectable(engine::GameObject* selectable) {
    previousSelectable_ = engine::WeakObject(selectable);
}

// The remembered object wins if it is alive, was asked for, and alwaysFocusDefaultSelectable is
// off or overridden. With that flag on, (true, false) at the end of an enter picks the default,
// while (true, true) on a change from touch to keyboard picks the remembered one. Without a
// default for this orientation the selection stays as it is.
void UIScreenBase::UpdateSelection(bool selectPreviousSelectable, bool forcePreviousSelectable) {
    UIScreenManagerBase* manager = UIScreenManagerBase::Instance();
    if (manager == nullptr) {
        return;
    }
    engine::GameObject* previous = previousSelectable_.get();
    if ((alwaysFocusDefaultSelectable && !forcePreviousSelectable) || !selectPreviousSelectable ||
        previous == nullptr) {
        if (engine::GameObject* fallback = defaultSelectablePair.SameOrientationObject()) {
            manager->SetSelectedObject(fallback);
        }
        return;
    }
    manager->SetSelectedObject(previous);
}

// The argument goes unused: the pairs read the current orientation themselves.
void UIScreenBase::UpdateOrientation(core::ScreenOrientation) {
    for (const UIOrientationPair& pair : toggledByOrientationPairs) {
        if (engine::GameObject* same = pair.SameOrientationObject()) {
            same->setActive(true);
        }
        if (engine::GameObject* other = pair.DifferentOrientationObject()) {
            other->setActive(false);
        }
    }
    UIScreenManagerBase* manager = UIScreenManagerBase::Instance();
    // The live selection and the remembered one are moved separately, as they can differ: under
    // touch there may be nothing selected while the screen still remembers an element.
    for (const UIOrientationPair& pair : selectablePairs) {
        if (manager != nullptr && manager->SelectedObject() == pair.DifferentOrientationObject()) {
            manager->SetSelectedObject(pair.SameOrientationObject());
        }
        if (previousSelectable_.get() == pair.DifferentOrientationObject()) {
            previousSelectable_ = engine::WeakObject(pair.SameOrientationObject());
        }
    }
}

void UIScreenBase::OnEnterAddListeners() {
    // A screen reopened during its exit animation is still listening, since the stopped exit never
    // reached OnExitRemoveListeners; the flag keeps it from being added twice.
    if (!listening_) {
        core::ScreenAspectChangeDetector::OnOrientationChanged.add(
            this, [this](core::ScreenOrientation orientation) { UpdateOrientation(orientation); });
        UIScreenManagerBase::OnInputTypeChangedEvent.add(this, &UIScreenBase::OnInputTypeChanged);
        listening_ = true;
    }
    // The events tell of changes only, so the current orientation and input type are applied by
    // hand on every opening.
    UpdateOrientation(core::ScreenUtils::ScreenOrientation());
    const engine::InputType now = engine::Engine::current().input().inputType();
    OnInputTypeChanged(now, now);
}

void UIScreenBase::OnExitRemoveListeners() {
    if (listening_) {
        core::ScreenAspectChangeDetector::OnOrientationChanged.remove(this);
        UIScreenManagerBase::OnInputTypeChangedEvent.remove(this, &UIScreenBase::OnInputTypeChanged);
        listening_ = false;
    }
}

void UIScreenBase::OnInputTypeChanged(engine::InputType, engine::InputType newInputType) {
    if (graphicRaycaster_ != nullptr) {
        graphicRaycaster_->setEnabled(isTouchOrMouse(newInputType));
    }
}

/* TWEENED */

void UIScreenTweened::awake() {
    UIScreenBase::awake();
    for (const auto& ref : canvasGroupsToTween) {
        if (engine::CanvasGroup* group = ref.get()) {
            addTweenedGroup(*group);
        }
    }
    // The alpha from the content is kept now, because later fades overwrite it and leave 0 after
    // an animated close.
    if (const engine::CanvasImage* image = backgroundImageToFade.get()) {
        backgroundImageDefaultAlpha_ = image->colour().a;
    }
}

// groups_ and rectTransformsToTween_ are read with the same index, so both get exactly one entry
// here; a missing rectangle is added to keep them level. The order of the calls is the order in
// which the groups start to move.
void UIScreenTweened::addTweenedGroup(engine::CanvasGroup& group) {
    engine::RectTransform* rect = group.gameObject().getComponent<engine::RectTransform>();
    if (rect == nullptr) {
        rect = &group.gameObject().addComponent<engine::RectTransform>();
    }
    groups_.push_back(&group);
    rectTransformsToTween_.push_back(rect);
}

const ScreenTweenAnimationInfo& UIScreenTweened::GetScreenTweenAnimationInfo() const {
    // Screens without timing of their own share one default object, which lives until the program
    // ends, so the returned reference stays valid.
    static const ScreenTweenAnimationInfo fallback;
    return tweenAnimationInfo ? *tweenAnimationInfo : fallback;
}

engine::TweenPtr UIScreenTweened::GetFadeTweener(engine::CanvasGroup& target, bool useShowSettings) {
    const ScreenTweenAnimationInfo& info = GetScreenTweenAnimationInfo();
    const float from = useShowSettings ? info.hiddenAlpha : 1.0f;
    const float to = useShowSettings ? 1.0f : info.hiddenAlpha;
    // The start value is set now and not when the tween begins, or an item waiting for its delay
    // would show at its old alpha until then.
    target.setAlpha(from);
    engine::WeakComponent<engine::CanvasGroup> weak(target);
    engine::TweenPtr t = engine::tween::value(
        from, to, useShowSettings ? info.showDurationPerItem : info.hideDurationPerItem, [weak](float a) {
            if (engine::CanvasGroup* g = weak.get()) {
                g->setAlpha(a);
            }
        });
    t->setEase(engine::Ease::Linear).setUnscaled().setTarget(target.gameObject());
    return t;
}

engine::TweenPtr UIScreenTweened::GetMoveTweener(engine::RectTransform& target, bool useShowSettings) {
    const ScreenTweenAnimationInfo& info = GetScreenTweenAnimationInfo();
    // Items come in from one side and leave by the other: with a movementDistance of 100, y runs
    // from 100 to 0 on entering and from 0 to -100 on leaving. Both x and the resting y are 0, so
    // a tweened element has to rest at the origin of its anchors.
    const float from = useShowSettings ? info.movementDistance : 0.0f;
    const float to = useShowSettings ? 0.0f : -info.movementDistance;
    target.setAnchoredPosition({0.0f, from});
    engine::WeakComponent<engine::RectTransform> weak(target);
    engine::TweenPtr t = engine::tween::value(
        from, to, useShowSettings ? info.showDurationPerItem : info.hideDurationPerItem, [weak](float y) {
            if (engine::RectTransform* r = weak.get()) {
                r->setAnchoredPosition({0.0f, y});
            }
        });
    t->setEase(useShowSettings ? info.showCurve : info.hideCurve)
        .setUnscaled()
        .setTarget(target.gameObject());
    return t;
}

void UIScreenTweened::FadeCanvasGroups(engine::Sequence& sequence, bool useShowSettings) {
    const ScreenTweenAnimationInfo& info = GetScreenTweenAnimationInfo();
    const float delay = useShowSettings ? info.showDelayBetweenItems : info.hideDelayBetweenItems;
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        // With three groups, a delay of 0.1 and a duration of 0.3, the items start at 0, 0.1 and
        // 0.2 and the last ends at 0.5.
        const float at = static_cast<float>(i) * delay;
        sequence.insert(at, GetFadeTweener(*groups_[i], useShowSettings));
        sequence.insert(at, GetMoveTweener(*rectTransformsToTween_[i], useShowSettings));
    }
}

void UIScreenTweened::FadeBackgroundImage(engine::Sequence& sequence, float startAlpha, float targetAlpha,
                                          float duration) {
    engine::CanvasImage* image = backgroundImageToFade.get();
    if (image == nullptr) {
        return;
    }
    engine::Colour c = image->colour();
    c.a = startAlpha;
    image->setColour(c);
    engine::TweenPtr fade = engine::tween::fade(*image, targetAlpha, duration);
    fade->setEase(engine::Ease::Linear).setUnscaled();
    sequence.insert(0.0f, fade);
}

void UIScreenTweened::StopTransition() {
    if (running_) {
        running_->kill(false);
        running_.reset();
    }
}

void UIScreenTweened::PlayEnterAnimation() {
    // An open stops a running exit: its end would switch off the screen now on top.
    StopTransition();
    if (!IsAnimated()) {
        // Whatever an earlier animated close left, the items show in their place.
        for (std::size_t i = 0; i < groups_.size(); ++i) {
            groups_[i]->setAlpha(1.0f);
            rectTransformsToTween_[i]->setAnchoredPosition({0.0f, 0.0f});
        }
        if (engine::CanvasImage* image = backgroundImageToFade.get()) {
            engine::Colour c = image->colour();
            c.a = backgroundImageDefaultAlpha_;
            image->setColour(c);
        }
        OnEnterAnimationCompleted();
        return;
    }
    const ScreenTweenAnimationInfo& info = GetScreenTweenAnimationInfo();
    auto sequence = engine::tween::sequence();
    // Bound to the screen's object, so that it stops with it (a scene change during the transition).
    sequence->setEase(engine::Ease::Linear).setUnscaled().setTarget(gameObject());
    FadeCanvasGroups(*sequence, true);
    FadeBackgroundImage(*sequence, 0.0f, backgroundImageDefaultAlpha_, info.showDurationPerItem);
    // Appended after the inserts so that it follows the last item; it is what makes the screen
    // interactable.
    sequence->appendCallback([this] { OnEnterAnimationCompleted(); });
    running_ = sequence;
}

void UIScreenTweened::PlayExitAnimation() {
    // A screen closed while it still enters stops entering: its late completion would make it
    // interactable during its exit and serve the manager's queue a second time.
    StopTransition();
    if (!IsAnimated()) {
        // An instant close leaves alphas and positions alone; the next enter sets them in either
        // mode.
        OnExitAnimationCompleted();
        return;
    }
    const ScreenTweenAnimationInfo& info = GetScreenTweenAnimationInfo();
    auto sequence = engine::tween::sequence();
    sequence->setEase(engine::Ease::Linear).setUnscaled().setTarget(gameObject());
    FadeCanvasGroups(*sequence, false);
    FadeBackgroundImage(*sequence, backgroundImageDefaultAlpha_, 0.0f, info.hideDurationPerItem);
    sequence->appendCallback([this] { OnExitAnimationCompleted(); });
    running_ = sequence;
}

/* CONTENT */

void UIOrientationPair::registerType(engine::TypeRegistry& types) {
    // The content gives paths under the object names; resolve turns them into objects later.
    types.structure<UIOrientationPair>("UIOrientationPair")
        .field("portraitObject", &UIOrientationPair::portraitPath)
        .field("landscapeObject", &UIOrientationPair::landscapePath);
}

void ScreenTweenAnimationInfo::registerType(engine::TypeRegistry& types) {
    types.record<ScreenTweenAnimationInfo>("ScreenTweenAnimationInfo")
        .field("showCurve", &ScreenTweenAnimationInfo::showCurve)
        .field("hideCurve", &ScreenTweenAnimationInfo::hideCurve)
        .field("movementDistance", &ScreenTweenAnimationInfo::movementDistance)
        .field("hiddenAlpha", &ScreenTweenAnimationInfo::hiddenAlpha)
        .field("showDurationPerItem", &ScreenTweenAnimationInfo::showDurationPerItem)
        .field("hideDurationPerItem", &ScreenTweenAnimationInfo::hideDurationPerItem)
        .field("showDelayBetweenItems", &ScreenTweenAnimationInfo::showDelayBetweenItems)
        .field("hideDelayBetweenItems", &ScreenTweenAnimationInfo::hideDelayBetweenItems);
}

void UIScreenBase::registerType(engine::TypeRegistry& types) {
    types.component<UIScreenBase>("UIScreenBase")
        .field("isPopup", &UIScreenBase::isPopupScreen)
        .field("alwaysFocusDefaultSelectable", &UIScreenBase::alwaysFocusDefaultSelectable)
        .field("defaultSelectablePair", &UIScreenBase::defaultSelectablePair)
        .field("toggledByOrientationPairs", &UIScreenBase::toggledByOrientationPairs)
        .field("selectablePairs", &UIScreenBase::selectablePairs);
}

void UIScreenTweened::registerType(engine::TypeRegistry& types) {
    // The base's fields are listed again, each with its type spelled out as the member belongs to
    // UIScreenBase; a field added there has to be added here too.
    types.component<UIScreenTweened>("UIScreenTweened")
        .field<bool>("isPopup", &UIScreenBase::isPopupScreen)
        .field<bool>("alwaysFocusDefaultSelectable", &UIScreenBase::alwaysFocusDefaultSelectable)
        .field<UIOrientationPair>("defaultSelectablePair", &UIScreenBase::defaultSelectablePair)
        .field<std::vector<UIOrientationPair>>("toggledByOrientationPairs",
                                               &UIScreenBase::toggledByOrientationPairs)
        .field<std::vector<UIOrientationPair>>("selectablePairs", &UIScreenBase::selectablePairs)
        .field("canvasGroupsToTween", &UIScreenTweened::canvasGroupsToTween)
        .field("backgroundImageToFade", &UIScreenTweened::backgroundImageToFade)
        .field("tweenAnimationInfo", &UIScreenTweened::tweenAnimationInfo);
}

}  // namespace game
