#pragma once
// The records the run fills for the popups.

#include <functional>
#include <string>

namespace game {

struct GenericPopupData {
    std::string Title;  // already translated
    std::string Description;
    bool HasCancelButton = false;
    std::function<void()> ConfirmCallbackBeforeClosing;
    std::function<void()> ConfirmCallbackAfterClosing;
};

}  // namespace game
