/*
 * Checks that preferences keep typed values through a save to preferences.json and a reload, and
 * give defaults, refusals or a set-aside copy for what is missing or bad. The tests share one
 * Preferences instance, so the fixture points it at a fresh folder and reloads around each test.
 * Bad input is written straight to the file, which is read at the first access after a reload.
 */
#include "engine/Preferences.h"

#include "engine/Files.h"
#include "support/LogCapture.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

using engine::LogLevel;
using engine::Preferences;
using testing_support::LogCapture;
namespace files = engine::files;
namespace fs = std::filesystem;

namespace {

// Each test gets its own data folder and preferences read afresh from it.
class PreferencesTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = testing_support::freshTestFolder("preferences");
        files::setDataFolder(folder_);
        prefs().reload();
    }
    void TearDown() override {
        // The instance outlives the test: it is pointed away and reloaded before the folder goes,
        // so no value reaches the next test.
        files::setDataFolder({});
        prefs().reload();
        fs::remove_all(folder_);
    }

    static Preferences& prefs() { return Preferences::instance(); }
    fs::path file() const { return folder_ / "preferences.json"; }
    void writeFile(const std::string& text) const {
        fs::create_directories(folder_);
        ASSERT_TRUE(files::writeAtomic(file(), text, folder_ / "prep.tmp"));
    }

    fs::path folder_;
};

