#include "ui/UILandingScreen.h"

#include "core/SceneTransitioner.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "run/StringUtils.h"
#include "ui/UIGameplayScreen.h"
#include "ui/UIScreenManager.h"

#include <cmath>
#include <string>
#include <utility>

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
    if (engine::Label* prompt = promptLabel.get(); prompt != nullptr && !promptTerm.empty()) {
        std::string text = StringUtils::Localize(promptTerm);
        if (text != promptTerm) {  // a term without a text keeps the scene's own
            prompt->setText(std::move(text));
        }
    }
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
    if (engine::Label* prompt = promptLabel.get()) {
        engine::Colour colour = prompt->color();
        const auto t = static_cast<float>(engine::Time::unscaledTime());
        colour.a = 0.55f + 0.45f * std::cos(t * 3.0f);
        prompt->setColor(colour);
    }
    const UIScreenManager* manager = UIScreenManager::Instance();
    if (manager == nullptr || !manager->IsScreenOnTop(this) || !isInteractable()) {
        return;
    }
    const engine::Input& input = gameObject().engine().input();
    bool pressed = input.pressed("Jump") || input.pressed("UISubmit") || input.anyMouseButtonPressed();
    for (const engine::Touch& touch : input.touches()) {
        pressed = pressed || touch.phase == engine::Touch::Phase::Began;
    }
    if (pressed) {
        PlayGame();
    }
}

}  // namespace game
