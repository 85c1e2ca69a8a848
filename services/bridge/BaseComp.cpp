/*
 * Keeps the table of pending callbacks and stamps outgoing requests with the component's id. A
 * caller stores callbacks with addCallbacks, sends the returned id, and takes them back with
 * getCallbacks when the reply arrives. The shorter send overloads fill in zeros and end in the
 * full one, which reaches the bridge.
 */
#include "services/bridge/BaseComp.h"

#include "services/bridge/NComm.h"

#include <fmt/format.h>

namespace services {

BaseComp::BaseComp(std::int32_t id, NComm& bridge) : nComm(bridge), commId(id) {}

void BaseComp::handleCommand(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const engine::Map*) {}

std::int32_t BaseComp::addCallbacks(std::vector<std::any> values) {
    // Incremented before use, so the first id is 1 and 0 can stand for a request without
    // callbacks.
    ++requestCount;
    callbacks[requestCount] = std::move(values);
    return requestCount;
}

std::vector<std::any> BaseComp::getCallbacks(std::int32_t reqId) {
    auto found = callbacks.find(reqId);
    if (found == callbacks.end()) {
        throw engine::KeyNotFound(fmt::format("No request {} is pending in component {}", reqId, commId));
    }
    // Moved out before the erase, which destroys the table's entry and would take the callbacks
    // with it.
    std::vector<std::any> values = std::move(found->second);
    callbacks.erase(found);
    return values;
}

std::int32_t BaseComp::getIntKey(const engine::Map& data, std::string_view key) {
    return data.at(key).toInt();
}

void BaseComp::send(std::int32_t command, std::int32_t reqId) {
    send(command, reqId, 0, 0, nullptr);
}

void BaseComp::send(std::int32_t command, std::int32_t reqId, const engine::Map* data) {
    send(command, reqId, 0, 0, data);
}

void BaseComp::send(std::int32_t command, std::int32_t reqId, std::int32_t arg1, std::int32_t arg2,
                    const engine::Map* data) {
    nComm.send(commId, command, reqId, arg1, arg2, data);
}

}  // namespace services
