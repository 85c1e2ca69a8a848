/*
 * Fills a popup from the record it is opened with and turns the player's answer into callbacks.
 * Entering copies the record and wires the buttons; a press notes the choice in hasConfirmed_,
 * runs the matching before-closing callback and calls ClosePopup. When the exit animation ends,
 * OnExitAnimationCompleted reads that flag to pick the after-closing callback. The back action
 * submits one of the same buttons instead of closing by itself.
 */
#include "ui/UIGenericPopup.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "ui/ScreenElements.h"
#include "ui/TweenButton.h"
#include "ui/TweenedScreenFields.h"
#include "ui/UIScreenManager.h"

#include <utility>

namespace game {

namespace {

// Names this popup's listeners on both buttons, so they can be taken off again without keeping the
// lambdas.
constexpr const char* LISTENER = "popup";

}  // namespace

void UIGenericPopup::registerType(engine::TypeRegistry& types) {
    auto builder = types.component<UIGenericPopup>("UIGenericPopup");
    addTweenedScreenFields(builder)
        .field("titleText", &UIGenericPopup::titleText)
        .field("descriptionText", &UIGenericPopup::descriptionText)
        .field("confirmButton", &UIGenericPopup::confirmButton)
        .field("cancelButton", &UIGenericPopup::cancelButton);
}

void UIGenericPopup::OnEnter(const std::any& data) {
    const auto* record = std::any_cast<GenericPopupData>(&data);
    // Data of another type still opens a popup: blank, without a cancel button, so confirm can end
    // it.
    if (record == nullptr) {
        engine::Log::error("the popup {} opened without its record", gameObject().name());
        enterWith(data, GenericPopupData{});
        return;
    }
    enterWith(data, *record);
}

void UIGenericPopup::enterWith(const std::any& screenData, const GenericPopupData& data) {
    UIScreenTweened::OnEnter(screenData);
    // The button lambdas read this copy at press time, when the caller's record may be gone.
    genericData_ = data;
    hasConfirmed_ = false;
    if (engine::Label* title = titleText.get()) {
        title->setText(genericData_.Title);
    }
    if (engine::Label* description = descriptionText.get()) {
        description->setText(genericData_.Description);
    }
    if (TweenButton* confirm = confirmButton.get()) {
        // Removed first, so entering again without a ClosePopup in between cannot leave two
        // listeners and run the callback twice.
        confirm->removeListener(LISTENER);
        confirm->addListener(
            [this] {
                hasConfirmed_ = true;
                if (genericData_.ConfirmCallbackBeforeClosing) {
                    genericData_.ConfirmCallbackBeforeClosing();
                }
                ClosePopup();
            },
            LISTENER);
    }
    setShown(cancelButton, genericData_.HasCancelButton);
    if (TweenButton* cancel = cancelButton.get()) {
        cancel->removeListener(LISTENER);
        if (genericData_.HasCancelButton) {
            cancel->addListener(
                [this] {
                    hasConfirmed_ = false;
                    if (genericData_.CancelCallbackBeforeClosing) {
                        genericData_.CancelCallbackBeforeClosing();
                    }
                    ClosePopup();
                },
                LISTENER);
        }
    }
}

void UIGenericPopup::ClosePopup() {
    if (TweenButton* confirm = confirmButton.get()) {
        confirm->removeListener(LISTENER);
    }
    if (TweenButton* cancel = cancelButton.get()) {
        cancel->removeListener(LISTENER);
    }
    if (UIScreenManagerBase* manager = UIScreenManagerBase::Instance()) {
        manager->CloseScreen(this, true);
    }
}

void UIGenericPopup::PerformBack() {
    // Once ClosePopup has taken the listeners away, a repeated back finds nothing of this popup's
    // to run.
    TweenButton* button = genericData_.HasCancelButton ? cancelButton.get() : confirmButton.get();
    if (button != nullptr) {
        button->onSubmit();
    }
}

void UIGenericPopup::OnExitAnimationCompleted() {
    // Taken before the base step: it may open the next queued popup, this same one with a new record,
    // whose own after-closing action must wait for its own answer.
    std::function<void()> after = hasConfirmed_ ? std::move(genericData_.ConfirmCallbackAfterClosing)
                                                : std::move(genericData_.CancelCallbackAfterClosing);
    // A moved-from function has an unspecified value, and the choice not taken still holds its
    // captures. Both are emptied before the base step, which may fill genericData_ anew.
    genericData_.ConfirmCallbackAfterClosing = nullptr;
    genericData_.CancelCallbackAfterClosing = nullptr;
    UIScreenTweened::OnExitAnimationCompleted();
    if (after) {
        after();
    }
}

}  // namespace game
