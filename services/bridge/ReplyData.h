#pragma once
// ReplyData: typed reads of the data map of a native reply or event. The data is outside input, so every
// read of a required key throws (engine::KeyNotFound, engine::TypeError, engine::OverflowError) when the key
// is missing, null or of the wrong kind; the components catch that where a reply is decoded and turn it into
// the reply's failure value or a logged drop. Optional keys treat a null value like a missing key.

#include "engine/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

class ReplyData {
public:
    // The value under key, or nullptr when there is no data, no such key or the value is null.
    static const engine::Value* find(const engine::Map* data, std::string_view key);
    static bool has(const engine::Map* data, std::string_view key) {
        return data != nullptr && data->contains(key);
    }

    // Required reads.
    static const engine::Value& required(const engine::Map* data, std::string_view key);
    static const std::string& text(const engine::Map* data, std::string_view key);
    // Either integer width, narrowed with an overflow check.
    static std::int32_t int32(const engine::Map* data, std::string_view key);
    static std::int64_t int64(const engine::Map* data, std::string_view key);
    static const engine::List& list(const engine::Map* data, std::string_view key);

    // Optional reads: nullopt when missing or null, a TypeError when present with another kind.
    static std::optional<std::string> optionalText(const engine::Map* data, std::string_view key);

    // Every element must be a text.
    static std::vector<std::string> texts(const engine::List& values);
    // Every element must be a map.
    static std::vector<const engine::Map*> maps(const engine::List& values);
};

}  // namespace services