TEST_F(PreferencesTest, ValuesSurviveSaveAndReload) {
    prefs().setInt("min", std::numeric_limits<int>::min());
    prefs().setInt("max", std::numeric_limits<int>::max());
    prefs().setFloat("tenth", 0.1f);
    // A whole float must be stored so that it still reads as a float: getFloat gives the default
    // for an integer, as the next test shows.
    prefs().setFloat("whole", 3.0f);
    prefs().setFloat("huge", 1e30f);
    prefs().setString("name", "Zo\xc3\xab \"quoted\"\n");
    prefs().setString("empty", "");
    prefs().setInt("replaced", 1);
    prefs().setString("replaced", "now a text");
    prefs().setInt("gone", 9);
    prefs().deleteKey("gone");
    ASSERT_TRUE(prefs().save());
    ASSERT_TRUE(fs::exists(file()));
    EXPECT_FALSE(fs::exists(folder_ / "preferences.json.tmp"));

    prefs().reload();
    EXPECT_EQ(prefs().getInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(prefs().getInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(prefs().getFloat("tenth"), 0.1f);
    EXPECT_EQ(prefs().getFloat("whole"), 3.0f);
    EXPECT_EQ(prefs().getFloat("huge"), 1e30f);
    EXPECT_EQ(prefs().getString("name"), "Zo\xc3\xab \"quoted\"\n");
    EXPECT_TRUE(prefs().hasKey("empty"));
    EXPECT_EQ(prefs().getString("empty", "default"), "");
    EXPECT_EQ(prefs().getString("replaced"), "now a text");
    EXPECT_FALSE(prefs().hasKey("gone"));
}

TEST_F(PreferencesTest, MissingKeysAndOtherKindsGiveTheDefault) {
    // No reload is needed after this, since SetUp's reload leaves reading to the first get.
    // 4294967296 is 2^32, which cut to 32 bits would be 0; it must give the default instead.
    writeFile(R"({"int":5,"float":2.5,"text":"x","wide":4294967296,"list":[1]})");
    EXPECT_EQ(prefs().getInt("absent", -1), -1);
    EXPECT_EQ(prefs().getInt("float", -1), -1);
    EXPECT_EQ(prefs().getInt("text", -1), -1);
    EXPECT_EQ(prefs().getInt("wide", -1), -1);
    EXPECT_EQ(prefs().getFloat("int", -1.f), -1.f);
    EXPECT_EQ(prefs().getFloat("text", -1.f), -1.f);
    EXPECT_EQ(prefs().getString("int", "d"), "d");
    EXPECT_EQ(prefs().getString("list", "d"), "d");
    EXPECT_EQ(prefs().getInt("int"), 5);
    EXPECT_EQ(prefs().getFloat("float"), 2.5f);
    // Keys of kinds it does not set itself are kept when it saves.
    ASSERT_TRUE(prefs().save());
    prefs().reload();
    EXPECT_TRUE(prefs().hasKey("list"));
}

TEST_F(PreferencesTest, ValuesTheFileCannotHoldAreRefusedAndSavingGoesOn) {
    LogCapture log;
    prefs().setFloat("volume", 0.5f);
    // JSON has no number for NaN or infinity, and the byte 0xff never occurs in UTF-8. A refused
    // value leaves the earlier one, 0.5, and logs one warning each time.
    prefs().setFloat("volume", std::nanf(""));
    prefs().setFloat("volume", std::numeric_limits<float>::infinity());
    prefs().setString("name", "bad \xff text");
    EXPECT_EQ(prefs().getFloat("volume"), 0.5f);
    EXPECT_FALSE(prefs().hasKey("name"));
    EXPECT_EQ(log.count(LogLevel::Warning, "volume"), 2);
    EXPECT_EQ(log.count(LogLevel::Warning, "name"), 1);
    EXPECT_TRUE(prefs().save());
}

class CorruptPreferences : public PreferencesTest, public testing::WithParamInterface<const char*> {};

TEST_P(CorruptPreferences, AreLoggedAndKeptAsideNotLost) {
    const std::string corrupt = GetParam();
    writeFile(corrupt);
    // Capturing starts before the get, since that is when the file is read and the error logged.
    LogCapture log;
    EXPECT_EQ(prefs().getInt("any", 7), 7);
    EXPECT_EQ(log.count(LogLevel::Error, "corrupt"), 1) << testing::PrintToString(log.lines());
    EXPECT_EQ(files::readWhole(folder_ / "preferences.json.corrupt"), corrupt);
    EXPECT_FALSE(fs::exists(file()));

    // Saving afresh leaves the kept copy alone; a second corrupt file goes beside the first.
    prefs().setInt("any", 1);
    ASSERT_TRUE(prefs().save());
    EXPECT_EQ(files::readWhole(folder_ / "preferences.json.corrupt"), corrupt);
    writeFile("{]");
    // Values are already loaded by now, so without the reload the new file would go unnoticed.
    prefs().reload();
    EXPECT_FALSE(prefs().hasKey("any"));
    EXPECT_EQ(files::readWhole(folder_ / "preferences.json.corrupt-2"), "{]");
}

// Two of these are valid JSON, [1,2] and null, but not an object of keys, so they count as corrupt
// like the unreadable ones.
INSTANTIATE_TEST_SUITE_P(Files, CorruptPreferences,
                         testing::Values("{\"cut off\":", "[1,2]", "\"\xff\"", "", "null"));

TEST_F(PreferencesTest, ACorruptFileIsLoggedWithoutItsText) {
    // The text ends inside a string, so parsing fails; the error may say so but not quote the
    // content.
    writeFile(R"({"name":"Ada Lovelace","email":"ada@example.org)");
    LogCapture log;
    EXPECT_FALSE(prefs().hasKey("name"));
    EXPECT_EQ(log.count(LogLevel::Error, "corrupt"), 1);
    EXPECT_FALSE(log.mentions("Ada")) << testing::PrintToString(log.lines());
    EXPECT_FALSE(log.mentions("example.org")) << testing::PrintToString(log.lines());
}

TEST_F(PreferencesTest, AFailedSaveReturnsFalse) {
    // A folder where the file should be: it cannot be read, and nothing can be renamed over it.
    fs::create_directories(file() / "blocked");
    LogCapture log;
    prefs().setInt("score", 3);
    EXPECT_FALSE(prefs().save());
    EXPECT_EQ(log.count(LogLevel::Error, "Preferences not saved"), 1);
    // The failed save must leave what stood in its place untouched.
    EXPECT_TRUE(fs::is_directory(file() / "blocked"));
}

}  // namespace
