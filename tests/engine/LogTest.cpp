/*
 * Checks where log lines go: to an installed sink, or to standard error when the sink is empty.
 * The sink is global, so each test keeps the one setSink returns and puts it back before its
 * assertions, which may leave the test early.
 */
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

TEST(Log, SinkReceivesEachLineOnceAndCanBeRestored) {
    std::vector<std::string> lines;
    auto previous =
        engine::Log::setSink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    engine::Log::warning("dropped reply: {}", 42);
    // The sink refers to the local vector, so it must be gone before the test returns.
    engine::Log::setSink(previous);
    engine::Log::info("not captured");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "dropped reply: 42");
}

TEST(Log, StandardErrorGetsOneLineAnEventWithTheTimeOfDayAndTheLevel) {
    const std::pair<engine::LogLevel, std::string> cases[] = {{engine::LogLevel::Debug, "debug"},
                                                              {engine::LogLevel::Info, "info"},
                                                              {engine::LogLevel::Warning, "warning"},
                                                              {engine::LogLevel::Error, "error"}};
    auto previous = engine::Log::setSink({});
    testing::internal::CaptureStderr();  // a file, not a terminal: no colours
    for (const auto& [level, name] : cases) {
        engine::Log::write(level, "event " + name);
    }
    const std::string text = testing::internal::GetCapturedStderr();
    engine::Log::setSink(previous);

    std::istringstream lines(text);
    std::string line;
    for (const auto& [level, name] : cases) {
        ASSERT_TRUE(std::getline(lines, line)) << text;
        // The whole line has to match, for example "09:05:07.123 info event info".
        EXPECT_TRUE(std::regex_match(line, std::regex("([01][0-9]|2[0-3]):[0-5][0-9]:[0-6][0-9]\\.[0-9]{3} " +
                                                      name + " event " + name)))
            << line;
    }
    EXPECT_FALSE(std::getline(lines, line)) << text;
    // getline accepts a last line without a newline, so the ending is checked separately.
    EXPECT_EQ(text.back(), '\n');
}
