/*
 * Keeps the stack of open screens and the queue of requests waiting their turn, and routes back
 * input and selection to the screen on top. A screen reports the end of its enter or exit
 * animation, and that report takes one request from the queue; a popup on top holds requests back
 * until it closes. The selection is live only for keyboard and controller on an interactable
 * screen, and otherwise remembered by that screen. The derived manager finds the game's screens in
 * the content and wakes them before the first one opens.
 */
#include "ui/UIScreenManager.h"

#include "core/GCore.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "run/EventsController.h"
#include "ui/NavigationController.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIGameplayScreen.h"
#include "ui/UIScreenBase.h"
#include "ui/UISettingsScreen.h"

#include <algorithm>
#include <type_traits>

namespace game {

namespace {

bool isTouchOrMouse(engine::InputType t) {
    return t == engine::InputType::Touch || t == engine::InputType::Mouse;
}

bool isKeyboardOrController(engine::InputType t) {
    return t == engine::InputType::Keyboard || t == engine::InputType::Controller;
}

std::string nameOf(const UIScreenBase* screen) {
    return screen != nullptr ? screen->gameObject().name() : std::string("none");
}

void clearSelection() {
    if (engine::EventSystem* events = engine::EventSystem::current()) {
        events->setSelectedObject(nullptr);
    }
}

}  // namespace

// Slots still null are left out, so callers can use the pointers unchecked.
std::vector<UIScreenBase*> UIScreens::all() const {
    std::vector<UIScreenBase*> out;
    for (UIScreenBase* s : std::initializer_list<UIScreenBase*>{
             LandingScreen, GameplayScreen, PauseScreen, GameOverScreen, HangarScreen, SettingsScreen,
             LeaderboardScreen, GenericPopup, FacebookGenericPopup, AchievementsScreen, ArtifactScreen,
             PowerUpsPopup}) {
        if (s != nullptr) {
            out.push_back(s);
        }
    }
    return out;
}

/* LIFECYCLE */

void UIScreenManagerBase::awake() {
    if (instance_ != nullptr && instance_ != this) {
        // A second manager takes no role.
        engine::GameObject::destroy(gameObject());
        return;
    }
    instance_ = this;
    // Taken now, so that the first update doesn't report a change that never happened.
    inputType_ = engine::Engine::current().input().inputType();
}

void UIScreenManagerBase::onEnable() {
    // The flag pairs adding with removing: a second enable adds nothing, and onDisable removes
    // only what was added.
    if (!isLive() || watchingInput_) {
        return;
    }
    OnInputTypeChangedEvent.add(this, &UIScreenManagerBase::OnInputTypeChanged);
    NavigationController::OnSelectedObjectChanged.add(this, &UIScreenManagerBase::OnSelectedObjectChanged);
    watchingInput_ = true;
}

void UIScreenManagerBase::onDisable() {
    if (!watchingInput_) {
        return;
    }
    OnInputTypeChangedEvent.remove(this, &UIScreenManagerBase::OnInputTypeChanged);
    NavigationController::OnSelectedObjectChanged.remove(this, &UIScreenManagerBase::OnSelectedObjectChanged);
    watchingInput_ = false;
}

void UIScreenManagerBase::onDestroy() {
    // A duplicate manager is destroyed too, and must not clear the pointer to the live one.
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

void UIScreenManagerBase::start() {
    if (isLive()) {
        startRoutine(baseStartUp());
    }
}

engine::Routine UIScreenManagerBase::baseStartUp() {
    co_await engine::WaitFrame{};
    if (UIScreenBase* first = defaultScreen.get()) {
        OpenScreen(first, {}, true);
    }
}

void UIScreenManagerBase::update() {
    if (!isLive()) {
        return;
    }
    const engine::InputType now = engine::Engine::current().input().inputType();
    if (now != inputType_) {
        const engine::InputType before = inputType_;
        inputType_ = now;
        OnInputTypeChangedEvent.fire(before, now);
    }
    CheckForBackInput();
}

/* STACK */

void UIScreenManagerBase::OpenScreen(UIScreenBase* screen, const std::any& data, bool isAnimated) {
    if (screen == nullptr) {
        return;
    }
    // The request waits at the back of the queue. This test comes before the one for open screens,
    // so a screen already open is queued as well and looked at again when its turn comes.
    if (UIScreenBase* top = GetScreenOnTop(); top != nullptr && top->isPopup()) {
        queue_.push_back({screen, data, isAnimated});
        return;
    }
    if (open_.contains(screen)) {
        engine::Log::error("Screen {0} is already open", nameOf(screen));
        return;
    }
    // The covered screen stays on the stack and active; it only loses input and focus, and gets
    // them back when it is on top again.
    if (UIScreenBase* top = GetScreenOnTop()) {
        top->UpdateInteractableState(false, false);
        top->OnLostFocus();
    }
    // The stack first: an unanimated enter comes back into the manager before it returns.
    stack_.push_back(screen);
    open_.insert(screen);
    screen->SetIsAnimated(isAnimated);
    screen->OnEnter(data);
}

void UIScreenManagerBase::CloseScreen(UIScreenBase* screen, bool isAnimated) {
    if (screen == nullptr || !open_.contains(screen)) {
        engine::Log::error("Screen {0} is not open", nameOf(screen));
        return;
    }
    // Off the stack before OnExit, so that the screen below counts as top during the exit
    // animation. The screen closed need not be the top one, hence the search.
    stack_.erase(std::find(stack_.begin(), stack_.end(), screen));
    open_.erase(screen);
    screen->SetIsAnimated(isAnimated);
    screen->OnExit();
}

void UIScreenManagerBase::ToggleScreen(UIScreenBase* previousScreen, UIScreenBase* newScreen,
                                       const std::any& data, bool isAnimated) {
    // At the front, the new screen overtakes requests already waiting: [A] becomes [B, A]. It
    // opens when the exit of the previous screen ends. isAnimated concerns the new screen only;
    // the old one is closed with its animation either way.
    queue_.push_front({newScreen, data, isAnimated});
    CloseScreen(previousScreen, true);
}

bool UIScreenManagerBase::IsScreenOpen(const UIScreenBase* screen) const {
    return open_.contains(screen);
}

bool UIScreenManagerBase::IsScreenOnTop(const UIScreenBase* screen) const {
    return !stack_.empty() && stack_.back() == screen;
}

bool UIScreenManagerBase::TryOpenScreenFromQueue() {
    if (queue_.empty()) {
        return false;
    }
    // Taken out before opening, because OpenScreen can put the request back or, with an instant
    // enter, come back into this function. The result tells that a request was taken, not that a
    // screen opened.
    Request next = std::move(queue_.front());
    queue_.pop_front();
    OpenScreen(next.screen, next.data, next.isAnimated);
    return true;
}

/* ANIMATION EVENTS */

void UIScreenManagerBase::TriggerOnOpenScreenAnimationStarted(UIScreenBase* screen) {
    OnOpenScreenAnimationStarted.fire(screen);
}

void UIScreenManagerBase::TriggerOnOpenScreenAnimationEnded(UIScreenBase* screen) {
    OnOpenScreenAnimationEnded.fire(screen);
    // Queued screens open one on top of another, the next as soon as the last has entered, until a
    // popup is on top.
    TryOpenScreenFromQueue();
}

void UIScreenManagerBase::TriggerOnCloseScreenAnimationStarted(UIScreenBase* screen) {
    OnCloseScreenAnimationStarted.fire(screen);
}

void UIScreenManagerBase::TriggerOnCloseScreenAnimationEnded(UIScreenBase* screen) {
    OnCloseScreenAnimationEnded.fire(screen);
    clearSelection();
    // Whether a screen was pushed decides, not whether a request was taken: a request that was dropped
    // (already open) or sent back to the queue (a popup on top) must not leave the top without focus.
    const UIScreenBase* topBefore = GetScreenOnTop();
    const std::size_t openBefore = stack_.size();
    TryOpenScreenFromQueue();
    // Going from two screens to three counts as opened; a dropped request leaves two and the same
    // top, which then gets its input, selection and focus back.
    const bool opened = stack_.size() > openBefore || GetScreenOnTop() != topBefore;
    if (!opened) {
        if (UIScreenBase* top = GetScreenOnTop()) {
            top->UpdateInteractableState(true, true);
            top->OnGainedFocus();
        }
    }
}

/* INPUT AND SELECTION */

bool UIScreenManagerBase::backActionEnabled() const {
    return core::GCore::get().isBackActionEnabled();
}

void UIScreenManagerBase::CheckForBackInput() {
    if (!engine::Engine::current().input().pressed("UICancel")) {
        return;
    }
    UIScreenBase* top = GetScreenOnTop();
    // The top screen is not interactable until its own enter animation has ended, or until the
    // exit of the screen above it has, so back does nothing in between.
    if (top == nullptr || !top->isInteractable() || !backActionEnabled()) {
        return;
    }
    top->PerformBack();
}

engine::GameObject* UIScreenManagerBase::SelectedObject() const {
    const engine::EventSystem* events = engine::EventSystem::current();
    return events != nullptr ? events->selectedObject() : nullptr;
}

void UIScreenManagerBase::SetSelectedObject(engine::GameObject* value) {
    UIScreenBase* top = GetScreenOnTop();
    if (top == nullptr) {
        return;
    }
    // A real selection needs keyboard or controller input and an interactable screen. In other
    // cases, such as a screen still entering, the top screen remembers the object and
    // UpdateSelection can select it later.
    if (isKeyboardOrController(engine::Engine::current().input().inputType()) && top->isInteractable()) {
        if (engine::EventSystem* events = engine::EventSystem::current()) {
            events->setSelectedObject(value);
        }
        return;
    }
    top->UpdatePreviousSelectable(value);
}

void UIScreenManagerBase::OnInputTypeChanged(engine::InputType previousInputType,
                                             engine::InputType newInputType) {
    UIScreenBase* top = GetScreenOnTop();
    if (top == nullptr) {
        return;
    }
    // From touch to keyboard the remembered element is selected even if the screen prefers its
    // default. From keyboard to touch the selection is cleared, though the screen goes on
    // remembering it. Keyboard to controller changes nothing.
    if (isTouchOrMouse(previousInputType) && isKeyboardOrController(newInputType)) {
        if (top->isInteractable()) {
            top->UpdateSelection(true, true);
        }
    } else if (isKeyboardOrController(previousInputType) && isTouchOrMouse(newInputType)) {
        clearSelection();
    }
}

void UIScreenManagerBase::OnSelectedObjectChanged(engine::GameObject*,
                                                  engine::GameObject* newSelectedObject) {
    // Null is ignored, so clearing the selection doesn't wipe what the top screen remembers.
    if (UIScreenBase* top = GetScreenOnTop(); top != nullptr && newSelectedObject != nullptr) {
        top->UpdatePreviousSelectable(newSelectedObject);
    }
}

/* THE GAME'S MANAGER */

void UIScreenManager::awake() {
    UIScreenManagerBase::awake();
    if (isLive()) {
        gameInstance_ = this;
    }
    // The screen type looked for is deduced from the slot. An empty path leaves the slot as it
    // was; a path whose object is missing or has no such component sets it to null and logs a
    // warning.
    const auto take = [](auto*& slot, const engine::ObjectRef& ref, const char* name) {
        if (ref.path.empty()) {
            return;
        }
        using Screen = std::remove_pointer_t<std::remove_reference_t<decltype(slot)>>;
        const engine::GameObject* object = ref.get();
        slot = object != nullptr ? object->getComponent<Screen>() : nullptr;
        if (slot == nullptr) {
            engine::Log::warning("the screen manager's {} ({}) has no screen of its kind", name, ref.path);
        }
    };
    take(Screens.LandingScreen, landingScreen, "landing screen");
    take(Screens.GameplayScreen, gameplayScreen, "heads-up display");
    take(Screens.PauseScreen, pauseScreen, "pause screen");
    take(Screens.GameOverScreen, gameOverScreen, "game-over screen");
    take(Screens.GenericPopup, genericPopup, "popup");
    take(Screens.HangarScreen, hangarScreen, "hangar");
    take(Screens.ArtifactScreen, artifactScreen, "artefacts screen");
    take(Screens.SettingsScreen, settingsScreen, "settings screen");
    take(Screens.LeaderboardScreen, leaderboardScreen, "leaderboard screen");
    take(Screens.AchievementsScreen, achievementsScreen, "achievements screen");
    take(Screens.FacebookGenericPopup, facebookGenericPopup, "Facebook popup");
    take(Screens.PowerUpsPopup, powerUpsPopup, "power-ups popup");
}

void UIScreenManager::onDestroy() {
    if (gameInstance_ == this) {
        gameInstance_ = nullptr;
    }
    UIScreenManagerBase::onDestroy();
}

void UIScreenManager::start() {
    // Replaces the base start, so startUp itself has to launch baseStartUp.
    if (isLive()) {
        startRoutine(startUp());
    }
}

engine::Routine UIScreenManager::startUp() {
    // Every screen runs its creation step before the first one opens.
    for (UIScreenBase* screen : Screens.all()) {
        screen->gameObject().setActive(true);
    }
    co_await engine::WaitFrame{};
    for (UIScreenBase* screen : Screens.all()) {
        // A screen opened by other code during that frame is left active.
        if (!IsScreenOpen(screen)) {
            screen->gameObject().setActive(false);
        }
    }
    // baseStartUp waits one more frame, so the default screen opens after the others have been
    // switched off.
    startRoutine(baseStartUp());
    co_await engine::WaitFrame{};
    EventsController::TriggerOnScreenManagerInitialConfig();
}

void UIScreenManagerBase::registerType(engine::TypeRegistry& types) {
    types.component<UIScreenManagerBase>("UIScreenManagerBase")
        .field("defaultScreen", &UIScreenManagerBase::defaultScreen);
}

// Apart from defaultScreen, the names bind to references by path, which awake turns into the typed
// pointers in Screens; a new screen needs a field here, a take call there and a place in
// UIScreens::all.
void UIScreenManager::registerType(engine::TypeRegistry& types) {
    types.component<UIScreenManager>("UIScreenManager")
        .field<engine::ComponentRef<UIScreenBase>>("defaultScreen", &UIScreenManagerBase::defaultScreen)
        .field("landingScreen", &UIScreenManager::landingScreen)
        .field("gameplayScreen", &UIScreenManager::gameplayScreen)
        .field("pauseScreen", &UIScreenManager::pauseScreen)
        .field("gameOverScreen", &UIScreenManager::gameOverScreen)
        .field("genericPopup", &UIScreenManager::genericPopup)
        .field("hangarScreen", &UIScreenManager::hangarScreen)
        .field("artifactScreen", &UIScreenManager::artifactScreen)
        .field("settingsScreen", &UIScreenManager::settingsScreen)
        .field("leaderboardScreen", &UIScreenManager::leaderboardScreen)
        .field("achievementsScreen", &UIScreenManager::achievementsScreen)
        .field("facebookGenericPopup", &UIScreenManager::facebookGenericPopup)
        .field("powerUpsPopup", &UIScreenManager::powerUpsPopup);
}

}  // namespace game
