// Fuzzes content files read through the type registry (with the engine's own types): whatever a template,
// record or scene file holds, it builds or is refused with a LoadError naming the file; no other exception,
// crash or leak. The first byte picks what the rest is read as.

#include "engine/ContentLibrary.h"
#include "engine/ContentReader.h"
#include "engine/EngineTypes.h"
#include "engine/LoadError.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/Value.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace {

std::filesystem::path folder;
std::unique_ptr<engine::TypeRegistry> types;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSink([](engine::LogLevel, std::string_view) {});
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-fuzz-content-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    folder = pattern;
    std::filesystem::create_directories(folder / std::string(engine::ContentLibrary::kResourceFolder));
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    types = std::make_unique<engine::TypeRegistry>();
    engine::registerEngineTypes(*types);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const int kind = data[0] % 3;
    engine::ContentLibrary library(*types);
    library.mountFolder(folder);
    try {
        if (kind == 2) {
            static_cast<void>(library.readScene("Fuzzed", engine::ContentReader::parse(text, "Fuzzed.json")));
        } else {
            const std::filesystem::path file =
                folder / std::string(engine::ContentLibrary::kResourceFolder) / "fuzzed.json";
            std::ofstream(file, std::ios::binary | std::ios::trunc)
                .write(text.data(), static_cast<std::streamsize>(text.size()));
            if (kind == 0) {
                static_cast<void>(library.loadTemplate("fuzzed"));
            } else {
                static_cast<void>(
                    library.check(std::string(engine::ContentLibrary::kResourceFolder) + "fuzzed.json"));
            }
        }
    } catch (const engine::LoadError& e) {
        if (e.file().empty()) {
            __builtin_trap();
        }
    }
    return 0;
}
