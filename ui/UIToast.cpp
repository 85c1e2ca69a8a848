/*
 * Enqueue puts toasts in a queue that one routine empties, and processing_ keeps a second routine
 * from starting beside it.
 */
#include "ui/UIToast.h"

#include "engine/GameObject.h"

namespace game {

void UIToast::onEnable() {
    processing_ = false;
}

UIToast::ToastDataPtr UIToast::Enqueue(std::any data, float toastDuration) {
    auto toast = std::make_shared<ToastData>(std::move(data), toastDuration);
    toestDataQueue_.push_back(toast);
    if (!processing_) {
        gameObject().setActive(true);
        // Set after the activation, because onEnable clears the flag.
        processing_ = true;
        processQueueRoutine_ = startRoutine(ProcessQueueRoutine());
    }
    return toast;
}

engine::Routine UIToast::ProcessQueueRoutine() {
    while (!toestDataQueue_.empty()) {
        ToastDataPtr next = toestDataQueue_.front();
        // Taken out before it is shown, so queued() leaves out the toast on screen.
        toestDataQueue_.pop_front();
        co_await ShowToastRoutine(std::move(next));
    }
    processing_ = false;
    gameObject().setActive(false);
}

}  // namespace game
