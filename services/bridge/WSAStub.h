#pragma once
// WSAStub: the companion of the Windows Store backend. The Windows Store side is not part of this program,
// so the companion is empty: requests go nowhere and it reports a touch phone that is no console.

#include "engine/Value.h"

#include <cstdint>

namespace services {

class NComm;

class WSAStub {
public:
    explicit WSAStub(NComm& bridge) : commInt(bridge) {}

    void onHandleCommand(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
                         std::int32_t arg2, const engine::Map* data);
    void onUpdate();

    static bool isRunningOnPhone() { return true; }
    static bool isTouchCapable() { return true; }
    static bool isConsole() { return false; }

    // The bridge its replies would go to.
    [[nodiscard]] NComm& bridge() const { return commInt; }

private:
    NComm& commInt;
};

}  // namespace services
