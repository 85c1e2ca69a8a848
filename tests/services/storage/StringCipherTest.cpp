/*
 * Checks the string cipher from plain text to Base64 and back, including what it must refuse. Most
 * cases run through a fixture that hands its own salt and initialisation vector to StringCipher,
 * so they do not depend on the build's settings; the last test covers those settings and the Crypt
 * functions that use them. Expected results come from round trips, from a length formula and from
 * cipher texts built directly with the engine's primitives. Refused input must surface as
 * CipherError, and bad parameters as SettingsError.
 */
#include "services/storage/StringCipher.h"

#include "engine/Crypto.h"
#include "services/Settings.h"
#include "services/storage/Crypt.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

using services::CipherError;
using services::CipherParameters;
using services::Crypt;
using services::Settings;
using services::SettingsError;
using services::StringCipher;
using namespace std::string_literals;

namespace {

// Base64 length of the cipher text of n plain bytes: PKCS#7 always adds 1..16 bytes up to a whole block.
std::size_t cipherTextLength(std::size_t n) {
    // For 16 plain bytes: (1 + 1) * 16 = 32 cipher bytes, then (32 + 2) / 3 = 11 groups of four,
    // so 44 characters. Adding 2 before dividing rounds a partial group up.
    return ((n / 16 + 1) * 16 + 2) / 3 * 4;
}

// Looks at the characters only. A wrong length or a misplaced '=' passes, so the length is
// compared separately.
bool isBase64Text(std::string_view text) {
    return text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") ==
           std::string_view::npos;
}

class StringCipherTest : public testing::Test {
protected:
    // The tests' own parameters, so that these cases hold for any build settings.
    const CipherParameters parameters = CipherParameters::fromSettings(
        Settings(R"({"cipher": {"salt": [1, 2, 3, 4, 250, 251, 252, 253], "iv": "0123456789abcdef"}})"));

    // Both helpers bind the fixture's parameters; a test that varies the parameters calls
    // StringCipher itself.
    std::string encrypt(std::string_view text, std::string_view pass) const {
        return StringCipher::Encrypt(text, pass, parameters);
    }
    std::string decrypt(std::string_view text, std::string_view pass) const {
        return StringCipher::Decrypt(text, pass, parameters);
    }
};

}  // namespace

// Texts of 15, 16 and 17 bytes get 1, 16 and 15 bytes of padding. The text with a zero byte needs
// the s suffix, since a plain literal would end at the zero.
TEST_F(StringCipherTest, RoundTripsTextsOfEveryPaddingCaseDeterministically) {
    const std::string texts[] = {
        "",
        "a",
        "fifteen bytes..",
        "sixteen bytes...",
        "seventeen bytes..",
        R"({"coins":120,"ship":"arrow","unlocked":[1,2,3]})",
        "Grüße — 世界 🚀 ñ",  // two-, three- and four-byte UTF-8
        "zero\0byte"s,
        std::string(5000, 'x'),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        const std::string cipherText = encrypt(text, "pass phrase");
        EXPECT_EQ(cipherText.size(), cipherTextLength(text.size()));
        EXPECT_TRUE(isBase64Text(cipherText)) << cipherText;
        // Enciphering again must give the same characters: nothing random goes into the cipher
        // text.
        EXPECT_EQ(encrypt(text, "pass phrase"), cipherText);
        EXPECT_EQ(decrypt(cipherText, "pass phrase"), text);
    }
    // A fixed number beside the formula: 16 bytes of pure padding make 24 characters.
    EXPECT_EQ(encrypt("", "pass phrase").size(), 24u);
}

TEST_F(StringCipherTest, PassPhraseSaltAndInitVectorEachChangeTheCipherText) {
    const std::string text = R"({"coins":120})";
    const std::string base = encrypt(text, "pass phrase");

    // A trailing space, a capital letter and an accent all count, so the phrase is neither trimmed
    // nor folded. An empty phrase is accepted too.
    for (const std::string_view other : {"pass phrase ", "Pass phrase", "", "päss phrase"}) {
        SCOPED_TRACE(other);
        EXPECT_NE(encrypt(text, other), base);
    }
    CipherParameters otherSalt = parameters;
    // Flips one bit, 253 to 252, leaving the salt at 8 bytes. The XOR yields an int, hence the
    // cast.
    otherSalt.salt.back() = static_cast<char>(otherSalt.salt.back() ^ 0x01);
    EXPECT_NE(StringCipher::Encrypt(text, "pass phrase", otherSalt), base);
    CipherParameters otherIv = parameters;
    // Changes the last character from 'f' to 'g', so the vector still has 16 bytes.
    otherIv.initVectorBytes.back() = 'g';
    EXPECT_NE(StringCipher::Encrypt(text, "pass phrase", otherIv), base);
}

