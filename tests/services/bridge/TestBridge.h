#pragma once
// The recording backend with components put in place by the test.

#include "support/RecordingBackend.h"

#include <memory>

namespace testing_support {

class TestBridge : public RecordingBackend {
public:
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
