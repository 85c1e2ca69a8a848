#pragma once
// WSA: the bridge backend for the Windows Store. Requests go to WSAStub with their data map as it is;
// replies come back as texts to the receiver object.

#include "services/bridge/NComm.h"
#include "services/bridge/WSAStub.h"

#include <memory>

namespace services {

class WSA : public NComm {
public:
    WSA() { initListener(); }

    void send(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
              std::int32_t arg2, const engine::Map* data) override;
    void onUpdate() override;

    // What WSAStub reported when the backend was set up; false before that.
    static bool isRunningOnPhone() { return isPhone; }
    static bool isTouchCapable() { return isTouch; }
    static bool isConsole() { return isPlatformConsole; }

protected:
    void initListener() override;

private:
    std::unique_ptr<WSAStub> wsaComm;

    static bool isPhone;
    static bool isTouch;
    static bool isPlatformConsole;
};

}  // namespace services
