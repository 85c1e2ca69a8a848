#include "engine/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Log, SinkReceivesEachLineOnceAndCanBeRestored) {
    std::vector<std::string> lines;
    auto previous =
        engine::Log::setSink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    engine::Log::warning("dropped reply: {}", 42);
    engine::Log::setSink(previous);
    engine::Log::info("not captured");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "dropped reply: 42");
}
