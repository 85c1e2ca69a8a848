#pragma once
// The recording backend with components put in place by the test, and optionally with the receiver object
// the device backends make.

#include "support/RecordingBackend.h"

#include <memory>

namespace testing_support {

class TestBridge : public RecordingBackend {
public:
    explicit TestBridge(bool withReceiver = false) {
        if (withReceiver) {
            initNativeCoreBehaviourListener();
        }
    }

    template <typename T>
    T& install(std::int32_t id) {
        auto made = std::make_unique<T>(id, *this);
        T& component = *made;
        loadedComponents[id] = std::move(made);
        return component;
    }

    void onUpdate() override { ++updates; }

    int updates = 0;
};

}  // namespace testing_support
