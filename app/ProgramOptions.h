#pragma once
// What the desktop program is told on its command line. Without options it starts the game on the entry
// scene. "--level-tester" starts it on the designers' scene "LevelTester" instead, whose tester boots the
// game and goes straight into a run on its list of segment templates; a comma-separated list of template
// names after it ("--level-tester segments/z4/fast_a,segments/z2/special_a") replaces the scene's list.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ProgramOptions {
    static constexpr std::string_view USAGE =
        "usage: quorvel [--level-tester [segment,segment,...]]\n"
        "  --level-tester  play the segment templates of the scene \"LevelTester\", in order and over and\n"
        "                  over; a list of template names (segments/z4/fast_a,...) plays those instead\n"
        "  --help          show this text\n";

    bool help = false;
    bool levelTester = false;
    // The templates to play, in order; empty: the scene's own list.
    std::vector<std::string> segments;

    // The options of a command line (args[0] is the program). Throws std::invalid_argument naming the
    // fault: an unknown option, an empty name in the list.
    static ProgramOptions parse(std::span<const char* const> args);
};

}  // namespace app
