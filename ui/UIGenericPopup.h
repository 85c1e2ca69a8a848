#pragma once
// UIGenericPopup: a title, a text, a confirm button and, when asked, a cancel button, over whatever
// screen is open; the game's prompts and confirmations go through it. The caller's record names what
// runs at the press and what runs once the popup has closed (the screen below, or the next popup, then
// has the focus). A popup ends by confirm or cancel only (a button or the back action); the after-closing
// action of that choice runs exactly once, even when the next queued popup is this same one.

#include "engine/Label.h"
#include "engine/ObjectRef.h"
#include "ui/UIScreenBase.h"

#include <functional>
#include <string>

namespace engine {
class TypeRegistry;
}

namespace game {

class TweenButton;

struct GenericPopupData {
    std::string Title;        // already translated
    std::string Description;  // already translated and formatted
    std::function<void()> ConfirmCallbackBeforeClosing;
    std::function<void()> ConfirmCallbackAfterClosing;
    std::function<void()> CancelCallbackBeforeClosing;
    std::function<void()> CancelCallbackAfterClosing;
    // The cancel button shows, and the back action cancels; otherwise the back action confirms.
    bool HasCancelButton = false;
};

class UIGenericPopup : public UIScreenTweened {
public:
    static void registerType(engine::TypeRegistry& types);

    engine::ComponentRef<engine::Label> titleText;
    engine::ComponentRef<engine::Label> descriptionText;
    engine::ComponentRef<TweenButton> confirmButton;
    engine::ComponentRef<TweenButton> cancelButton;

    // data: a GenericPopupData.
    void OnEnter(const std::any& data) override;
    void PerformBack() override;
    void OnExitAnimationCompleted() override;
    // Takes the buttons' listeners away (a second press while it closes does nothing), then closes.
    virtual void ClosePopup();

    [[nodiscard]] const GenericPopupData& genericData() const { return genericData_; }
    [[nodiscard]] bool hasConfirmed() const { return hasConfirmed_; }

protected:
    void enterWith(const std::any& screenData, const GenericPopupData& data);

private:
    GenericPopupData genericData_;
    bool hasConfirmed_ = false;
};

}  // namespace game
