/*
 * Checks settings read from JSON text by dotted path: typed reads, the errors for absent or
 * ill-typed values, and the limits on sizes and bytes. The last test covers the shared settings
 * built from the packed text. Failures are expected as SettingsError, and where the message
 * matters it is searched for the path or element at fault.
 */
#include "services/Settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using services::Settings;
using services::SettingsError;
using namespace std::string_literals;

namespace {

// The salt holds the edges of the signed and unsigned byte ranges, and "top" is a plain text, so
// that a path can try to go through it.
const char* const kText = R"({
  "cipher": {"salt": [0, 1, 127, 128, 255], "iv": "k2Rv8QmZp4Lx7NcT"},
  "web": {"host": "example.test", "port": 8443, "secure": true, "retry": 1.5, "empty": []},
  "top": "level"
})";

}  // namespace

TEST(Settings, ReadsTypedSettingsByDottedPath) {
    const Settings settings(kText);
    EXPECT_EQ(settings.text("cipher.iv"), "k2Rv8QmZp4Lx7NcT");
    EXPECT_EQ(settings.text("top"), "level");
    EXPECT_EQ(settings.text("web.host"), "example.test");
    EXPECT_EQ(settings.integer("web.port"), 8443);
    EXPECT_TRUE(settings.flag("web.secure"));
    // The s suffix keeps the leading zero byte; as a plain C string the expected value would end
    // there and be empty.
    EXPECT_EQ(settings.bytes("cipher.salt"), "\x00\x01\x7f\x80\xff"s);
    EXPECT_EQ(settings.bytes("web.empty"), "");
    EXPECT_TRUE(settings.value("web").isMap());
    EXPECT_TRUE(settings.has("web.retry"));
    // A number has no members, so a path leading through it is reported as absent instead of
    // raising.
    EXPECT_FALSE(settings.has("web.retry.more"));
    EXPECT_FALSE(settings.has("web.hostname"));
}

TEST(Settings, MissingOrIllTypedSettingsRaiseNamingThePath) {
    const Settings settings(kText);
    struct Case {
        const char* path;
        std::function<void()> read;
        const char* message;
    };
    // A path that can't be followed counts as missing, even when it is blocked by a text or has an
    // empty step; a value that is found but has the wrong type gets a message naming the type
    // wanted.
    const Case cases[] = {
        {"missing leaf", [&] { (void)settings.text("cipher.key"); }, "\"cipher.key\" is missing"},
        {"missing object", [&] { (void)settings.text("store.id"); }, "\"store.id\" is missing"},
        {"path through a non-object", [&] { (void)settings.text("top.more"); }, "\"top.more\" is missing"},
        {"empty step", [&] { (void)settings.text("cipher..iv"); }, "\"cipher..iv\" is missing"},
        {"empty path", [&] { (void)settings.value(""); }, "\"\" is missing"},
        {"number as text", [&] { (void)settings.text("web.port"); }, "\"web.port\" must be a string"},
        {"object as text", [&] { (void)settings.text("cipher"); }, "\"cipher\" must be a string"},
        {"double as integer", [&] { (void)settings.integer("web.retry"); },
         "\"web.retry\" must be an integer"},
        {"text as flag", [&] { (void)settings.flag("top"); }, "\"top\" must be true or false"},
        {"text as bytes", [&] { (void)settings.bytes("cipher.iv"); }, "\"cipher.iv\" must be an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            c.read();
            // Reached only if the read returned normally. It records a failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(Settings, SizesMustBeAbove0) {
    const Settings settings(R"({"cap":4096,"zero":0,"minus":-5,"text":"4096"})");
    EXPECT_EQ(settings.positiveSize("cap"), 4096u);
    // The text "4096" is not converted to a number, and an absent size raises just as zero does.
    for (const char* path : {"zero", "minus", "text", "absent"}) {
        SCOPED_TRACE(path);
        EXPECT_THROW((void)settings.positiveSize(path), SettingsError);
    }
}

TEST(Settings, BytesRejectElementsOutsideAByte) {
    for (const char* element : {"256", "-1", "1.0", "\"a\"", "null", "[1]", "true"}) {
        SCOPED_TRACE(element);
        // The element is spliced in as raw JSON after 1 and 2, so the bad value sits at zero-based
        // index 2, the one the message must name. Even 1.0 is refused, being a double.
        const Settings settings(std::string(R"({"salt": [1, 2, )") + element + "]}");
        try {
            (void)settings.bytes("salt");
            ADD_FAILURE() << "no error";
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find("element 2"), std::string::npos) << e.what();
        }
    }
}

TEST(Settings, TextThatIsNotAJsonObjectIsRefused) {
    // The last text starts with a valid object, which shows that nothing may follow it.
    for (const char* text : {"", "{", "[]", "\"cipher\"", "42", "null", "{\"a\": 1} trailing"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Settings{text}, SettingsError);
    }
}

TEST(Settings, BuildSettingsAreThePackedFileParsedOnce) {
    const Settings& first = Settings::build();
    // Equal addresses mean both calls returned the same object, so references to it can be shared.
    EXPECT_EQ(&first, &Settings::build());
    // Comparing with a fresh parse of the packed text avoids repeating its value here, so the test
    // holds when the settings change.
    EXPECT_EQ(first.text("cipher.iv"), Settings(quorvel::packedSettingsText()).text("cipher.iv"));
    EXPECT_TRUE(first.has("cipher.salt"));
}