TEST_F(StringCipherTest, WrongPassPhraseNeverGivesTheTextBack) {
    const std::string text = R"({"coins":120,"ship":"arrow"})";
    const std::string cipherText = encrypt(text, "right");
    int raised = 0;
    // The phrases are fixed, so the number that raise is the same on every run. A phrase that does
    // not raise must still give a different text.
    for (int i = 0; i < 32; ++i) {
        const std::string wrong = "wrong " + std::to_string(i);
        SCOPED_TRACE(wrong);
        try {
            EXPECT_NE(decrypt(cipherText, wrong), text);
        } catch (const CipherError&) {
            ++raised;
        }
    }
    // Garbage passes the padding check about once in 256 tries, so nearly every wrong phrase raises.
    EXPECT_GE(raised, 28);
    EXPECT_THROW(decrypt(cipherText, "Right"), CipherError);
}

TEST_F(StringCipherTest, MalformedCipherTextRaises) {
    const std::string valid = encrypt("sixteen bytes...", "pass");  // 32 bytes, 44 characters
    ASSERT_EQ(valid.size(), 44u);
    std::string damagedPadding = engine::crypto::base64Decode(valid);
    // In CBC each plain byte is XORed with the byte at the same place in the previous cipher
    // block. Index 32 - 17 = 15 is the last byte of the first block, so the final padding byte
    // turns from 16 into 17, more than a block can hold.
    damagedPadding[damagedPadding.size() - 17] ^= 0x01;  // flips the last padding byte once deciphered
    struct Case {
        const char* what;
        std::string cipherText;
    };
    // The valid text has 44 characters. Cutting it to 40 leaves 30 bytes and to 24 leaves 18,
    // neither a whole number of blocks; 43 characters are not even whole Base64 groups.
    const Case cases[] = {
        {"empty", ""},
        {"truncated by one character", valid.substr(0, valid.size() - 1)},
        {"truncated by four characters", valid.substr(0, valid.size() - 4)},
        {"truncated by one block", valid.substr(0, 24)},
        {"not Base64 at all", "this is not a cipher text!!!"},
        {"line break inside", valid.substr(0, 20) + "\n" + valid.substr(20)},
        {"URL-safe alphabet", "-_-_" + valid.substr(4)},
        {"15 bytes", engine::crypto::base64Encode(std::string(15, 'b'))},
        {"17 bytes", engine::crypto::base64Encode(std::string(17, 'b'))},
        {"damaged padding", engine::crypto::base64Encode(damagedPadding)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pass phrase is the right one, so only the cipher text can be the cause.
        EXPECT_THROW(decrypt(c.cipherText, "pass"), CipherError);
    }
}

TEST_F(StringCipherTest, OnlyWellFormedUtf8GoesInOrComesOut) {
    const std::string invalid[] = {
        "\xff",              // never a UTF-8 byte
        "\x80",              // continuation without a lead
        "ok \xc3",           // cut-off two-byte sequence
        "\xe2\x82",          // cut-off three-byte sequence
        "\xc0\xaf",          // overlong "/"
        "\xe0\x80\xaf",      // overlong "/"
        "\xed\xa0\x80",      // surrogate U+D800
        "\xf4\x90\x80\x80",  // past U+10FFFF
        "\xf5\x80\x80\x80",  // lead byte past U+10FFFF
        "\xc3\x28",          // lead followed by a non-continuation
    };
    // Derived as the cipher does it, with 1000 rounds and 32 bytes, because encrypt refuses these
    // texts and could not produce their cipher texts.
    const std::string key = engine::crypto::pbkdf2Sha1("pass", parameters.salt, 1000, 32);
    for (const std::string& text : invalid) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_THROW(encrypt(text, "pass"), CipherError);
        // The same bytes enciphered under the right key: the padding is fine, the text is not.
        const std::string cipherText = engine::crypto::base64Encode(
            engine::crypto::aes256CbcEncrypt(text, key, parameters.initVectorBytes));
        EXPECT_THROW(decrypt(cipherText, "pass"), CipherError);
    }
    // Edges of the valid ranges: U+007F, U+0080, U+0800, U+D7FF just below the surrogates, U+FFFF,
    // U+10000 and U+10FFFF.
    const std::string wellFormed[] = {"\x7f",         "\xc2\x80",         "\xe0\xa0\x80",    "\xed\x9f\xbf",
                                      "\xef\xbf\xbf", "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf"};
    for (const std::string& text : wellFormed) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(decrypt(encrypt(text, "pass"), "pass"), text);
    }
}

