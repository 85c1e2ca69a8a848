// Fuzzes the reading of the preferences file, which lies in the player's data folder: whatever the file
// holds, the preferences load (a file that does not read is kept aside and they start empty), every read
// gives a value or its default, and what is saved reads back the same.

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Preferences.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::filesystem::path folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSink([](engine::LogLevel, std::string_view) {});
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvel-fuzz-preferences-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    folder = pattern;
    engine::files::setDataFolder(folder);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each input starts from an empty folder: no file kept aside by an earlier one.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        std::filesystem::remove(entry.path(), ignored);
    }
    const std::filesystem::path file = folder / "preferences.json";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    engine::Preferences& prefs = engine::Preferences::instance();
    prefs.reload();
    // The keys the game might ask for, and some the input may hold.
    const std::vector<std::string> keys = {"", "a", "volume", "lang", "k", "\xff"};
    std::vector<std::string> texts;
    for (const std::string& key : keys) {
        (void)prefs.hasKey(key);
        (void)prefs.getInt(key, 7);
        (void)prefs.getFloat(key, 0.5f);
        texts.push_back(prefs.getString(key, "d"));
    }
    if (!prefs.save()) {
        return 0;
    }
    prefs.reload();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (prefs.getString(keys[i], "d") != texts[i]) {
            __builtin_trap();
        }
    }
    return 0;
}
