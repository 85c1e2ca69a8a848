// The desktop program's command line: the designers' level tester with or without its own list of
// templates, and the faults that stop the program before its window opens.

#include "app/ProgramOptions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Taking the list by value keeps the inserted program name out of the caller's case. The name
// fills the first argument's place, so the cases below list just what follows it, and the empty
// case stands for a bare program start.
app::ProgramOptions parse(std::vector<const char*> args) {
    args.insert(args.begin(), "quorvel");
    return app::ProgramOptions::parse(args);
}

TEST(ProgramOptionsTest, TheLevelTesterTakesAnOptionalListOfTemplatesInOrder) {
    struct Case {
        std::vector<const char*> args;
        bool levelTester;
        std::vector<std::string> segments;
        bool help;
    };
    const std::vector<Case> cases = {
        {{}, false, {}, false},
        {{"--level-tester"}, true, {}, false},
        {{"--level-tester", "segments/z4/fast_a"}, true, {"segments/z4/fast_a"}, false},
        {{"--level-tester", "segments/z4/fast_a,segments/z2/special_a,segments/z4/fast_a"},
         true,
         {"segments/z4/fast_a", "segments/z2/special_a", "segments/z4/fast_a"},
         false},
        // An option after it is no list.
        {{"--level-tester", "--help"}, true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const app::ProgramOptions options = parse(c.args);
        EXPECT_EQ(options.levelTester, c.levelTester);
        EXPECT_EQ(options.segments, c.segments);
        EXPECT_EQ(options.help, c.help);
    }
}

TEST(ProgramOptionsTest, UnknownOptionsAndEmptyNamesAreRefusedWithTheirReason) {
    // Each reason is a fragment of the expected message. The three list cases put the empty name
    // at the end, at the start and in the middle, the places where splitting at commas could lose
    // one.
    const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
        {{"--level"}, "unknown option \"--level\""},
        {{"segments/z4/fast_a"}, "unknown option \"segments/z4/fast_a\""},
        {{"--level-tester", "segments/z4/fast_a,"}, "an empty template name"},
        {{"--level-tester", ",segments/z4/fast_a"}, "an empty template name"},
        {{"--level-tester", "a,,b"}, "an empty template name"},
    };
    for (const auto& [args, reason] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        try {
            (void)parse(args);
            // Reached when parse returns normally. The failure is not fatal, so the remaining
            // cases still run. An exception of another type passes the handler and ends the test
            // as failed.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            // A search instead of a comparison leaves the text around the reason free to change.
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
}

}  // namespace
