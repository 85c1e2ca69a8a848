#pragma once
// Android: the bridge backend for Android. Requests go to the static method "onMessage" of the Java class
// com.velmarrow.anative.ANative; replies come back as texts to the receiver object.

#include "services/bridge/AndroidNativeComm.h"
#include "services/bridge/NComm.h"

#include <memory>
#include <string>
#include <string_view>

namespace services {

class Android : public NComm {
public:
    static constexpr std::string_view JAVA_CLASS = "com.velmarrow.anative.ANative";
    static constexpr std::string_view JAVA_METHOD = "onMessage";

    Android() { initListener(); }

    // Without the Java class every request is dropped; the first drop is logged with the reason.
    void send(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
              std::int32_t arg2, const engine::Map* data) override;

    [[nodiscard]] bool hasJavaClass() const { return aNative != nullptr; }

protected:
    void initListener() override;

private:
    std::unique_ptr<AndroidNativeComm::JavaClass> aNative;
    // Why aNative is empty, for the one log line of the first dropped request.
    std::string unavailable;
    bool dropLogged = false;
};

}  // namespace services
