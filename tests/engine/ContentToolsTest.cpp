// The build's content tools refuse bad input with the file and the place in it, and exit non-zero so
// that the build stops.
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    // Stays -1 if the command could not be launched or did not exit normally, so it matches
    // neither 0 nor 1.
    int exitCode = -1;
    std::string output;
};

ToolRun run(const std::string& command) {
    ToolRun result;
    // Error output is merged into the pipe, so messages are found whichever stream the tool writes
    // them to.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 512> buffer{};
    // A line longer than 511 characters arrives in several pieces, which the appending joins
    // again.
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
        result.output += buffer.data();
    }
    // Waits for the tool to end and yields a wait status, which must be decoded before it can be
    // compared with an exit code.
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Replaces an existing file, which lets a test swap one input between runs. The temporary stream
// closes at the end of its statement, so the text is on disk before a tool starts.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

constexpr const char* kGoodSound =
    R"({"length": 0.2, "voices": [{"wave": "sine", "frequency": 440, "envelope": {"release": 0.05}}]})";
constexpr const char* kBank = R"({"buses": {"sfx": 1}, "groups": {"Beep": {"clips": ["beep"]}}})";

TEST(SynthAudioTool, MakesEachRecipeAndRefusesBadOnesWithFileAndPath) {
    const fs::path root = testing_support::freshTestFolder("tools");
    write(root / "audio/sounds/beep.json", kGoodSound);
    write(root / "audio/SoundBank.json", kBank);
    const std::string tool =
        std::string(QUORVEL_SYNTH_AUDIO) + " " + (root / "audio").string() + " " + (root / "out").string();
    const ToolRun good = run(tool);
    // Stops here if the valid input fails, since the refusals below would then prove nothing.
    ASSERT_EQ(good.exitCode, 0) << good.output;
    // 0.2 s of 16-bit mono at 44.1 kHz after the 44-byte header.
    EXPECT_EQ(fs::file_size(root / "out/beep.wav"), 44u + 8820u * 2u);
    EXPECT_TRUE(fs::exists(root / "out/SoundBank.json"));

    // Each recipe is paired with a part of the output it must cause: the file name, then the path
    // to the bad value where the text parses, or the parser's complaint where it does not.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"length": 0.2, "voices": [{"wave": "organ", "frequency": 440}]})",
         "beep.json: /voices/0/wave: unknown wave 'organ'"},
        {R"({"length": 0.2, "voices": [{"wave": "sine"}]})",
         "beep.json: /voices/0: a voice needs a frequency"},
        {R"({"length": 0.2, "voices": [{"wave": "sine", "frequency": 440, "filter": {"cutoff": "high"}}]})",
         "beep.json: /voices/0/filter/cutoff: expected a number"},
        {R"({"length": 0.2, "voices": [], "loudness": 3})", "beep.json: /loudness: unknown field"},
        {"{", "beep.json: parse error at line 1, column 2"},
        {R"({"length": 1E400, "voices": []})", "beep.json: number overflow"},
    };
    for (const auto& [recipe, message] : cases) {
        write(root / "audio/sounds/beep.json", recipe);
        const ToolRun bad = run(tool);
        // Exactly 1, not merely non-zero: a crash gives -1 and a command the shell cannot find
        // gives 127, and neither counts as a refusal.
        EXPECT_EQ(bad.exitCode, 1) << recipe;
        EXPECT_NE(bad.output.find(message), std::string::npos) << bad.output;
    }
    // A bank naming a clip no recipe makes.
    write(root / "audio/sounds/beep.json", kGoodSound);
    // "beep" at index 0 has a recipe, so the message must point at index 1.
    write(root / "audio/SoundBank.json",
          R"({"buses": {"sfx": 1}, "groups": {"Beep": {"clips": ["beep", "boop"]}}})");
    const ToolRun orphan = run(tool);
    EXPECT_EQ(orphan.exitCode, 1);
    EXPECT_NE(orphan.output.find("SoundBank.json: /groups/Beep/clips/1: no recipe named 'boop'"),
              std::string::npos)
        << orphan.output;
    // A music piece with a note that is none.
    write(root / "audio/SoundBank.json", kBank);
    // The recipe and the bank are valid again, so the tune is the only thing left to refuse. Its
    // first note, C4, is good, which shows that the message picks out the faulty token and not
    // just the track.
    write(root / "audio/music/tune.json",
          R"({"tempo": 120, "bars": 1, "instruments": {"lead": {"wave": "triangle"}},
        "tracks": [{"instrument": "lead", "notes": "C4:1 H4:1"}]})");
    const ToolRun tune = run(tool);
    EXPECT_EQ(tune.exitCode, 1);
    EXPECT_NE(tune.output.find("tune.json: /tracks/0/notes ('H4:1'): 'H4' is not a note"), std::string::npos)
        << tune.output;
}

TEST(CheckActionMapTool, RefusesABadMapWithFileAndPath) {
    const fs::path root = testing_support::freshTestFolder("tools");
    // The first key is valid, so the path in the message has to end in 1.
    write(root / "ActionMap.json", R"({"actions": {"Jump": {"keys": ["Space", "Spcae"]}}})");
    const ToolRun bad = run(std::string(QUORVEL_CHECK_ACTION_MAP) + " " + (root / "ActionMap.json").string() +
                            " " + (root / "out/ActionMap.json").string());
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.output.find("ActionMap.json: /actions/Jump/keys/1: unknown key name 'Spcae'"),
              std::string::npos)
        << bad.output;
    // A refused map must leave no output behind that a later build step could pick up.
    EXPECT_FALSE(fs::exists(root / "out/ActionMap.json"));
}

}  // namespace
