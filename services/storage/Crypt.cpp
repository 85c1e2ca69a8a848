/*
 * Gives the storages one entry for ciphering text: each call goes straight to StringCipher with
 * its arguments unchanged, and nothing is kept between calls.
 */
#include "services/storage/Crypt.h"

#include "services/storage/StringCipher.h"

namespace services {

std::string Crypt::encrypt(std::string_view s, std::string_view pass) {
    return StringCipher::Encrypt(s, pass);
}

std::string Crypt::encryptUtf8(std::string_view s, std::string_view pass) {
    return StringCipher::EncryptUtf8(s, pass);
}

std::string Crypt::decrypt(std::string_view s, std::string_view pass) {
    return StringCipher::Decrypt(s, pass);
}

}  // namespace services
