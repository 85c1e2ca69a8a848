/*
 * Looks up and checks values in reply data before they are converted. find folds no data, a
 * missing key and a null value into nullptr, while required throws for each with its own message;
 * the typed reads build on one of the two and then check the kind, so that a wrong kind is
 * reported with its key. Results returned as references or pointers point into the caller's map or
 * list, which must outlive them.
 */
#include "services/bridge/ReplyData.h"

#include <fmt/format.h>

namespace services {

// Differs from has, which is true for a key that holds null.
const engine::Value* ReplyData::find(const engine::Map* data, std::string_view key) {
    if (data == nullptr) {
        return nullptr;
    }
    const engine::Value* value = data->find(key);
    if (value == nullptr || value->isNull()) {
        return nullptr;
    }
    return value;
}

// Missing data or a missing key throws KeyNotFound, but a key that is present with null throws
// TypeError.
const engine::Value& ReplyData::required(const engine::Map* data, std::string_view key) {
    if (data == nullptr) {
        throw engine::KeyNotFound(fmt::format("no data for the required key \"{}\"", key));
    }
    const engine::Value* value = data->find(key);
    if (value == nullptr) {
        throw engine::KeyNotFound(fmt::format("missing key \"{}\"", key));
    }
    if (value->isNull()) {
        throw engine::TypeError(fmt::format("key \"{}\" is null", key));
    }
    return *value;
}

const std::string& ReplyData::text(const engine::Map* data, std::string_view key) {
    const engine::Value& value = required(data, key);
    if (!value.isString()) {
        throw engine::TypeError(fmt::format("key \"{}\" holds a {}, not a text", key, value.kindName()));
    }
    return value.asString();
}

std::int32_t ReplyData::int32(const engine::Map* data, std::string_view key) {
    const engine::Value& value = required(data, key);
    if (!value.isInteger()) {
        throw engine::TypeError(fmt::format("key \"{}\" holds a {}, not an integer", key, value.kindName()));
    }
    // An OverflowError passes through unchanged here; unlike readInt for the envelope, nothing
    // adds the key to it.
    return value.toInt();
}

std::int64_t ReplyData::int64(const engine::Map* data, std::string_view key) {
    const engine::Value& value = required(data, key);
    if (!value.isInteger()) {
        throw engine::TypeError(fmt::format("key \"{}\" holds a {}, not an integer", key, value.kindName()));
    }
    return value.toLong();
}

// Only the list itself is checked; its elements are left to texts or maps.
const engine::List& ReplyData::list(const engine::Map* data, std::string_view key) {
    const engine::Value& value = required(data, key);
    if (!value.isList()) {
        throw engine::TypeError(fmt::format("key \"{}\" holds a {}, not a list", key, value.kindName()));
    }
    return value.asList();
}

// Returns a copy, so unlike text the result does not depend on the map.
std::optional<std::string> ReplyData::optionalText(const engine::Map* data, std::string_view key) {
    const engine::Value* value = find(data, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->isString()) {
        throw engine::TypeError(fmt::format("key \"{}\" holds a {}, not a text", key, value->kindName()));
    }
    return value->asString();
}

// One element of another kind throws and discards the whole result, so no shortened list is
// returned.
std::vector<std::string> ReplyData::texts(const engine::List& values) {
    std::vector<std::string> result;
    result.reserve(values.size());
    for (const engine::Value& value : values) {
        if (!value.isString()) {
            throw engine::TypeError(fmt::format("list element is a {}, not a text", value.kindName()));
        }
        result.push_back(value.asString());
    }
    return result;
}

// The pointers refer to the elements of values, so the list must stay alive and unchanged while
// they are used; passing a temporary list would leave them dangling.
std::vector<const engine::Map*> ReplyData::maps(const engine::List& values) {
    std::vector<const engine::Map*> result;
    result.reserve(values.size());
    for (const engine::Value& value : values) {
        if (!value.isMap()) {
            throw engine::TypeError(fmt::format("list element is a {}, not a map", value.kindName()));
        }
        result.push_back(&value.asMap());
    }
    return result;
}

}  // namespace services
