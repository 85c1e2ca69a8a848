/*
 * Runs the achievements list from opening to closing: the shared screen steps come first, then the
 * helper is given the callback and fetches, and on exit both are undone. Back hands over to the
 * settings screen.
 */
#include "ui/UIScreenAchievements.h"

#include "core/GCore.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "ui/AchievementsUIHelper.h"
#include "ui/ScrollView.h"
#include "ui/TweenButton.h"
#include "ui/TweenedScreenFields.h"
#include "ui/UIScreenManager.h"
#include "ui/UISettingsScreen.h"

namespace game {

void UIScreenAchievements::OnEnter(const std::any& data) {
    UIScreenTweened::OnEnter(data);
    AchievementsUIHelper* helper = achievementsHelper.get();
    if (helper == nullptr) {
        return;
    }
    // The callback goes in before the fetch, so that a result that comes at once still reaches the
    // screen.
    helper->SetDataFetchedCallback(DataFetchedForwarder());
    helper->FetchAchievements();
    if (helper->state() == AchievementsUIHelper::State::SignedOut) {
        // Nothing will come: the way back is the one thing to select.
        if (UIScreenManagerBase* manager = UIScreenManagerBase::Instance(); manager && backButton.get()) {
            // While the enter animation runs the screen isn't interactable, so the manager only
            // remembers the button; the end of the animation then selects it for keyboard or
            // controller, unless alwaysFocusDefaultSelectable is set.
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

void UIScreenAchievements::OnBackButtonPressed() {
    if (UIScreenManager* manager = UIScreenManager::Instance()) {
        // The settings screen opens only after this screen's exit animation ends.
        manager->ToggleScreen(this, manager->Screens.SettingsScreen, {}, true);
    }
}

ScrollView* UIScreenAchievements::ListScrollView() const {
    return achievementsScrollView.get();
}

void UIScreenAchievements::registerType(engine::TypeRegistry& types) {
    auto builder = types.component<UIScreenAchievements>("UIScreenAchievements");
    addTweenedScreenFields(builder)
        .field("achievementsHelper", &UIScreenAchievements::achievementsHelper)
        .field<engine::ComponentRef<TweenButton>>("backButton", &UIListScreen::backButton)
        .field("achievementsScrollView", &UIScreenAchievements::achievementsScrollView);
}

}  // namespace game
