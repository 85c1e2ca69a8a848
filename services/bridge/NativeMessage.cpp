/*
 * Turns the JSON text or parsed map of a native message into a NativeMessage, and a data map back
 * into JSON text. parse deals with broken JSON and a root that is no object, then hands the map to
 * fromMap, which makes all checks on the single keys. Every fault leaves as an exception, so a
 * caller gets a whole message or none.
 */
#include "services/bridge/NativeMessage.h"

#include "engine/Json.h"

#include <fmt/format.h>

#include <array>

namespace services {
namespace {

std::int32_t readInt(const engine::Map& envelope, std::string_view key) {
    const engine::Value* value = envelope.find(key);
    if (value == nullptr) {
        throw engine::KeyNotFound(fmt::format("native message has no key \"{}\"", key));
    }
    if (!value->isInteger()) {
        throw engine::TypeError(
            fmt::format("native message key \"{}\" is a {}, not an integer", key, value->kindName()));
    }
    // An integer may be stored in 64 bits, so the kind check alone is not enough: 3000000000 is an
    // integer but exceeds 2147483647. The error is thrown again to add the key and the full value,
    // which toLong can still read.
    try {
        return value->toInt();
    } catch (const engine::OverflowError&) {
        throw engine::OverflowError(
            fmt::format("native message key \"{}\" ({}) does not fit 32 bits", key, value->toLong()));
    }
}

}  // namespace

NativeMessage NativeMessage::fromMap(const engine::Map& envelope) {
    NativeMessage message;
    // Read in this order so that the first fault named is the first key in the envelope's definition.
    const std::array<std::pair<std::string_view, std::int32_t NativeMessage::*>, 5> fields{{
        {"co", &NativeMessage::component},
        {"c", &NativeMessage::command},
        {"r", &NativeMessage::reqId},
        {"a1", &NativeMessage::arg1},
        {"a2", &NativeMessage::arg2},
    }};
    for (const auto& [key, field] : fields) {
        message.*field = readInt(envelope, key);
    }
    // "d" must be present even when there is no data. A null leaves message.data empty, while {}
    // gives a map without entries; the two compare as different messages.
    const engine::Value* data = envelope.find("d");
    if (data == nullptr) {
        throw engine::KeyNotFound("native message has no key \"d\"");
    }
    if (data->isMap()) {
        message.data = data->asMap();
    } else if (!data->isNull()) {
        throw engine::TypeError(
            fmt::format("native message key \"d\" is a {}, not an object or null", data->kindName()));
    }
    return message;
}

NativeMessage NativeMessage::parse(std::string_view text) {
    engine::Value root;
    try {
        root = engine::json::parse(text);
    } catch (const engine::JsonError& error) {
        throw engine::JsonError(fmt::format("native message is not valid JSON: {}", error.what()));
    }
    if (!root.isMap()) {
        throw engine::TypeError(fmt::format("native message is a {}, not a JSON object", root.kindName()));
    }
    return fromMap(root.asMap());
}

std::optional<std::string> NativeMessage::dataText(const engine::Map* data) {
    if (data == nullptr) {
        return std::nullopt;
    }
    return engine::json::write(engine::Value(*data));
}

}  // namespace services
