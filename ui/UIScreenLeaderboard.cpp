#include "ui/UIScreenLeaderboard.h"

#include "core/GCore.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "ui/LeaderboardsHelper.h"
#include "ui/ListNavigation.h"
#include "ui/NavigationController.h"
#include "ui/ScrollView.h"
#include "ui/TweenButton.h"
#include "ui/TweenedScreenFields.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIScreenManager.h"
#include "ui/UISettingsScreen.h"

namespace game {

void UIScreenLeaderboard::awake() {
    UIScreenTweened::awake();
    if (TweenButton* back = backButton.get()) {
        const engine::WeakComponent<UIScreenLeaderboard> self(this);
        back->addListener([self] {
            if (UIScreenLeaderboard* screen = self.get()) {
                screen->OnBackButtonPressed();
            }
        });
    }
}

void UIScreenLeaderboard::OnEnter(const std::any& data) {
    UIScreenTweened::OnEnter(data);
    LeaderboardsHelper* helper = leaderboardHelper.get();
    if (helper == nullptr) {
        return;
    }
    const engine::WeakComponent<UIScreenLeaderboard> self(this);
    helper->SetDataFetchedCallback([self](bool success, int initialPageOffset) {
        if (UIScreenLeaderboard* screen = self.get();
            screen != nullptr && success && screen->OnDataFetched.listenerCount() > 0) {
            screen->OnDataFetched.fire(initialPageOffset);
        }
    });
    if (const auto* given = std::any_cast<LeaderboardScreenData>(&data);
        given != nullptr && given->size() >= 2) {
        gotoScreen_ = (*given)[0];
        helper->SetLBID((*given)[1]);
    }
    helper->FetchScores();
}

void UIScreenLeaderboard::OnExit() {
    UIScreenTweened::OnExit();
    if (LeaderboardsHelper* helper = leaderboardHelper.get()) {
        helper->ClearDataFetchedCallback();
        helper->Release();
    }
}

void UIScreenLeaderboard::OnGainedFocus() {
    UIScreenTweened::OnGainedFocus();
    core::GCore::get().setPage(core::GCore::Pages::Leaderboard);
}

void UIScreenLeaderboard::PerformBack() {
    if (TweenButton* back = backButton.get()) {
        back->onSubmit();
    } else {
        OnBackButtonPressed();
    }
}

void UIScreenLeaderboard::OnBackButtonPressed() {
    UIScreenManager* manager = UIScreenManager::Instance();
    if (manager == nullptr) {
        return;
    }
    UIScreenBase* target = gotoScreen_ == "settings"
                               ? static_cast<UIScreenBase*>(manager->Screens.SettingsScreen)
                               : static_cast<UIScreenBase*>(manager->Screens.GameOverScreen);
    manager->ToggleScreen(this, target, {}, true);
}

void UIScreenLeaderboard::UpdateBackButtonNavigation(TweenButton* tweenButton) {
    if (TweenButton* back = backButton.get(); back != nullptr && tweenButton != nullptr) {
        LinkBackButton(*back, *tweenButton);
    }
}

void UIScreenLeaderboard::OnSelectedObjectChanged(engine::GameObject* previousSelectedGO,
                                                  engine::GameObject* newSelectedGO) {
    TweenButton* back = backButton.get();
    ScrollView* list = leaderboardScrollView.get();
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

void UIScreenLeaderboard::OnEnterAddListeners() {
    UIScreenTweened::OnEnterAddListeners();
    if (!listening_) {
        NavigationController::OnSelectedObjectChanged.add(this,
                                                          &UIScreenLeaderboard::OnSelectedObjectChanged);
        listening_ = true;
    }
}

void UIScreenLeaderboard::OnExitRemoveListeners() {
    UIScreenTweened::OnExitRemoveListeners();
    if (listening_) {
        NavigationController::OnSelectedObjectChanged.remove(this,
                                                             &UIScreenLeaderboard::OnSelectedObjectChanged);
        listening_ = false;
    }
}

void UIScreenLeaderboard::registerType(engine::TypeRegistry& types) {
    auto builder = types.component<UIScreenLeaderboard>("UIScreenLeaderboard");
    addTweenedScreenFields(builder)
        .field("leaderboardHelper", &UIScreenLeaderboard::leaderboardHelper)
        .field("backButton", &UIScreenLeaderboard::backButton)
        .field("leaderboardScrollView", &UIScreenLeaderboard::leaderboardScrollView);
}

}  // namespace game
