/*
 * Checks the engine's Base64, SHA-256, PBKDF2 and AES-256-CBC functions against fixed vectors,
 * round trips and input they must refuse. Data passes through them as raw bytes in std::string,
 * zero bytes included, while digests, derived keys and AES vectors are written as hex. The AES
 * tests share one key, init vector, plain text and cipher text from a fixture; the other tests
 * hold their own data. Refused input has to surface as CryptoError, and a failed decryption must
 * also leave OpenSSL's error queue empty.
 */
#include "engine/Crypto.h"

#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace crypto = engine::crypto;
using namespace std::string_literals;

namespace {

// Reads two digits at a time, so "603d" becomes the bytes 0x60 and 0x3d. The bound i + 1 < size
// drops a lone last digit instead of reading half a pair, and std::stoi throws on a pair without
// hex digits.
std::string fromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

std::string toHex(std::string_view bytes) {
    return engine::crypto::hexEncode(bytes);
}

// Holds 0x00 to 0xff once, in order. Tests repeat it as filler so that zero bytes and bytes above
// 0x7f reach the functions under test.
std::string allByteValues() {
    std::string bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b) {
        bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

}  // namespace

TEST(Base64, EncodesAndDecodesPublishedVectors) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The s suffix on the last input keeps its four zero bytes; a plain literal would end at the
    // first one and repeat the empty case. For "\xfb\xff" the bits split into 111110, 111111 and
    // 1111 plus two zero bits, which are 62, 63 and 60, hence "+/8" and one padding sign.
    const Case cases[] = {
        // RFC 4648, section 10.
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        // The two characters past the letters and digits, and zero bytes.
        {"\xfb\xff", "+/8="},
        {"\xfb\xef\xbe", "++++"},
        {"\xff\xff\xff", "////"},
        {"\0\0\0\0"s, "AAAAAA=="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(crypto::base64Encode(c.bytes), c.text);
        EXPECT_EQ(crypto::base64Decode(c.text), c.bytes);
    }
}

TEST(Base64, RoundTripsEveryByteValueAndInputsLongerThanOneLibraryCall) {
    // Long inputs (3 MiB and more) in every padding case.
    const std::string pattern = allByteValues();
    // Modulo 3 the lengths leave 1, 0, 1, 2 and 0, so the texts end in two, no, two, one and no
    // padding signs.
    for (const std::size_t length : {std::size_t{256}, std::size_t{3u << 20}, (std::size_t{3u} << 20) + 1,
                                     (std::size_t{3u} << 20) + 2, (std::size_t{3u} << 21) + 3}) {
        SCOPED_TRACE(length);
        std::string bytes;
        bytes.reserve(length);
        while (bytes.size() < length) {
            // The last piece is cut to fit: 3145729 bytes are 12288 whole patterns and one more
            // byte.
            bytes.append(pattern, 0, std::min(pattern.size(), length - bytes.size()));
        }
        const std::string text = crypto::base64Encode(bytes);
        // Three bytes become four characters, with a started group rounded up: 256 bytes give 258
        // / 3 * 4 = 344. A line break inserted by the encoder would already make the text too long
        // here.
        ASSERT_EQ(text.size(), (length + 2) / 3 * 4);
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(crypto::base64Decode(text), bytes);
    }
}

TEST(Base64, DecodeRejectsEverythingButCanonicalText) {
    // In "Zh==" the h is 33, or 100001: its top two bits complete the byte 0x66 and the low four,
    // 0001, are left over. The canonical g is 32 and leaves 0000. Accepting both would give one
    // byte string two spellings.
    const std::string rejected[] = {
        // Lengths that are not a multiple of 4.
        "Z",
        "Zg",
        "Zg=",
        "Zm9vY",
        "Zm9vYg=",
        // Padding out of place or too long.
        "====",
        "Z===",
        "=Zg=",
        "Zg==Zg==",
        "Zm=v",
        "Zg=A",
        // Characters outside the alphabet: whitespace, line breaks, the URL-safe alphabet, others.
        "Zm9v\n",
        "Zm9v\r\nYmFy",
        " Zm9",
        "Zm9 ",
        "Zm9-",
        "Zm9_",
        "Zm9.",
        "Zm*v",
        "Zm9\0"s,
        "\xc3\xa9Zg",
        // Non-zero bits under the padding (a second spelling of "f" and of "fo").
        "Zh==",
        "Zm9=",
    };
    for (const std::string& text : rejected) {
        SCOPED_TRACE(text);
        EXPECT_THROW(crypto::base64Decode(text), crypto::CryptoError);
    }
}

TEST(Sha256, DigestsPublishedVectors) {
    // FIPS 180-2, with an input longer than one 64-byte block and one with zero bytes.
    const std::pair<std::string, std::string> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, '\0'), "541b3e9daa09b20bf85fa273e5cbd3e80185aa4ec298e765db87742b70138a53"},
    };
    for (const auto& [input, digestHex] : cases) {
        // The trace shows the length, since the last input is a thousand unprintable bytes.
        SCOPED_TRACE(input.size());
        EXPECT_EQ(toHex(crypto::sha256(input)), digestHex);
    }
}

