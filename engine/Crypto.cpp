#include "engine/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include <fmt/format.h>

namespace engine::crypto {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// OpenSSL takes int sizes; larger inputs go through in pieces of this size (a multiple of 16).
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

// Called before each use of the library. Its table of error texts (thousands of them, loaded when a thread
// first reports or clears an error) is left unloaded: reading it in touches some hundreds of kilobytes of the
// library for messages this program shows only when a save is damaged, and those still name the library's
// error code. Settings made after the library has started are ignored, so this must come first.
void prepareLibrary() {
    [[maybe_unused]] static const bool prepared =
        OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS, nullptr) == 1;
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
    prepareLibrary();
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
    // Fetched from the library's provider once: a fetch at every start costs more than a small text's
    // cipher. Never freed, as the library keeps it for the process anyway.
    static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    if (cipher == nullptr) {
        fail("AES-256-CBC is not available");
    }
    // PKCS#7 padding is the EVP default.
    if (EVP_CipherInit_ex(context.get(), cipher, nullptr, bytesOf(key32), bytesOf(iv16), encrypt ? 1 : 0) !=
        1) {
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

namespace {

// Every pair of Base64 characters by the 12 bits they stand for, so that three bytes take two look-ups.
constexpr std::array<std::array<char, 2>, 4096> kBase64Pairs = [] {
    std::array<std::array<char, 2>, 4096> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = {kAlphabet[i >> 6], kAlphabet[i & 0x3F]};
    }
    return table;
}();

// Writes the Base64 text of size bytes at out and returns its end; a size that is not a multiple of 3
// ends the text with its padding.
char* encodeBase64(const unsigned char* in, std::size_t size, char* out) {
    const unsigned char* const whole = in + size / 3 * 3;
    // Six bytes at a time through one eight-byte read while two bytes beyond them remain readable.
    for (; whole - in >= 8; in += 6, out += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, in, sizeof word);
        word = __builtin_bswap64(word) >> 16;
        std::memcpy(out, kBase64Pairs[(word >> 36) & 0xFFF].data(), 2);
        std::memcpy(out + 2, kBase64Pairs[(word >> 24) & 0xFFF].data(), 2);
        std::memcpy(out + 4, kBase64Pairs[(word >> 12) & 0xFFF].data(), 2);
        std::memcpy(out + 6, kBase64Pairs[word & 0xFFF].data(), 2);
    }
    for (; in != whole; in += 3, out += 4) {
        const std::uint32_t group = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
        std::memcpy(out, kBase64Pairs[group >> 12].data(), 2);
        std::memcpy(out + 2, kBase64Pairs[group & 0xFFF].data(), 2);
    }
    switch (size % 3) {
        case 1: {
            const std::uint32_t group = std::uint32_t{in[0]} << 4;
            std::memcpy(out, kBase64Pairs[group].data(), 2);
            out[2] = '=';
            out[3] = '=';
            return out + 4;
        }
        case 2: {
            const std::uint32_t group = (std::uint32_t{in[0]} << 10) | (std::uint32_t{in[1]} << 2);
            std::memcpy(out, kBase64Pairs[group >> 6].data(), 2);
            out[2] = kAlphabet[group & 0x3F];
            out[3] = '=';
            return out + 4;
        }
        default:
            return out;
    }
}

std::size_t base64Size(std::size_t bytes) {
    return (bytes + 2) / 3 * 4;
}

}  // namespace

std::string base64Encode(std::string_view bytes) {
    std::string text(base64Size(bytes.size()), '\0');
    encodeBase64(bytesOf(bytes), bytes.size(), text.data());
    return text;
}

std::string aes256CbcEncryptBase64(std::string_view plain, std::string_view key32, std::string_view iv16) {
    const CipherContext context = newContext(key32, iv16, true);
    // The cipher text goes through a small buffer, a piece at a time, straight into its Base64 text: whole
    // blocks of whole groups of three, so that only the last piece can need padding.
    constexpr std::size_t kPiece = kBlockSize * 3 * 64;
    std::array<unsigned char, kPiece + kBlockSize> buffer{};
    std::string text(base64Size((plain.size() / kBlockSize + 1) * kBlockSize), '\0');
    char* out = text.data();
    std::size_t offset = 0;
    for (;;) {
        const std::string_view piece = plain.substr(offset, kPiece);
        offset += piece.size();
        int produced = 0;
        if (EVP_CipherUpdate(context.get(), buffer.data(), &produced, bytesOf(piece),
                             static_cast<int>(piece.size())) != 1) {
            fail("AES-256-CBC failed");
        }
        if (offset == plain.size()) {
            int last = 0;
            if (EVP_CipherFinal_ex(context.get(), buffer.data() + produced, &last) != 1) {
                fail("AES-256-CBC encryption failed");
            }
            out = encodeBase64(buffer.data(), static_cast<std::size_t>(produced + last), out);
            break;
        }
        out = encodeBase64(buffer.data(), static_cast<std::size_t>(produced), out);
    }
    if (out != text.data() + text.size()) {
        throw CryptoError("AES-256-CBC gave a cipher text of an unexpected length");
    }
    return text;
}

