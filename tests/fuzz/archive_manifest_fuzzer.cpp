// Fuzzes the readers of an archive set's description: the manifest object of the manifest archive (every
// archive file, its dependencies and content hash) and the manifest meta data (each build's deploy type,
// CRC and tag), which can come from a download. The first byte picks the reader; the rest is the text.
// What reads must hold what was read: a manifest writes back to a text that reads the same, and meta data
// names each build once, under the full name of its meta.

#include "engine/ArchiveManifest.h"
#include "engine/Engine.h"
#include "engine/HeadlessDriver.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/RuntimeInfo.h"
#include "services/BaseCore.h"
#include "services/assets/AssetBundleLoader.h"
#include "services/assets/AssetBundleManifestInfo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

void manifest(std::string_view text) {
    engine::ArchiveManifest read;
    try {
        read = engine::ArchiveManifest::parse(text);
    } catch (const engine::JsonError&) {
        return;
    } catch (const std::runtime_error&) {
        return;
    }
    const engine::ArchiveManifest again = engine::ArchiveManifest::parse(read.toJson());
    if (again.allArchives() != read.allArchives()) {
        __builtin_trap();
    }
    for (const std::string& file : read.allArchives()) {
        if (again.directDependencies(file) != read.directDependencies(file) ||
            again.contentHash(file) != read.contentHash(file) || !read.contentHash(file)) {
            __builtin_trap();
        }
    }
}

// The loader the manifest entry belongs to, on a facade of the desktop backend.
services::AssetBundleLoader& loader() {
    static engine::Engine engine;
    static engine::HeadlessDriver driver(engine);
    static services::BaseCore core(engine::RuntimeInfo{engine::RuntimePlatform::LinuxPlayer, false});
    static services::AssetBundleLoader instance(core);
    return instance;
}

void manifestMeta(std::string_view text) {
    engine::Value document;
    try {
        document = engine::json::parse(text);
    } catch (const engine::JsonError&) {
        return;
    }
    if (!document.isMap()) {
        return;
    }
    auto info = std::make_shared<services::AssetBundleManifestInfo>(loader());
    try {
        info->parseManifestMeta(document.asMap());
    } catch (const std::runtime_error&) {
        return;
    } catch (const std::invalid_argument&) {
        return;
    }
    std::set<std::string> names;
    for (const auto& [fullName, meta] : *info->getManifestMeta()) {
        if (fullName != meta.fullName() || !names.insert(fullName).second) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSink([](engine::LogLevel, std::string_view) {});
    (void)loader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        manifest(rest);
    } else {
        manifestMeta(rest);
    }
    return 0;
}
