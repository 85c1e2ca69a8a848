/*
 * Shows one leaderboard and remembers where back should lead. The opening data supplies the return
 * screen and the id, which must reach the helper before it fetches; on exit the callback is
 * cleared and the helper released.
 */
#include "ui/UIScreenLeaderboard.h"

#include "core/GCore.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "ui/LeaderboardsHelper.h"
#include "ui/ScrollView.h"
#include "ui/TweenButton.h"
#include "ui/TweenedScreenFields.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIScreenManager.h"
#include "ui/UISettingsScreen.h"

namespace game {

void UIScreenLeaderboard::OnEnter(const std::any& data) {
    UIScreenTweened::OnEnter(data);
    LeaderboardsHelper* helper = leaderboardHelper.get();
    if (helper == nullptr) {
        return;
    }
    helper->SetDataFetchedCallback(DataFetchedForwarder());
    // The pointer form of any_cast gives null for data of another type instead of throwing.
    // Without a full pair the return screen of the previous opening stays, and the helper gets no
    // new id.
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

void UIScreenLeaderboard::OnBackButtonPressed() {
    UIScreenManager* manager = UIScreenManager::Instance();
    if (manager == nullptr) {
        return;
    }
    // Anything but "settings", an empty string included, leads to the game-over screen. The two
    // slots have different pointer types, so both are cast to the base for the conditional to
    // compile.
    UIScreenBase* target = gotoScreen_ == "settings"
                               ? static_cast<UIScreenBase*>(manager->Screens.SettingsScreen)
                               : static_cast<UIScreenBase*>(manager->Screens.GameOverScreen);
    manager->ToggleScreen(this, target, {}, true);
}

ScrollView* UIScreenLeaderboard::ListScrollView() const {
    return leaderboardScrollView.get();
}

void UIScreenLeaderboard::registerType(engine::TypeRegistry& types) {
    auto builder = types.component<UIScreenLeaderboard>("UIScreenLeaderboard");
    addTweenedScreenFields(builder)
        .field("leaderboardHelper", &UIScreenLeaderboard::leaderboardHelper)
        .field<engine::ComponentRef<TweenButton>>("backButton", &UIListScreen::backButton)
        .field("leaderboardScrollView", &UIScreenLeaderboard::leaderboardScrollView);
}

}  // namespace game