TEST(Pbkdf2Sha1, DerivesPublishedVectors) {
    struct Case {
        std::string password;
        std::string salt;
        int iterations;
        std::string keyHex;
    };
    // RFC 6070. Its 16777216-iteration vector is left out: it takes seconds and exercises nothing the
    // 4096-iteration ones do not.
    const Case cases[] = {
        {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {"pass\0word"s, "sa\0lt"s, 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password + " / " + std::to_string(c.iterations));
        // The wanted key length comes from the expected hex, two digits a byte: 40 digits ask for
        // 20 bytes, one full SHA-1 output. The 50-digit key asks for 25 and so needs a second
        // output block, and the 32-digit key for 16, a shortened first block.
        EXPECT_EQ(toHex(crypto::pbkdf2Sha1(c.password, c.salt, c.iterations, c.keyHex.size() / 2)), c.keyHex);
    }
}

TEST(Pbkdf2Sha1, AcceptsEmptyInputsAndRejectsMeaninglessParameters) {
    // 32 bytes exceed one 20-byte SHA-1 output, so the empty inputs also go through a second
    // block.
    EXPECT_EQ(crypto::pbkdf2Sha1("", "", 1, 32).size(), 32u);
    // An empty password is a valid input of its own and must still affect the key.
    EXPECT_NE(crypto::pbkdf2Sha1("", "salt", 1, 20), crypto::pbkdf2Sha1("password", "salt", 1, 20));
    EXPECT_THROW(crypto::pbkdf2Sha1("password", "salt", 0, 20), crypto::CryptoError);
    EXPECT_THROW(crypto::pbkdf2Sha1("password", "salt", -1, 20), crypto::CryptoError);
    EXPECT_THROW(crypto::pbkdf2Sha1("password", "salt", 1, 0), crypto::CryptoError);
}

// googletest builds a new fixture object for each test, so these values start out fresh; tests
// that need a damaged key or cipher text change a copy.
class Aes256Cbc : public testing::Test {
protected:
    // NIST SP 800-38A, F.2.5 (CBC-AES256.Encrypt).
    const std::string key = fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const std::string iv = fromHex("000102030405060708090a0b0c0d0e0f");
    // 64 bytes, exactly four 16-byte blocks. PKCS#7 then adds a whole block of sixteen 0x10 bytes,
    // which is why the cipher text is 80 bytes long.
    const std::string plain = fromHex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    // The four NIST blocks, then the block PKCS#7 adds to a whole-block input.
    const std::string cipher = fromHex(
        "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
        "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"
        "3f461796d6b0d6b2e0c2a72b4d80e644");
};

TEST_F(Aes256Cbc, MatchesPublishedVectorWithPaddingBlock) {
    EXPECT_EQ(toHex(crypto::aes256CbcEncrypt(plain, key, iv)), toHex(cipher));
    EXPECT_EQ(crypto::aes256CbcDecrypt(cipher, key, iv), plain);
}

TEST_F(Aes256Cbc, PadsEveryLengthToTheNextWholeBlockAndBack) {
    struct Case {
        std::size_t plainLength;
        std::size_t cipherLength;
    };
    // The cipher length is (plainLength / 16 + 1) * 16, because padding adds at least one byte: 15
    // gives 16, 16 gives 32, and 1000 gives 63 * 16 = 1008.
    const Case cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {31, 32}, {32, 48}, {1000, 1008}};
    const std::string pattern = allByteValues();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plainLength);
        std::string text;
        while (text.size() < c.plainLength) {
            text.append(pattern, 0, std::min(pattern.size(), c.plainLength - text.size()));
        }
        const std::string encrypted = crypto::aes256CbcEncrypt(text, key, iv);
        EXPECT_EQ(encrypted.size(), c.cipherLength);
        EXPECT_EQ(crypto::aes256CbcDecrypt(encrypted, key, iv), text);
    }
}

