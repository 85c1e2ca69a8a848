#include "ui/UIScreenManager.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "run/EventsController.h"
#include "ui/UIScreenBase.h"

#include <algorithm>

namespace game {

void UIScreenBase::UpdateInteractableState(bool isInteractable, bool) {
    const UIScreenManager* manager = UIScreenManager::Instance();
    const bool onTop = manager == nullptr || manager->IsScreenOnTop(this);
    interactable_ = isInteractable && onTop;
}

void UIScreenManagerBase::OpenScreen(UIScreenBase* screen, const std::any& data, bool) {
    if (screen == nullptr) {
        return;
    }
    if (IsScreenOpen(screen)) {
        engine::Log::info("Screen {} is already open", screen->gameObject().name());
        return;
    }
    if (UIScreenBase* top = GetScreenOnTop()) {
        top->UpdateInteractableState(false, false);
    }
    stack_.push_back(screen);
    screen->UpdateInteractableState(true, true);
    screen->OnEnter(data);
}

void UIScreenManagerBase::ToggleScreen(UIScreenBase* previousScreen, UIScreenBase* newScreen,
                                       const std::any& data, bool isAnimated) {
    if (previousScreen != nullptr) {
        CloseScreen(previousScreen, isAnimated);
    }
    OpenScreen(newScreen, data, isAnimated);
}

void UIScreenManagerBase::CloseScreen(UIScreenBase* screen, bool) {
    const auto at = std::find(stack_.begin(), stack_.end(), screen);
    if (at == stack_.end()) {
        engine::Log::info("Screen {} is not open",
                          screen != nullptr ? screen->gameObject().name() : std::string("none"));
        return;
    }
    stack_.erase(at);
    screen->OnExit();
    if (UIScreenBase* top = GetScreenOnTop()) {
        top->UpdateInteractableState(true, true);
    }
}

bool UIScreenManagerBase::IsScreenOnTop(const UIScreenBase* screen) const {
    return !stack_.empty() && stack_.back() == screen;
}

bool UIScreenManagerBase::IsScreenOpen(const UIScreenBase* screen) const {
    return std::find(stack_.begin(), stack_.end(), screen) != stack_.end();
}

void UIScreenManager::start() {
    EventsController::TriggerOnScreenManagerInitialConfig();
}

}  // namespace game
