#pragma once
// A bridge backend for tests: records every request it is asked to send, and lets the test deliver
// replies through the same dispatch a platform's reply takes. An optional responder answers inside send,
// the way the local backend does.

#include "engine/Value.h"
#include "services/bridge/NComm.h"
#include "services/bridge/NativeMessage.h"

#include <functional>
#include <optional>
#include <vector>

namespace testing_support {

class RecordingBackend : public services::NComm {
public:
    using Responder = std::function<void(RecordingBackend&, const services::NativeMessage&)>;

    RecordingBackend() { initListener(); }

    void send(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
              std::int32_t arg2, const engine::Map* data) override {
        services::NativeMessage message{component, command, reqId, arg1, arg2,
                                        data ? std::optional<engine::Map>(*data) : std::nullopt};
        sent.push_back(message);
        if (responder) {
            responder(*this, message);
        }
    }

    // Delivers a reply as the platform would.
    void reply(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1 = 1,
               std::int32_t arg2 = 0, std::optional<engine::Map> data = std::nullopt) {
        onNativeMessage(component, command, reqId, arg1, arg2, data ? &*data : nullptr);
    }

    [[nodiscard]] const services::NativeMessage& last() const { return sent.back(); }

    std::vector<services::NativeMessage> sent;
    Responder responder;

protected:
    void initListener() override {}
};

}  // namespace testing_support