TEST_F(Aes256Cbc, EncryptsStraightToTheBase64OfTheCipherText) {
    // The library's own Base64 of the cipher text is the reference: every padding case, and lengths on
    // both sides of the 3 KiB pieces the cipher text goes through on its way to the text.
    const std::string pattern = allByteValues();
    // After padding, 16, 32 and 48 cipher bytes leave 1, 2 and 0 modulo 3. Around the piece size,
    // 3055 pads to 3056, both 3056 and 3071 pad to exactly 3072, and 3072 spills over to 3088.
    for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{16}, std::size_t{31},
                                     std::size_t{47}, std::size_t{3055}, std::size_t{3056}, std::size_t{3071},
                                     std::size_t{3072}, std::size_t{3073}, std::size_t{3 * 3072 + 100}}) {
        SCOPED_TRACE(length);
        std::string text;
        while (text.size() < length) {
            text.append(pattern, 0, std::min(pattern.size(), length - text.size()));
        }
        const std::string cipherText = crypto::aes256CbcEncrypt(text, key, iv);
        // EVP_EncodeBlock writes a terminating zero after the text, so the buffer has one byte
        // extra: 16 cipher bytes need 24 characters plus 1. It returns the length without that
        // zero, and the resize cuts it off.
        std::string expected((cipherText.size() + 2) / 3 * 4 + 1, '\0');
        expected.resize(static_cast<std::size_t>(EVP_EncodeBlock(
            reinterpret_cast<unsigned char*>(expected.data()),
            reinterpret_cast<const unsigned char*>(cipherText.data()), static_cast<int>(cipherText.size()))));
        EXPECT_EQ(crypto::aes256CbcEncryptBase64(text, key, iv), expected);
    }
}

TEST_F(Aes256Cbc, DecryptRejectsBadLengthsAndBadPadding) {
    std::string wrongKey = key;
    wrongKey[0] = static_cast<char>(wrongKey[0] ^ 0x01);
    // CBC XORs each decrypted block with the cipher block before it. Byte 80 - 17 = 63 is the last
    // of the fourth block, so flipping its low bit turns the final padding byte from 0x10 into
    // 0x11, or 17, more than a block can hold.
    std::string damagedLastBlock = cipher;
    damagedLastBlock[damagedLastBlock.size() - 17] ^= 0x01;  // flips the last padding byte after decryption
    struct Case {
        const char* what;
        std::string input;
        std::string key;
    };
    // Zero bytes are a multiple of 16 too, but encryption yields at least one block, so empty
    // input has to be refused as well. The wrong key has a valid length and shows up only through
    // the padding.
    const Case cases[] = {
        {"empty", "", key},
        {"one byte short of a block", cipher.substr(0, 15), key},
        {"one byte past a block", cipher.substr(0, 17), key},
        {"truncated by one byte", cipher.substr(0, cipher.size() - 1), key},
        {"wrong key", cipher, wrongKey},
        {"damaged padding", damagedLastBlock, key},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(crypto::aes256CbcDecrypt(c.input, c.key, iv), crypto::CryptoError);
        // A failure must not leave entries in the thread's OpenSSL error queue for its next user.
        EXPECT_EQ(ERR_peek_error(), 0u);
    }
}

TEST_F(Aes256Cbc, RejectsKeysAndInitVectorsOfTheWrongSize) {
    // 16 bytes would suit AES-128, but these functions take 32-byte keys alone; 31 and 33 are the
    // nearest misses.
    for (const std::size_t keySize : {0u, 16u, 31u, 33u}) {
        SCOPED_TRACE(keySize);
        const std::string badKey(keySize, 'k');
        EXPECT_THROW(crypto::aes256CbcEncrypt(plain, badKey, iv), crypto::CryptoError);
        EXPECT_THROW(crypto::aes256CbcEncryptBase64(plain, badKey, iv), crypto::CryptoError);
        EXPECT_THROW(crypto::aes256CbcDecrypt(cipher, badKey, iv), crypto::CryptoError);
    }
    // The init vector must match the 16-byte AES block, whatever the key size, so a key-sized one
    // of 32 bytes is refused too.
    for (const std::size_t ivSize : {0u, 15u, 17u, 32u}) {
        SCOPED_TRACE(ivSize);
        const std::string badIv(ivSize, 'v');
        EXPECT_THROW(crypto::aes256CbcEncrypt(plain, key, badIv), crypto::CryptoError);
        EXPECT_THROW(crypto::aes256CbcEncryptBase64(plain, key, badIv), crypto::CryptoError);
        EXPECT_THROW(crypto::aes256CbcDecrypt(cipher, key, badIv), crypto::CryptoError);
    }
}
