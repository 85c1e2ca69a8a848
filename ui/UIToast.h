#pragma once
// UIToast: one kind of toast (short notices over every screen that go away by themselves) with its
// first-in first-out queue. Its object is active exactly while it has toasts to show; it shows them one
// after another, each to its end, from one routine started when a toast arrives while the kind is idle.
#include "engine/Component.h"
#include "engine/RoutineHandle.h"

#include <any>
#include <deque>
#include <memory>

namespace game {

class UIToast : public engine::Component {
public:
    struct ToastData {
        ToastData(std::any object, float toastDuration) : obj(std::move(object)), duration(toastDuration) {}
        std::any obj;    // the message text, or the services::Achievement
        float duration;  // seconds fully shown
    };
    using ToastDataPtr = std::shared_ptr<ToastData>;

    // Queues a toast; the kind starts showing when it was idle.
    ToastDataPtr Enqueue(std::any data, float toastDuration);
    virtual void ForceHideToast(const ToastDataPtr& data) = 0;

    [[nodiscard]] std::size_t queued() const { return toestDataQueue_.size(); }
    [[nodiscard]] bool isShowing() const { return processing_; }

    void onEnable() override;

protected:
    virtual engine::Routine ProcessQueueRoutine();
    virtual engine::Routine ShowToastRoutine(ToastDataPtr data) = 0;

private:
    engine::RoutineHandle processQueueRoutine_;
    bool processing_ = false;
    std::deque<ToastDataPtr> toestDataQueue_;
};

}  // namespace game
