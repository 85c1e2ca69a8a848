// The desktop program: one window (portrait, resizable, F11 for full screen), the engine's frame loop on
// the entry scene "InitialScene" (or, with --level-tester, on the designers' scene "LevelTester"), until the
// window is closed.
#include "app/Program.h"
#include "app/ProgramOptions.h"
#include "engine/Random.h"

#include <fmt/format.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <random>
#include <span>
#include <stdexcept>
#include <string>

int main(int argc, char** argv) {
    try {
        const app::ProgramOptions options =
            app::ProgramOptions::parse(std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
        if (options.help) {
            fmt::print("{}", app::ProgramOptions::USAGE);
            return 0;
        }
        // A sitting's courses differ from the last one's: the game's source starts from the machine's
        // entropy (tests and tools that build the program themselves keep the fixed seed).
        std::random_device entropy;
        engine::Random::game().setSeed((static_cast<std::uint64_t>(entropy()) << 32) | entropy());
        app::Program program(options);
        std::string error;
        if (!program.open(&error)) {
            fmt::print(stderr, "{}\n", error);
            return 1;
        }
        return program.run();
    } catch (const std::invalid_argument& e) {
        fmt::print(stderr, "quorvel: {}\n{}", e.what(), app::ProgramOptions::USAGE);
        return 2;
    } catch (const std::exception& e) {
        fmt::print(stderr, "Quorvel stopped: {}\n", e.what());
        return 1;
    }
}
