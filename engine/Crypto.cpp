#include "engine/Crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <array>
#include <climits>
#include <memory>

#include <fmt/format.h>

namespace engine::crypto {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// OpenSSL takes int sizes; larger inputs go through in pieces of these sizes (multiples of 3, 4 and 16).
constexpr std::size_t kEncodeChunk = 3u << 20;
constexpr std::size_t kDecodeChunk = 4u << 20;
constexpr std::size_t kCipherChunk = 1u << 30;

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kBlockSize = 16;

// Throws CryptoError with the library's own reason appended, and empties the thread's OpenSSL error queue:
// a stale entry there makes later, unrelated OpenSSL users on this thread (TLS in HTTP) report failures.
[[noreturn]] void fail(std::string_view what) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) {
        throw CryptoError(std::string(what));
    }
    std::array<char, 256> reason{};
    ERR_error_string_n(code, reason.data(), reason.size());
    throw CryptoError(fmt::format("{} ({})", what, reason.data()));
}

const unsigned char* bytesOf(std::string_view s) {
    // Some OpenSSL paths reject a null pointer even with a zero length.
    static const unsigned char empty = 0;
    return s.empty() ? &empty : reinterpret_cast<const unsigned char*>(s.data());
}

unsigned char* bytesOf(std::string& s) {
    return reinterpret_cast<unsigned char*>(s.data());
}

int intSize(std::size_t n, std::string_view what) {
    if (n > static_cast<std::size_t>(INT_MAX)) {
        throw CryptoError(fmt::format("{} is too long ({} bytes)", what, n));
    }
    return static_cast<int>(n);
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext(std::string_view key32, std::string_view iv16, bool encrypt) {
    if (key32.size() != kKeySize) {
        throw CryptoError(fmt::format("AES-256 key must be {} bytes, not {}", kKeySize, key32.size()));
    }
    if (iv16.size() != kBlockSize) {
        throw CryptoError(
            fmt::format("AES initialisation vector must be {} bytes, not {}", kBlockSize, iv16.size()));
    }
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context) {
        fail("cannot create a cipher context");
    }
    // PKCS#7 padding is the EVP default.
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, bytesOf(key32), bytesOf(iv16),
                          encrypt ? 1 : 0) != 1) {
        fail("cannot start AES-256-CBC");
    }
    return context;
}

// Runs input through an initialised context and finishes it; the output never exceeds input + one block.
std::string runCipher(EVP_CIPHER_CTX* context, std::string_view input, std::string_view finalFault) {
    std::string output(input.size() + kBlockSize, '\0');
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < input.size(); offset += kCipherChunk) {
        const std::string_view piece = input.substr(offset, kCipherChunk);
        int produced = 0;
        if (EVP_CipherUpdate(context, bytesOf(output) + written, &produced, bytesOf(piece),
                             static_cast<int>(piece.size())) != 1) {
            fail("AES-256-CBC failed");
        }
        written += static_cast<std::size_t>(produced);
    }
    int produced = 0;
    if (EVP_CipherFinal_ex(context, bytesOf(output) + written, &produced) != 1) {
        fail(finalFault);
    }
    written += static_cast<std::size_t>(produced);
    output.resize(written);
    return output;
}

}  // namespace

std::string hexEncode(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 0x0F]);
    }
    return hex;
}

std::string base64Encode(std::string_view bytes) {
    // One spare character for the terminating zero EVP_EncodeBlock writes.
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < bytes.size(); offset += kEncodeChunk) {
        const std::string_view piece = bytes.substr(offset, kEncodeChunk);
        written += static_cast<std::size_t>(
            EVP_EncodeBlock(bytesOf(text) + written, bytesOf(piece), static_cast<int>(piece.size())));
    }
    text.resize(written);
    return text;
}

std::string base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        throw CryptoError(fmt::format("Base64 text length {} is not a multiple of 4", text.size()));
    }
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    const std::size_t body = text.size() - padding;
    for (std::size_t i = 0; i < body; ++i) {
        if (kAlphabet.find(text[i]) == std::string_view::npos) {
            throw CryptoError(text[i] == '='
                                  ? fmt::format("Base64 padding '=' at position {} before the end", i)
                                  : fmt::format("invalid Base64 character (code {}) at position {}",
                                                static_cast<int>(static_cast<unsigned char>(text[i])), i));
        }
    }
    if (padding > 0) {
        // With one "=" the last character carries 2 unused bits, with two it carries 4; they must be zero.
        const std::size_t value = kAlphabet.find(text[body - 1]);
        const std::size_t unusedMask = padding == 1 ? 0x03 : 0x0F;
        if ((value & unusedMask) != 0) {
            throw CryptoError("Base64 text has non-zero bits under its padding");
        }
    }

    std::string bytes(text.size() / 4 * 3, '\0');
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < text.size(); offset += kDecodeChunk) {
        const std::string_view piece = text.substr(offset, kDecodeChunk);
        const int length =
            EVP_DecodeBlock(bytesOf(bytes) + written, bytesOf(piece), static_cast<int>(piece.size()));
        if (length < 0) {
            fail("invalid Base64 text");
        }
        written += static_cast<std::size_t>(length);
    }
    // EVP_DecodeBlock counts the padding as zero bytes.
    bytes.resize(written - padding);
    return bytes;
}

std::string pbkdf2Sha1(std::string_view password, std::string_view salt, int iterations, std::size_t length) {
    if (iterations < 1) {
        throw CryptoError(fmt::format("PBKDF2 needs at least one iteration, not {}", iterations));
    }
    if (length < 1) {
        throw CryptoError("PBKDF2 output length must be at least 1");
    }
    std::string key(length, '\0');
    if (PKCS5_PBKDF2_HMAC(password.empty() ? "" : password.data(),
                          intSize(password.size(), "PBKDF2 password"), bytesOf(salt),
                          intSize(salt.size(), "PBKDF2 salt"), iterations, EVP_sha1(),
                          intSize(length, "PBKDF2 output"), bytesOf(key)) != 1) {
        fail("PBKDF2-HMAC-SHA1 failed");
    }
    return key;
}

std::string aes256CbcEncrypt(std::string_view plain, std::string_view key32, std::string_view iv16) {
    const CipherContext context = newContext(key32, iv16, true);
    return runCipher(context.get(), plain, "AES-256-CBC encryption failed");
}

std::string aes256CbcDecrypt(std::string_view cipher, std::string_view key32, std::string_view iv16) {
    if (cipher.empty() || cipher.size() % kBlockSize != 0) {
        throw CryptoError(
            fmt::format("cipher text of {} bytes is not a whole, non-zero number of {}-byte blocks",
                        cipher.size(), kBlockSize));
    }
    const CipherContext context = newContext(key32, iv16, false);
    return runCipher(context.get(), cipher,
                     "bad padding after AES-256-CBC decryption (wrong key or damaged data)");
}

}  // namespace engine::crypto
