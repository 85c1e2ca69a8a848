#pragma once
// BaseComp: the base of every platform component. A request that expects an answer stores its callbacks
// under a new request id (counted from 1 per component, never reused); the reply takes them out, so each
// request is answered at most once.

#include "engine/Value.h"

#include <any>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace services {

class NComm;

class BaseComp {
public:
    static constexpr std::int32_t OK = 1;
    static constexpr std::int32_t ERROR = 2;

    BaseComp(std::int32_t commId, NComm& nComm);
    virtual ~BaseComp() = default;
    BaseComp(const BaseComp&) = delete;
    BaseComp& operator=(const BaseComp&) = delete;

    [[nodiscard]] std::int32_t getCommId() const { return commId; }
    [[nodiscard]] NComm& getNComm() const { return nComm; }

    // A reply or event of this component. The base does nothing; every component overrides it.
    virtual void handleCommand(std::int32_t command, std::int32_t reqId, std::int32_t arg1, std::int32_t arg2,
                               const engine::Map* data);

    // Stores the callbacks under the next request id and returns that id (1 for the first request).
    std::int32_t addCallbacks(std::vector<std::any> values);
    template <typename... Callbacks>
    std::int32_t addCallbacksOf(Callbacks... values) {
        return addCallbacks(std::vector<std::any>{std::any(std::move(values))...});
    }

    // Takes the callbacks stored under reqId out of the table; engine::KeyNotFound when none are pending.
    std::vector<std::any> getCallbacks(std::int32_t reqId);

    // Takes the array out of the table and returns element index as a T (an empty T when the element is
    // empty); std::bad_any_cast when it holds another type, std::out_of_range past the end.
    template <typename T>
    T getCallback(std::int32_t reqId, std::size_t index) {
        std::vector<std::any> values = getCallbacks(reqId);
        const std::any& value = values.at(index);
        if (!value.has_value()) {
            return T{};
        }
        return std::any_cast<T>(value);
    }

    [[nodiscard]] bool hasPendingRequest(std::int32_t reqId) const { return callbacks.contains(reqId); }
    [[nodiscard]] std::size_t pendingRequestCount() const { return callbacks.size(); }

    // The value under key as a 32-bit integer, accepting both stored widths (overflow-checked).
    static std::int32_t getIntKey(const engine::Map& data, std::string_view key);

    void send(std::int32_t command, std::int32_t reqId);
    void send(std::int32_t command, std::int32_t reqId, const engine::Map* data);
    void send(std::int32_t command, std::int32_t reqId, std::int32_t arg1, std::int32_t arg2,
              const engine::Map* data);

protected:
    NComm& nComm;
    const std::int32_t commId;
    std::int32_t requestCount = 0;
    std::unordered_map<std::int32_t, std::vector<std::any>> callbacks;
};

}  // namespace services
