#pragma once
// StorageDocument: the stored form of a storage. The document map is written as one JSON object with its
// keys in insertion order; with a password that JSON text is encrypted (Crypt) and the Base64 cipher text is
// stored, without one the JSON text itself is stored.

#include "engine/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace services {

class StorageDocument {
public:
    // The JSON text of a document. Throws engine::JsonError when a value cannot be written.
    static std::string toJson(const engine::Map& document);
    // The stored text of a document. Throws what the JSON writer or the cipher throws.
    static std::string encode(const engine::Map& document, const std::optional<std::string>& password);
    // The document of a stored text, or nullopt when it cannot be read: not Base64, wrong password, not
    // JSON, or JSON that is not an object. *why, when given, names the fault.
    static std::optional<engine::Map> decode(std::string_view stored,
                                             const std::optional<std::string>& password,
                                             std::string* why = nullptr);
};

}  // namespace services
