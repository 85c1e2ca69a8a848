/*
 * Turns text into Base64 cipher text and back; the overloads without parameters forward to those
 * that take them, supplying the build's own. Both directions get their key from deriveKey, which
 * shares one cache among all threads, and hand it with the initialisation vector to
 * engine::crypto. Crypto errors and failed UTF-8 checks leave as CipherError, while a
 * SettingsError passes through unchanged. No set-up call is needed, since parameters and cache
 * come into being on first use.
 */
#include "services/storage/StringCipher.h"

#include "engine/Crypto.h"
#include "engine/Utf8.h"

#include <fmt/format.h>

#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace services {
namespace {

// The derivation is deliberately slow and its result depends on nothing but the pass phrase and the salt,
// so each pair is derived once. Few pairs ever occur (one pass phrase per storage and signed-in user); the
// bound only keeps an unexpected stream of them from growing the cache without end.
constexpr std::size_t kMaxCachedKeys = 32;

// Looks the pair up under the lock, derives outside it, then locks again to store. Two threads
// that miss together both derive, which costs time but gives the same key.
std::string deriveKey(std::string_view passPhrase, const CipherParameters& parameters) {
    static std::mutex lock;
    static std::map<std::pair<std::string, std::string>, std::string, std::less<>> keys;
    std::pair<std::string, std::string> id(passPhrase, parameters.salt);
    {
        // This guard ends with its block, so a slow derivation never holds up threads whose key is
        // already cached.
        const std::lock_guard guard(lock);
        if (const auto found = keys.find(id); found != keys.end()) {
            return found->second;
        }
    }
    std::string key = engine::crypto::pbkdf2Sha1(passPhrase, parameters.salt, StringCipher::kIterations,
                                                 StringCipher::kKeySize);
    const std::lock_guard guard(lock);
    // A full cache is emptied whole: with 32 pairs held, storing another leaves just that one.
    // Callers hold copies of their keys, so clearing cannot pull one away from them.
    if (keys.size() >= kMaxCachedKeys) {
        keys.clear();
    }
    // If another thread stored this pair in the meantime, emplace keeps its equal entry.
    keys.emplace(std::move(id), key);
    return key;
}

}  // namespace

CipherParameters CipherParameters::fromSettings(const Settings& settings) {
    CipherParameters parameters{settings.bytes("cipher.salt"), settings.text("cipher.iv")};
    if (parameters.salt.size() != kSaltSize) {
        throw SettingsError(fmt::format("setting \"cipher.salt\" must hold {} bytes, not {}", kSaltSize,
                                        parameters.salt.size()));
    }
    // The size counts bytes, not characters: 16 characters of which one takes two bytes make 17
    // and are refused.
    if (parameters.initVectorBytes.size() != kInitVectorSize) {
        throw SettingsError(fmt::format("setting \"cipher.iv\" must be a text of {} UTF-8 bytes, not {}",
                                        kInitVectorSize, parameters.initVectorBytes.size()));
    }
    return parameters;
}

// The static is initialised by one thread while others wait. If fromSettings throws, it stays
// uninitialised, so the next call tries again.
const CipherParameters& StringCipher::parameters() {
    static const CipherParameters fixed = CipherParameters::fromSettings(Settings::build());
    return fixed;
}

std::string StringCipher::Encrypt(std::string_view plainText, std::string_view passPhrase) {
    return Encrypt(plainText, passPhrase, parameters());
}

std::string StringCipher::Decrypt(std::string_view cipherText, std::string_view passPhrase) {
    return Decrypt(cipherText, passPhrase, parameters());
}

std::string StringCipher::Encrypt(std::string_view plainText, std::string_view passPhrase,
                                  const CipherParameters& parameters) {
    // Refused here because Decrypt would refuse the result: a save that is written but can never be read.
    if (const auto invalid = engine::utf8::firstInvalid(plainText)) {
        throw CipherError(fmt::format("cannot encrypt: text is not UTF-8 (byte {})", *invalid));
    }
    return EncryptUtf8(plainText, passPhrase, parameters);
}

std::string StringCipher::EncryptUtf8(std::string_view plainText, std::string_view passPhrase) {
    return EncryptUtf8(plainText, passPhrase, parameters());
}

// The caller answers for the UTF-8: other bytes would be encrypted without complaint, and Decrypt
// would then refuse them.
std::string StringCipher::EncryptUtf8(std::string_view plainText, std::string_view passPhrase,
                                      const CipherParameters& parameters) {
    try {
        return engine::crypto::aes256CbcEncryptBase64(plainText, deriveKey(passPhrase, parameters),
                                                      parameters.initVectorBytes);
    } catch (const engine::crypto::CryptoError& e) {
        throw CipherError(fmt::format("cannot encrypt: {}", e.what()));
    }
}

std::string StringCipher::Decrypt(std::string_view cipherText, std::string_view passPhrase,
                                  const CipherParameters& parameters) {
    std::string plain;
    try {
        plain =
            engine::crypto::aes256CbcDecrypt(engine::crypto::base64Decode(cipherText),
                                             deriveKey(passPhrase, parameters), parameters.initVectorBytes);
    } catch (const engine::crypto::CryptoError& e) {
        throw CipherError(fmt::format("cannot decrypt: {}", e.what()));
    }
    // Padding can come out valid by chance under a wrong key, so the bytes are checked before they
    // are handed on as text.
    if (const auto invalid = engine::utf8::firstInvalid(plain)) {
        throw CipherError(fmt::format("cannot decrypt: deciphered bytes are not UTF-8 (byte {})", *invalid));
    }
    return plain;
}

}  // namespace services
