#include "services/storage/StorageDocument.h"

#include "engine/Json.h"
#include "services/storage/Crypt.h"

namespace services {

std::string StorageDocument::toJson(const engine::Map& document) {
    return engine::json::write(document);
}

std::string StorageDocument::encode(const engine::Map& document, const std::optional<std::string>& password) {
    std::string json = toJson(document);
    if (!password) {
        return json;
    }
    return Crypt::encryptUtf8(json, *password);
}

std::optional<engine::Map> StorageDocument::decode(std::string_view stored,
                                                   const std::optional<std::string>& password,
                                                   std::string* why) {
    std::string json;
    if (password) {
        try {
            json = Crypt::decrypt(stored, *password);
        } catch (const std::exception& e) {
            if (why) {
                *why = std::string("it does not decrypt: ") + e.what();
            }
            return std::nullopt;
        }
        stored = json;
    }
    engine::Value parsed;
    try {
        parsed = engine::json::parse(stored);
    } catch (const std::exception& e) {
        if (why) {
            *why = std::string("it is not JSON: ") + e.what();
        }
        return std::nullopt;
    }
    if (!parsed.isMap()) {
        if (why) {
            *why = std::string("its JSON is a ") + parsed.kindName() + ", not an object";
        }
        return std::nullopt;
    }
    return std::move(parsed.asMap());
}

}  // namespace services
