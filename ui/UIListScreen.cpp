/*
 * Keeps the back button and the selection of a list screen working together. While the screen is
 * entered it listens to the selection event of NavigationController, and a move from a list item
 * to the back button relinks that button to the item. Derived screens supply the list through
 * ListScrollView and the way out through OnBackButtonPressed. Callbacks handed to other objects
 * hold the screen weakly.
 */
#include "ui/UIListScreen.h"

#include "engine/GameObject.h"
#include "ui/ListNavigation.h"
#include "ui/NavigationController.h"
#include "ui/ScrollView.h"
#include "ui/TweenButton.h"

namespace game {

void UIListScreen::awake() {
    UIScreenTweened::awake();
    if (TweenButton* back = backButton.get()) {
        // The listener looks the screen up at press time, so a press that comes after the screen
        // is gone does nothing.
        const engine::WeakComponent<UIListScreen> self(this);
        back->addListener([self] {
            if (UIListScreen* screen = self.get()) {
                screen->OnBackButtonPressed();
            }
        });
    }
}

// The returned function may outlive the screen, as a fetch can finish late: it then finds no
// screen and drops the result. A failed fetch is dropped too, so listeners hear of successes only.
std::function<void(bool, int)> UIListScreen::DataFetchedForwarder() {
    const engine::WeakComponent<UIListScreen> self(this);
    return [self](bool success, int initialPageOffset) {
        if (UIListScreen* screen = self.get();
            screen != nullptr && success && screen->OnDataFetched.listenerCount() > 0) {
            screen->OnDataFetched.fire(initialPageOffset);
        }
    };
}

void UIListScreen::PerformBack() {
    if (TweenButton* back = backButton.get()) {
        // Submitting the button sends the back action through the button's own handling, which
        // reaches OnBackButtonPressed by the listener added in awake. Only a screen without a
        // button calls it directly.
        back->onSubmit();
    } else {
        OnBackButtonPressed();
    }
}

void UIListScreen::UpdateBackButtonNavigation(TweenButton* tweenButton) {
    if (TweenButton* back = backButton.get(); back != nullptr && tweenButton != nullptr) {
        LinkBackButton(*back, *tweenButton);
    }
}

void UIListScreen::OnSelectedObjectChanged(engine::GameObject* previousSelectedGO,
                                           engine::GameObject* newSelectedGO) {
    TweenButton* back = backButton.get();
    ScrollView* list = ListScrollView();
    if (back == nullptr || list == nullptr || newSelectedGO != &back->gameObject() ||
        previousSelectedGO == nullptr) {
        return;
    }
    // Objects are compared by address. If the selection came from something outside the list, the
    // loop finds no match and the earlier link stays.
    for (TweenButton* button : list->TweenButtons()) {
        if (&button->gameObject() == previousSelectedGO) {
            UpdateBackButtonNavigation(button);
            return;
        }
    }
}

void UIListScreen::OnEnterAddListeners() {
    UIScreenTweened::OnEnterAddListeners();
    // The flag keeps the subscription single when entry is signalled twice, and lets the exit step
    // run without a matching entry.
    if (!listening_) {
        NavigationController::OnSelectedObjectChanged.add(this, &UIListScreen::OnSelectedObjectChanged);
        listening_ = true;
    }
}

void UIListScreen::OnExitRemoveListeners() {
    UIScreenTweened::OnExitRemoveListeners();
    if (listening_) {
        NavigationController::OnSelectedObjectChanged.remove(this, &UIListScreen::OnSelectedObjectChanged);
        listening_ = false;
    }
}

}  // namespace game
