#pragma once
// Crypto: the few primitives the services need, all served by OpenSSL's libcrypto. Byte strings travel as
// std::string / std::string_view holding raw bytes (embedded zero bytes allowed).
//
// Every function is pure and safe to call from any thread at the same time. Every fault (bad input, bad
// parameters, a failure inside the library) throws CryptoError naming it.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::crypto {

class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string base64Encode(std::string_view bytes);

// Lower-case hexadecimal, two digits a byte.
std::string hexEncode(std::string_view bytes);

// Strict inverse of base64Encode: the length must be a multiple of 4, every character must come from the
// alphabet, "=" may only close the text (at most two of them), and the bits the padding leaves over must
// be zero, so that each byte string has exactly one accepted text. Whitespace is not accepted.
std::string base64Decode(std::string_view text);

// PBKDF2 (RFC 2898) with HMAC-SHA1: length bytes derived from password and salt. iterations >= 1,
// length >= 1.
std::string pbkdf2Sha1(std::string_view password, std::string_view salt, int iterations, std::size_t length);

// The SHA-256 digest of the bytes (32 bytes).
std::string sha256(std::string_view bytes);

// AES-256 in CBC mode with PKCS#7 padding; key32 must hold 32 bytes, iv16 16 bytes. The output is always
// a whole number of 16-byte blocks, at least one.
std::string aes256CbcEncrypt(std::string_view plain, std::string_view key32, std::string_view iv16);

// base64Encode(aes256CbcEncrypt(plain, key32, iv16)), without the cipher text as a whole in between.
std::string aes256CbcEncryptBase64(std::string_view plain, std::string_view key32, std::string_view iv16);

// Inverse of aes256CbcEncrypt. Throws when cipher is empty or not a whole number of blocks, or when the
// padding of the last block is invalid (which is how a wrong key usually shows; there is no integrity
// check, so a wrong key can also give garbage with valid padding).
std::string aes256CbcDecrypt(std::string_view cipher, std::string_view key32, std::string_view iv16);

}  // namespace engine::crypto
