/*
 * Checks how texts are looked up by language, how the language is picked from the locale
 * environment, how numbers are written and what analytics puts into its file. The lookup tests
 * share a fixture whose English and German tables differ in one key, while the number tests call
 * static functions and need no tables. The analytics test redirects a process-wide file and clock,
 * so it resets both before it reads the result.
 */
#include "engine/Analytics.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/LoadError.h"
#include "engine/Terms.h"
#include "engine/WallClock.h"
#include "support/LogCapture.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using engine::Terms;
using engine::Value;

class TermsTest : public ::testing::Test {
protected:
    TermsTest() {
        terms.addTable("en", engine::json::parse(R"({"menu.play": "Play", "menu.quit": "Quit"})"), "en.json");
        // German leaves out menu.quit, so that key can only be answered from English.
        terms.addTable("de", engine::json::parse(R"({"menu.play": "Spielen"})"), "de.json");
    }
    // The environment belongs to the process, so what one test sets would reach the next; this
    // also runs after a failed check.
    ~TermsTest() override {
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            unsetenv(variable);
        }
    }
    Terms terms;
};

TEST_F(TermsTest, FallsBackToEnglishThenToTheKeyLoggedOnce) {
    ASSERT_TRUE(terms.setLanguage("de"));
    EXPECT_EQ(terms.get("menu.play"), "Spielen");
    EXPECT_EQ(terms.get("menu.quit"), "Quit");
    const testing_support::LogCapture log;
    EXPECT_EQ(terms.get("menu.credits"), "menu.credits");
    EXPECT_EQ(terms.get("menu.credits"), "menu.credits");
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "menu.credits"), 1);
    EXPECT_FALSE(terms.setLanguage("fr"));
    EXPECT_EQ(terms.language(), "de");
}

TEST_F(TermsTest, TakesTheLanguageOfTheSystemLocaleWhenThereIsATable) {
    // The order matters: de_DE leaves German set, so fr_FR must switch back to English and not
    // merely keep the current language.
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de"}, {"fr_FR.UTF-8", "en"}, {"C", "en"}, {"", "en"}, {"DE", "de"}};
    for (const auto& [locale, language] : cases) {
        setenv("LANG", locale, 1);
        terms.useSystemLanguage();
        EXPECT_EQ(terms.language(), language) << locale;
    }
    // LANG alone would give German; English shows that the search stops at LC_ALL even though no
    // table fits it.
    setenv("LANG", "de_DE.UTF-8", 1);
    setenv("LC_ALL", "fr_FR.UTF-8", 1);  // LC_ALL wins
    terms.useSystemLanguage();
    EXPECT_EQ(terms.language(), "en");
}

TEST_F(TermsTest, ABrokenTableNamesFileAndKey) {
    try {
        terms.addTable("fr", engine::json::parse(R"({"menu.play": 3})"), "fr.json");
        FAIL();
    } catch (const engine::LoadError& e) {
        EXPECT_STREQ(e.what(), "fr.json: /menu.play: expected a text, found a number");
    }
}

TEST(NumberFormat, PointForDecimalsCommaBetweenGroups) {
    EXPECT_EQ(Terms::formatNumber(std::int64_t{0}), "0");
    EXPECT_EQ(Terms::formatNumber(std::int64_t{999}), "999");
    EXPECT_EQ(Terms::formatNumber(std::int64_t{1000}), "1,000");
    EXPECT_EQ(Terms::formatNumber(std::int64_t{-1234567}), "-1,234,567");
    // The lowest value has no positive counterpart in 64 bits, so its sign cannot be dropped by
    // negating it.
    EXPECT_EQ(Terms::formatNumber(INT64_MIN), "-9,223,372,036,854,775,808");
    EXPECT_EQ(Terms::formatNumber(1234.5, 2), "1,234.50");
    // The sign must go once the rounded digits are all zero.
    EXPECT_EQ(Terms::formatNumber(-0.004, 2), "0.00");
    // Rounding carries into a seventh digit, so the groups have to be set after it.
    EXPECT_EQ(Terms::formatNumber(999999.96, 1), "1,000,000.0");
}

TEST(Analytics, EventsAreJsonLinesInTheDataFolderAndNothingElse) {
    const auto folder = testing_support::freshTestFolder("analytics");
    engine::Analytics::setFile(folder / "analytics.jsonl");
    // 1800000000 seconds after the epoch is 2027-01-15 08:00 UTC, the time expected in the first
    // line.
    engine::WallClock::setFixed(std::chrono::system_clock::time_point(std::chrono::seconds(1800000000)));
    const testing_support::LogCapture log;
    engine::Analytics::gameOver(7);
    engine::Analytics::ad(engine::AnalyticsEvent::AdSkip, "continue");
    engine::Analytics::send("custom_event", {{"score", 12}, {"ship", "falcon"}});
    engine::WallClock::setFixed(std::nullopt);
    engine::Analytics::setFile({});

    std::ifstream in(folder / "analytics.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"time":"2027-01-15T08:00:00Z","event":"game_over","parameters":{"level":7}})");
    EXPECT_EQ(engine::json::parse(lines[1]).asMap().at("event"), Value("ad_skip"));
    EXPECT_EQ(engine::json::parse(lines[2]).asMap().at("parameters").asMap().at("ship"), Value("falcon"));
    EXPECT_EQ(log.count(engine::LogLevel::Debug, "Analytics: "), 3);
}

}  // namespace
