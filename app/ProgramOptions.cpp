/*
 * Reads the command line in one left-to-right pass, with splitNames cutting up the optional
 * template list. A fault throws, so the caller gets no half-read options.
 */
#include "app/ProgramOptions.h"

#include <stdexcept>

namespace app {

namespace {

std::vector<std::string> splitNames(std::string_view list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string_view name =
            list.substr(start, comma == std::string_view::npos ? comma : comma - start);
        // Catches an empty list and a leading, doubled or trailing comma: for "a," the last pass
        // starts at 2, the string's end, where substr is still valid and gives an empty name.
        if (name.empty()) {
            throw std::invalid_argument("--level-tester: an empty template name in \"" + std::string(list) +
                                        "\"");
        }
        names.emplace_back(name);
        if (comma == std::string_view::npos) {
            return names;
        }
        start = comma + 1;
    }
}

}  // namespace

ProgramOptions ProgramOptions::parse(std::span<const char* const> args) {
    ProgramOptions options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help") {
            options.help = true;
        } else if (arg == "--level-tester") {
            options.levelTester = true;
            // The list is optional: the next word is one unless it is an option.
            if (i + 1 < args.size() && !std::string_view(args[i + 1]).starts_with("--")) {
                // Stepping i here consumes the list, so the loop does not meet it as an unknown
                // option.
                options.segments = splitNames(args[++i]);
            }
        } else {
            throw std::invalid_argument("unknown option \"" + std::string(arg) + "\"");
        }
    }
    return options;
}

}  // namespace app
