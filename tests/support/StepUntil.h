#pragma once
// Frame stepping for tests that wait on work finishing elsewhere (worker threads, a loopback server).

#include "engine/HeadlessDriver.h"

#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

// Steps frames until the condition holds; false when it still does not after ten seconds.
inline bool stepUntil(engine::HeadlessDriver& driver, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        driver.step();
        // Gives the other threads the processor between frames rather than spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace testing_support
