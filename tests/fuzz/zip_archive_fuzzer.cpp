// Fuzzes the reading of zip archives, which can come from a download: any bytes either open or are
// refused, and every entry of an archive that opens either reads (no larger than the entry cap) or is
// refused with a reason; the manifest entry, when there is one, reads or is refused the same way.

#include "engine/Archive.h"
#include "engine/Log.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Small, so that a few bytes declaring or inflating to a huge entry are caught quickly.
constexpr std::size_t kEntryCap = std::size_t{1} << 20;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSink([](engine::LogLevel, std::string_view) {});
    engine::Archive::setMaxEntryBytes(kEntryCap);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const std::shared_ptr<engine::Archive> archive =
        engine::Archive::openBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzzed", &error);
    if (!archive) {
        if (error.empty()) {
            __builtin_trap();  // a refusal always says why
        }
        return 0;
    }
    for (const std::string& name : archive->entryNames()) {
        if (!archive->contains(name)) {
            __builtin_trap();
        }
        error.clear();
        const std::optional<std::string> bytes = archive->read(name, &error);
        if (bytes ? bytes->size() > kEntryCap : error.empty()) {
            __builtin_trap();
        }
        const std::shared_ptr<const std::string> loaded = archive->load(name, &error);
        if (static_cast<bool>(loaded) != bytes.has_value() || (loaded && *loaded != *bytes)) {
            __builtin_trap();
        }
    }
    error.clear();
    if (!archive->manifest(&error) && error.empty()) {
        __builtin_trap();
    }
    archive->unload(true);
    return 0;
}
