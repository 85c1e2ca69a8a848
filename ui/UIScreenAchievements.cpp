#include "ui/UIScreenAchievements.h"

#include "core/GCore.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "ui/AchievementsUIHelper.h"
#include "ui/ListNavigation.h"
#include "ui/NavigationController.h"
#include "ui/ScrollView.h"
#include "ui/TweenButton.h"
#include "ui/TweenedScreenFields.h"
#include "ui/UIScreenManager.h"
#include "ui/UISettingsScreen.h"

namespace game {

void UIScreenAchievements::awake() {
    UIScreenTweened::awake();
    if (TweenButton* back = backButton.get()) {
        const engine::WeakComponent<UIScreenAchievements> self(this);
        back->addListener([self] {
            if (UIScreenAchievements* screen = self.get()) {
                screen->OnBackButtonPressed();
            }
        });
    }
}

void UIScreenAchievements::OnEnter(const std::any& data) {
    UIScreenTweened::OnEnter(data);
    AchievementsUIHelper* helper = achievementsHelper.get();
    if (helper == nullptr) {
        return;
    }
    const engine::WeakComponent<UIScreenAchievements> self(this);
    helper->SetDataFetchedCallback([self](bool success, int initialPageOffset) {
        if (UIScreenAchievements* screen = self.get();
            screen != nullptr && success && screen->OnDataFetched.listenerCount() > 0) {
            screen->OnDataFetched.fire(initialPageOffset);
        }
    });
    helper->FetchAchievements();
    if (helper->state() == AchievementsUIHelper::State::SignedOut) {
        // Nothing will come: the way back is the one thing to select.
        if (UIScreenManagerBase* manager = UIScreenManagerBase::Instance(); manager && backButton.get()) {
            manager->SetSelectedObject(&backButton.get()->gameObject());
        }
    }
}

void UIScreenAchievements::OnExit() {
    UIScreenTweened::OnExit();
    if (AchievementsUIHelper* helper = achievementsHelper.get()) {
        helper->ClearDataFetchedCallback();
        helper->Release();
    }
}

void UIScreenAchievements::OnGainedFocus() {
    UIScreenTweened::OnGainedFocus();
    core::GCore::get().setPage(core::GCore::Pages::Achievements);
}

void UIScreenAchievements::PerformBack() {
    if (TweenButton* back = backButton.get()) {
        back->onSubmit();
    } else {
        OnBackButtonPressed();
    }
}

void UIScreenAchievements::OnBackButtonPressed() {
    if (UIScreenManager* manager = UIScreenManager::Instance()) {
        manager->ToggleScreen(this, manager->Screens.SettingsScreen, {}, true);
    }
}

void UIScreenAchievements::UpdateBackButtonNavigation(TweenButton* tweenButton) {
    if (TweenButton* back = backButton.get(); back != nullptr && tweenButton != nullptr) {
        LinkBackButton(*back, *tweenButton);
    }
}

void UIScreenAchievements::OnSelectedObjectChanged(engine::GameObject* previousSelectedGO,
                                                   engine::GameObject* newSelectedGO) {
    TweenButton* back = backButton.get();
    ScrollView* list = achievementsScrollView.get();
    if (back == nullptr || list == nullptr || newSelectedGO != &back->gameObject() ||
        previousSelectedGO == nullptr) {
        return;
    }
    for (TweenButton* button : list->TweenButtons()) {
        if (&button->gameObject() == previousSelectedGO) {
            UpdateBackButtonNavigation(button);
            return;
        }
    }
}

void UIScreenAchievements::OnEnterAddListeners() {
    UIScreenTweened::OnEnterAddListeners();
    if (!listening_) {
        NavigationController::OnSelectedObjectChanged.add(this,
                                                          &UIScreenAchievements::OnSelectedObjectChanged);
        listening_ = true;
    }
}

void UIScreenAchievements::OnExitRemoveListeners() {
    UIScreenTweened::OnExitRemoveListeners();
    if (listening_) {
        NavigationController::OnSelectedObjectChanged.remove(this,
                                                             &UIScreenAchievements::OnSelectedObjectChanged);
        listening_ = false;
    }
}

void UIScreenAchievements::registerType(engine::TypeRegistry& types) {
    auto builder = types.component<UIScreenAchievements>("UIScreenAchievements");
    addTweenedScreenFields(builder)
        .field("achievementsHelper", &UIScreenAchievements::achievementsHelper)
        .field("backButton", &UIScreenAchievements::backButton)
        .field("achievementsScrollView", &UIScreenAchievements::achievementsScrollView);
}

}  // namespace game
