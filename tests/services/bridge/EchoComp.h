#pragma once
// A platform component for bridge tests: one request whose reply hands arg1 to the request's callback.

#include "services/bridge/BaseComp.h"

#include <functional>

namespace testing_support {

class EchoComp : public services::BaseComp {
public:
    using Answer = std::function<void(std::int32_t)>;
    static constexpr std::int32_t ASK = 1;
    static constexpr std::int32_t R_ANSWER = 1;

    EchoComp(std::int32_t id, services::NComm& bridge) : BaseComp(id, bridge) {}

    std::int32_t ask(Answer cb) {
        const std::int32_t reqId = addCallbacksOf(std::move(cb));
        send(ASK, reqId);
        return reqId;
    }

    void handleCommand(std::int32_t command, std::int32_t reqId, std::int32_t arg1, std::int32_t,
                       const engine::Map*) override {
        ++handled;
        if (command == R_ANSWER) {
            getCallback<Answer>(reqId, 0)(arg1);
        }
    }

    // Replies and events handed to this component.
    int handled = 0;
};

}  // namespace testing_support
