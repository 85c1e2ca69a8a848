#include "ui/UILandingScreen.h"

#include "core/SceneTransitioner.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "ui/StandInPrompt.h"
#include "ui/UIGameplayScreen.h"
#include "ui/UIScreenManager.h"

namespace game {

void UILandingScreen::registerType(engine::TypeRegistry& types) {
    types.component<UILandingScreen>("UILandingScreen")
        .field<bool>("isPopup", &UIScreenBase::isPopupScreen)
        .field<UIOrientationPair>("defaultSelectablePair", &UIScreenBase::defaultSelectablePair)
        .field("promptLabel", &UILandingScreen::promptLabel)
        .field("promptTerm", &UILandingScreen::promptTerm);
}

void UILandingScreen::awake() {
    UIScreenBase::awake();
    localizePrompt(promptLabel.get(), promptTerm);
}

void UILandingScreen::OnEnter(const std::any& data) {
    played_ = false;
    UIScreenBase::OnEnter(data);
}

void UILandingScreen::OnExit() {
    if (core::SceneTransitioner* transitioner = core::SceneTransitioner::Instance()) {
        transitioner->HideGameLogo();
    }
    UIScreenBase::OnExit();
}

void UILandingScreen::PlayGame() {
    UIScreenManager* manager = UIScreenManager::Instance();
    if (played_ || manager == nullptr || manager->Screens.GameplayScreen == nullptr) {
        return;
    }
    played_ = true;
    manager->ToggleScreen(this, manager->Screens.GameplayScreen, std::any{true}, true);
}

void UILandingScreen::update() {
    pulsePrompt(promptLabel.get());
    const UIScreenManager* manager = UIScreenManager::Instance();
    if (manager != nullptr && manager->IsScreenOnTop(this) && isInteractable() &&
        promptAnswered(gameObject().engine().input())) {
        PlayGame();
    }
}

}  // namespace game
