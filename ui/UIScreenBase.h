#pragma once
// UIScreenBase: a screen of the screen stack. Completed by the screens issue (canvas, animations, focus,
// selection). What stands: enter with data, leave, and the interactable flag.

#include "engine/Component.h"

#include <any>

namespace game {

class UIScreenBase : public engine::Component {
public:
    virtual void OnEnter(const std::any& data) { (void)data; }
    virtual void OnExit() {}
    // Interactable only while on top; otherwise the flag as given.
    void UpdateInteractableState(bool isInteractable, bool updateSelection);
    [[nodiscard]] bool isInteractable() const { return interactable_; }
    [[nodiscard]] virtual bool isPopup() const { return false; }

private:
    bool interactable_ = true;
};

}  // namespace game