TEST_F(StringCipherTest, CallsFromManyThreadsAtOnceAgree) {
    std::vector<std::string> texts;
    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i) {
        texts.push_back("document " + std::to_string(i) + std::string(static_cast<std::size_t>(i) * 37, 'd'));
        // The expected cipher texts are made on one thread before any other starts.
        expected.push_back(encrypt(texts.back(), "pass " + std::to_string(i)));
    }
    // Sized in advance so that each thread writes only its own element and no vector reallocates
    // meanwhile; no lock is needed.
    std::vector<std::string> encrypted(texts.size());
    std::vector<std::string> decrypted(texts.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // i is captured by value because the loop goes on changing it. The rest is captured by
        // reference and stays alive until the joins below.
        threads.emplace_back([&, i] {
            const std::string pass = "pass " + std::to_string(i);
            for (int round = 0; round < 4; ++round) {
                encrypted[i] = StringCipher::Encrypt(texts[i], pass, parameters);
                decrypted[i] = StringCipher::Decrypt(expected[i], pass, parameters);
                // The build's parameters are read on first use, possibly by several threads at once.
                (void)Crypt::decrypt(Crypt::encrypt(texts[i], pass), pass);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(encrypted, expected);
    EXPECT_EQ(decrypted, texts);
}

TEST(CipherParameters, AreCheckedWhenReadFromSettings) {
    struct Case {
        const char* what;
        const char* cipher;
    };
    // The lengths sit one below and one above the required 8 salt bytes and 16 vector bytes.
    const Case cases[] = {
        {"salt missing", R"({"iv": "0123456789abcdef"})"},
        {"initialisation vector missing", R"({"salt": [1, 2, 3, 4, 5, 6, 7, 8]})"},
        {"salt of 7 bytes", R"({"salt": [1, 2, 3, 4, 5, 6, 7], "iv": "0123456789abcdef"})"},
        {"salt of 9 bytes", R"({"salt": [1, 2, 3, 4, 5, 6, 7, 8, 9], "iv": "0123456789abcdef"})"},
        {"salt byte too large", R"({"salt": [1, 2, 3, 4, 5, 6, 7, 256], "iv": "0123456789abcdef"})"},
        {"salt as text", R"({"salt": "12345678", "iv": "0123456789abcdef"})"},
        {"initialisation vector of 15 bytes",
         R"({"salt": [1, 2, 3, 4, 5, 6, 7, 8], "iv": "0123456789abcde"})"},
        {"initialisation vector of 17 bytes",
         R"({"salt": [1, 2, 3, 4, 5, 6, 7, 8], "iv": "0123456789abcdefg"})"},
        // 16 characters, but 17 UTF-8 bytes.
        {"initialisation vector of 16 characters",
         R"({"salt": [1, 2, 3, 4, 5, 6, 7, 8], "iv": "é123456789abcdef"})"},
        {"initialisation vector as bytes", R"({"salt": [1, 2, 3, 4, 5, 6, 7, 8], "iv": [48, 49]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built outside EXPECT_THROW, so an error while parsing the JSON fails the test instead of
        // passing for the expected one.
        const Settings settings(std::string(R"({"cipher": )") + c.cipher + "}");
        EXPECT_THROW(CipherParameters::fromSettings(settings), SettingsError);
    }
    EXPECT_THROW(CipherParameters::fromSettings(Settings("{}")), SettingsError);
}

TEST(CipherOfTheBuild, UsesTheBuildSettingsAndReadsEarlierSaves) {
    const CipherParameters& fixed = StringCipher::parameters();
    // Equal addresses mean that repeated calls return one shared object, not a fresh reading of
    // the settings.
    EXPECT_EQ(&fixed, &StringCipher::parameters());
    const CipherParameters fromBuild = CipherParameters::fromSettings(Settings::build());
    EXPECT_EQ(fixed.salt, fromBuild.salt);
    EXPECT_EQ(fixed.initVectorBytes, fromBuild.initVectorBytes);

    const std::string text = R"({"coins":120,"name":"Zoë"})";
    // Ties Crypt to the build's parameters: it must give what StringCipher gives when handed them
    // explicitly.
    EXPECT_EQ(Crypt::encrypt(text, "known pass"), StringCipher::Encrypt(text, "known pass", fixed));
    EXPECT_EQ(Crypt::decrypt(Crypt::encrypt(text, "known pass"), "known pass"), text);
    EXPECT_THROW(Crypt::decrypt("not a cipher text", "known pass"), CipherError);
    // Written with the cipher settings the game ships with; saves like it must stay readable, so a change
    // of "cipher.salt" or "cipher.iv" in the settings fails here.
    EXPECT_EQ(Crypt::decrypt("QR+aA15Cu/m/b0hxekWWN8dQ7dR3qCON8Kef+aosxvI=", "known pass"), text);
}