namespace {

constexpr std::uint8_t kNotBase64 = 0x80;

// The six bits of each alphabet character; kNotBase64 for every other byte.
constexpr std::array<std::uint8_t, 256> kBase64Values = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(kNotBase64);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    }
    return table;
}();

[[noreturn]] void rejectBase64Character(std::string_view text, std::size_t body) {
    for (std::size_t i = 0; i < body; ++i) {
        if (kBase64Values[static_cast<unsigned char>(text[i])] == kNotBase64) {
            throw CryptoError(text[i] == '='
                                  ? fmt::format("Base64 padding '=' at position {} before the end", i)
                                  : fmt::format("invalid Base64 character (code {}) at position {}",
                                                static_cast<int>(static_cast<unsigned char>(text[i])), i));
        }
    }
    throw CryptoError("invalid Base64 text");
}

}  // namespace

std::string base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        throw CryptoError(fmt::format("Base64 text length {} is not a multiple of 4", text.size()));
    }
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    const std::size_t body = text.size() - padding;
    const auto valueAt = [&](std::size_t i) {
        return static_cast<std::uint32_t>(kBase64Values[static_cast<unsigned char>(text[i])]);
    };

    std::string bytes(body * 3 / 4, '\0');
    char* out = bytes.data();
    // Whole groups of four characters; any character outside the alphabet sets kNotBase64 in invalid.
    std::uint32_t invalid = 0;
    const std::size_t whole = body / 4 * 4;
    for (std::size_t i = 0; i < whole; i += 4) {
        const std::uint32_t a = valueAt(i);
        const std::uint32_t b = valueAt(i + 1);
        const std::uint32_t c = valueAt(i + 2);
        const std::uint32_t d = valueAt(i + 3);
        invalid |= a | b | c | d;
        const std::uint32_t group = (a << 18) | (b << 12) | (c << 6) | d;
        out[0] = static_cast<char>(group >> 16);
        out[1] = static_cast<char>(group >> 8);
        out[2] = static_cast<char>(group);
        out += 3;
    }
    // The last group when padding shortens it: two or three characters for one or two bytes.
    std::uint32_t tail = 0;
    for (std::size_t i = whole; i < body; ++i) {
        invalid |= valueAt(i);
        tail = (tail << 6) | valueAt(i);
    }
    if ((invalid & kNotBase64) != 0) {
        rejectBase64Character(text, body);
    }
    if (padding > 0) {
        // With one "=" the last character carries 2 unused bits, with two it carries 4; they must be zero.
        const std::uint32_t unusedMask = padding == 1 ? 0x03 : 0x0F;
        if ((valueAt(body - 1) & unusedMask) != 0) {
            throw CryptoError("Base64 text has non-zero bits under its padding");
        }
        if (padding == 1) {
            out[0] = static_cast<char>(tail >> 10);
            out[1] = static_cast<char>(tail >> 2);
        } else {
            out[0] = static_cast<char>(tail >> 4);
        }
    }
    return bytes;
}

std::string pbkdf2Sha1(std::string_view password, std::string_view salt, int iterations, std::size_t length) {
    if (iterations < 1) {
        throw CryptoError(fmt::format("PBKDF2 needs at least one iteration, not {}", iterations));
    }
    if (length < 1) {
        throw CryptoError("PBKDF2 output length must be at least 1");
    }
    prepareLibrary();
    std::string key(length, '\0');
    if (PKCS5_PBKDF2_HMAC(password.empty() ? "" : password.data(),
                          intSize(password.size(), "PBKDF2 password"), bytesOf(salt),
                          intSize(salt.size(), "PBKDF2 salt"), iterations, EVP_sha1(),
                          intSize(length, "PBKDF2 output"), bytesOf(key)) != 1) {
        fail("PBKDF2-HMAC-SHA1 failed");
    }
    return key;
}

std::string sha256(std::string_view bytes) {
    prepareLibrary();
    std::string digest(32, '\0');
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), bytesOf(digest), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size()) {
        fail("SHA-256 failed");
    }
    return digest;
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
