#pragma once
// One message across the native bridge, in either direction.

#include "engine/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace services {

struct NativeMessage {
    std::int32_t component = 0;
    // Game to native: a command number of the component; native to game: a reply number.
    std::int32_t command = 0;
    // 0 when no reply is awaited or the reply is not tied to a request.
    std::int32_t reqId = 0;
    // In replies 1 means success or true; readers take any other value as false.
    std::int32_t arg1 = 0;
    std::int32_t arg2 = 0;
    std::optional<engine::Map> data;

    // Parses the incoming form: one JSON object with exactly the keys "co", "c", "r", "a1", "a2" (JSON
    // integers that fit 32 bits) and "d" (an object or null). Throws engine::TypeError, OverflowError,
    // KeyNotFound or engine::JsonError naming what was wrong; nothing partial is returned.
    static NativeMessage parse(std::string_view text);
    // The same envelope as an already parsed map (the macOS listener hands maps over). Integers may be
    // stored in either width.
    static NativeMessage fromMap(const engine::Map& envelope);

    // The outgoing form of a data map: one JSON object text, or none when there is no map (an empty map
    // is "{}").
    static std::optional<std::string> dataText(const engine::Map* data);

    friend bool operator==(const NativeMessage&, const NativeMessage&) = default;
};

}  // namespace services
