/*
 * Decrypts a stored progress file into JSON and turns the transaction logs inside it into numbers.
 * decode chains the steps: it reads the settings and the file, derives the key, undoes the Base64,
 * decrypts and parses. logValue is a separate path for one log string, going through decodeLog,
 * base64Decode and le32. Nothing is kept between calls, and a step that fails throws, so a caller
 * does not get a half-decoded result.
 */
#pragma once
// Reads a stored progress file without any of the game's own code: the cipher settings straight from the
// settings file, Base64 and AES-256-CBC under a PBKDF2-HMAC-SHA1 key through OpenSSL, the JSON through
// nlohmann/json, and transaction logs by their byte layout (little-endian 32-bit time and value pairs).

#include <openssl/evp.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

class StoredProgress {
public:
    using Json = nlohmann::ordered_json;

    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            throw std::runtime_error("cannot read " + path);
        }
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static std::string base64Decode(const std::string& text) {
        // Four characters decode to three bytes. The extra three bytes leave room when the length
        // is not a multiple of four.
        std::string out(text.size() / 4 * 3 + 3, '\0');
        const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
        if (n < 0) {
            throw std::runtime_error("not Base64");
        }
        // EVP_DecodeBlock counts each '=' as a decoded zero byte, so those bytes are cut off
        // again: "TQ==" gives n = 3 with two padding characters, which leaves one byte.
        std::size_t padding = 0;
        for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) {
            ++padding;
        }
        out.resize(static_cast<std::size_t>(n) - padding);
        return out;
    }

    // The document of a stored file encrypted under pass.
    static Json decode(const std::string& path, const std::string& pass) {
        const Json settings = Json::parse(readFile(QUORVEL_SETTINGS_PATH));
        std::string salt;
        for (const auto& b : settings["cipher"]["salt"]) {
            salt.push_back(static_cast<char>(b.get<int>()));
        }
        // The characters of the setting are the IV bytes themselves. AES-CBC reads 16 of them, so
        // the setting needs at least that many.
        const std::string iv = settings["cipher"]["iv"].get<std::string>();
        unsigned char key[32];
        if (PKCS5_PBKDF2_HMAC(pass.data(), static_cast<int>(pass.size()),
                              reinterpret_cast<const unsigned char*>(salt.data()),
                              static_cast<int>(salt.size()), 1000, EVP_sha1(), 32, key) != 1) {
            throw std::runtime_error("key derivation failed");
        }
        const std::string cipher = base64Decode(readFile(path));
        // Decryption may write up to one block beyond the input length, hence the spare room. The
        // real size is set at the end.
        std::string plain(cipher.size() + 32, '\0');
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int len = 0;
        int total = 0;
        // The chain stops at the first failure. The comma expression saves len in total before the
        // final call overwrites len, because the last block goes after the bytes already written.
        // The result is kept in a flag so that the context is freed before anything throws.
        const bool ok =
            EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key,
                               reinterpret_cast<const unsigned char*>(iv.data())) == 1 &&
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &len,
                              reinterpret_cast<const unsigned char*>(cipher.data()),
                              static_cast<int>(cipher.size())) == 1 &&
            (total = len,
             EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + total, &len) == 1);
        EVP_CIPHER_CTX_free(ctx);
        if (!ok) {
            throw std::runtime_error("the stored file does not decrypt");
        }
        plain.resize(static_cast<std::size_t>(total + len));
        return Json::parse(plain);
    }

    struct Entry {
        std::int32_t time;
        std::int32_t value;
    };
    // Going through unsigned char stops bytes of 0x80 and above from sign-extending into the
    // higher bits. FF FF FF FF gives -1. The caller must make sure four bytes exist from at.
    static std::int32_t le32(const std::string& bytes, std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        }
        return static_cast<std::int32_t>(v);
    }
    static std::vector<Entry> decodeLog(const std::string& text) {
        const std::string bytes = base64Decode(text);
        // An entry takes 8 bytes, so this check is what keeps the reads in the loop below inside
        // the string.
        if (bytes.size() % 8 != 0 || bytes.empty()) {
            throw std::runtime_error("not a transaction log");
        }
        std::vector<Entry> entries;
        for (std::size_t at = 0; at < bytes.size(); at += 8) {
            entries.push_back({le32(bytes, at), le32(bytes, at + 4)});
        }
        return entries;
    }
    // Base value plus every change.
    static std::int64_t logValue(const std::string& text) {
        // The 64-bit sum keeps a long run of 32-bit values from overflowing.
        std::int64_t sum = 0;
        for (const Entry& e : decodeLog(text)) {
            sum += e.value;
        }
        return sum;
    }

    // The packed local date-time of a Unix time in whole seconds, computed from its definition.
    static std::int64_t packedLocal(std::int64_t unixSeconds) {
        // A second is 10,000,000 ticks, so Unix time 1 gives 621355968010000000 before bit 63 is
        // set. That bit makes the signed result negative. The arithmetic is unsigned so that the
        // bit can be set without touching a sign.
        const std::uint64_t ticks =
            static_cast<std::uint64_t>(unixSeconds) * 10'000'000ULL + 621'355'968'000'000'000ULL;
        return static_cast<std::int64_t>(ticks | (1ULL << 63));
    }
};

}  // namespace testing_support
