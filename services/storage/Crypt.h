#pragma once
// Crypt: the cipher entry the storages call; it forwards to StringCipher (see there for the format, the
// errors and the threading).

#include <string>
#include <string_view>

namespace services {

class Crypt {
public:
    // StringCipher::Encrypt(s, pass) with the build's parameters.
    static std::string encrypt(std::string_view s, std::string_view pass);
    // StringCipher::EncryptUtf8(s, pass): for JSON the writer made.
    static std::string encryptUtf8(std::string_view s, std::string_view pass);
    // StringCipher::Decrypt(s, pass) with the build's parameters; CipherError when s cannot be deciphered.
    static std::string decrypt(std::string_view s, std::string_view pass);
};

}  // namespace services
