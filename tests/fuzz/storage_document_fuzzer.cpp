// Fuzzes the reading of a stored document: the text a storage finds in its file, in the saved games or at a
// provider is outside data. The first byte picks the form; the rest is the stored text:
//   0: a plain document (a storage without pass phrase)
//   1: an encrypted document (the text is taken as the stored cipher text)
//   2: the rest is encrypted first, so that the JSON reader is reached through the cipher
// Whatever reads must write back and read again to the same document, and its transaction logs must decode
// or be refused, never crash.

#include "engine/Json.h"
#include "services/storage/StorageDocument.h"
#include "services/storage/StringCipher.h"
#include "services/storage/TransactionLog.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

const std::string kPass = "fuzzing-phrase-0019";

void checkLogs(const engine::Map& document) {
    for (const auto& [key, value] : document) {
        if (!key.starts_with("i|d") || !value.isString()) {
            continue;
        }
        services::TransactionLog::Entries entries;
        std::int32_t sum = 0;
        if (services::TransactionLog::decode(value.asString(), entries, sum) &&
            services::TransactionLog::valueOf(entries) != sum) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int form = data[0] % 3;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::optional<std::string> password;
    if (form != 0) {
        password = kPass;
    }
    if (form == 2) {
        try {
            text = services::StringCipher::Encrypt(text, kPass);
        } catch (const services::CipherError&) {
            return 0;  // the cipher takes UTF-8 texts only, as every stored document is
        }
    }
    std::string why;
    const std::optional<engine::Map> document = services::StorageDocument::decode(text, password, &why);
    if (!document) {
        if (why.empty()) {
            __builtin_trap();  // a refusal always says why
        }
        return 0;
    }
    checkLogs(*document);
    // What was read is written back and reads again as the same document.
    const std::string stored = services::StorageDocument::encode(*document, password);
    const std::optional<engine::Map> again = services::StorageDocument::decode(stored, password);
    if (!again || !(*again == *document)) {
        __builtin_trap();
    }
    return 0;
}
