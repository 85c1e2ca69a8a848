#pragma once
// StringCipher: the password-based cipher of the storages. A text is encrypted with AES-256-CBC/PKCS#7
// under a key derived from the pass phrase (PBKDF2-HMAC-SHA1, 1000 iterations), and the result is given
// as standard Base64; the initialisation vector is not stored with it.
//
// Salt and initialisation vector are fixed for the life of the product (data written with one pair cannot
// be read with another), so equal texts under one pass phrase give equal cipher texts: the storages rely
// on that to skip writing an unchanged document. This is obfuscation of saves, not protection against
// someone who holds the program: the parameters ship with it and nothing authenticates the cipher text.
//
// The key of a pass phrase is derived once (deliberately slow) and kept in memory for later calls; all
// functions are safe to call from any thread at the same time. Call them from worker threads: a first
// derivation takes its time.

#include "services/Settings.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace services {

// Data that cannot go through the cipher: a cipher text that is not Base64, not a whole number of blocks,
// has bad padding (the usual sign of a wrong pass phrase) or deciphers to bytes that are not UTF-8; or a
// plain text that is not UTF-8. The storages treat it as unreadable data. A broken build (missing or
// invalid cipher settings) raises SettingsError instead, which must not pass for unreadable data.
class CipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The two fixed parameters of the cipher.
struct CipherParameters {
    static constexpr std::size_t kSaltSize = 8;
    static constexpr std::size_t kInitVectorSize = 16;

    std::string salt;             // kSaltSize bytes
    std::string initVectorBytes;  // the UTF-8 bytes of a fixed text, kInitVectorSize of them

    // From "cipher.salt" (an array of 8 integers 0..255) and "cipher.iv" (a text of 16 UTF-8 bytes);
    // SettingsError when either is missing, ill-typed or of the wrong size.
    static CipherParameters fromSettings(const Settings& settings);
};

class StringCipher {
public:
    static constexpr int kIterations = 1000;
    static constexpr std::size_t kKeySize = 32;

    // The Base64 cipher text of plainText (UTF-8) under passPhrase (its UTF-8 bytes are the password).
    static std::string Encrypt(std::string_view plainText, std::string_view passPhrase);
    // The text of a cipher text made by Encrypt under the same pass phrase; CipherError when it cannot be
    // deciphered. A wrong pass phrase almost always raises; rarely its garbage passes the padding and
    // UTF-8 checks and comes back as text.
    static std::string Decrypt(std::string_view cipherText, std::string_view passPhrase);

    // The same with given parameters instead of the build's.
    static std::string Encrypt(std::string_view plainText, std::string_view passPhrase,
                               const CipherParameters& parameters);
    // Encrypt for a text known to be UTF-8 already (JSON from engine::json's writer, which writes no
    // other), without checking it again.
    static std::string EncryptUtf8(std::string_view plainText, std::string_view passPhrase);
    static std::string EncryptUtf8(std::string_view plainText, std::string_view passPhrase,
                                   const CipherParameters& parameters);
    static std::string Decrypt(std::string_view cipherText, std::string_view passPhrase,
                               const CipherParameters& parameters);

    // The build's parameters, read from Settings::build() and checked on first use.
    static const CipherParameters& parameters();
};

}  // namespace services
