#pragma once
// ScreenAspectChangeDetector: compares the screen's shape every frame and raises two static events when it
// changes: OnAspectChanged(aspect) on any exact change of width / height, then, in the same frame,
// OnOrientationChanged(orientation) when the wider side changed. One per process: it survives scene loads
// and a later duplicate destroys its own object. The events exist before any detector, so listeners may
// subscribe (when enabled) and unsubscribe (when disabled) at any time.

#include "core/ScreenOrientation.h"
#include "engine/Component.h"

#include <functional>
#include <memory>
#include <vector>

namespace core {

// A multicast event keyed by its listener's address: add(owner, call), remove(owner). A firing calls the
// listeners registered when it began, in the order they were added.
template <class Arg>
class ScreenEvent {
public:
    void add(const void* owner, std::function<void(Arg)> call) {
        auto next = std::make_shared<List>(listeners_ ? *listeners_ : List{});
        next->push_back({owner, std::move(call)});
        listeners_ = std::move(next);
    }
    void remove(const void* owner) {
        if (!listeners_) {
            return;
        }
        auto next = std::make_shared<List>(*listeners_);
        std::erase_if(*next, [owner](const Entry& e) { return e.owner == owner; });
        listeners_ = std::move(next);
    }
    void fire(Arg value) const {
        const std::shared_ptr<const List> snapshot = listeners_;
        if (snapshot) {
            for (const Entry& e : *snapshot) {
                e.call(value);
            }
        }
    }
    [[nodiscard]] std::size_t size() const { return listeners_ ? listeners_->size() : 0; }

private:
    struct Entry {
        const void* owner;
        std::function<void(Arg)> call;
    };
    using List = std::vector<Entry>;
    std::shared_ptr<const List> listeners_;
};

class ScreenAspectChangeDetector : public engine::Component {
public:
    using OnScreenOrientationChangedEvent = ScreenEvent<ScreenOrientation>;
    using OnScreenAspectRatioChangedEvent = ScreenEvent<float>;

    static inline OnScreenOrientationChangedEvent OnOrientationChanged;
    static inline OnScreenAspectRatioChangedEvent OnAspectChanged;

    static ScreenAspectChangeDetector* Instance() { return instance; }

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    static inline ScreenAspectChangeDetector* instance = nullptr;
    float lastFrameAspectRatio = 0.0f;
    ScreenOrientation lastFrameScreenOrientation = ScreenOrientation::Portrait;
};

}  // namespace core
