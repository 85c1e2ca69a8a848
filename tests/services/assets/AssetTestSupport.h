/*
 * The constructor of ArchiveSet turns recipes into zips named after their content hash, writes
 * them with their manifest and meta, and points the engine's folders at the result. A test then
 * starts a load with the callbacks of an Outcome and calls pumpUntil, which runs frames until the
 * result is there. The engine's folders are shared state, so the set installed last is the one in
 * force.
 */
#pragma once
// What the archive loader tests share: a facade of a chosen platform, a set of archives written to a
// temporary folder in every layout the loader reads, and the per-frame poll.

#include "engine/AppFolders.h"
#include "engine/Archive.h"
#include "engine/ArchiveManifest.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Workers.h"
#include "services/BaseCore.h"
#include "services/assets/AssetBundleLoader.h"
#include "support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Sets the inherited fields after the base constructor has run, so the chosen platform replaces
// whatever was set there. Build it before the loader that takes it.
class TestCore : public services::BaseCore {
public:
    explicit TestCore(services::NComm::Platform platform_, bool webPlayer_ = false) {
        platform = platform_;
        webPlayer = webPlayer_;
    }
};

// What one archive should contain. The full name alone is enough: the defaults make a build of
// type "i" with one small entry, a crc and no tag.
struct BuildRecipe {
    std::string fullName;
    std::vector<std::string> dependencies;  // full names
    std::string ltype = "i";
    std::map<std::string, std::string> entries = {{"data.json", "{}"}};
    std::optional<std::string> tag = std::nullopt;
    // False leaves the "crc" key out of the meta altogether.
    bool withCrc = true;
};

// The archives, written as the packing tool lays them out: Packaged/ab_data, Resources, and
// AssetBundles/<target> beside the project data folder Data.
class ArchiveSet {
public:
    // Names both the development folder and the manifest file inside it.
    static constexpr const char* kTarget = "Test";

    explicit ArchiveSet(const std::vector<BuildRecipe>& builds, std::string baseUrl = "",
                        std::string qualityTag = "30_2") {
        // Gives each set in the process a folder of its own. Leftovers of an earlier run under the
        // same number are removed below.
        static std::atomic<int> counter{0};
        root = engine::files::dataFolder() / ("archives-" + std::to_string(++counter));
        std::filesystem::remove_all(root);
        std::vector<engine::ArchiveManifest::Entry> entries;
        engine::Map meta;
        meta.set("..URL", baseUrl);
        meta.set("..QT", qualityTag);
        for (const BuildRecipe& build : builds) {
            const std::string zip = makeZip(build.entries);
            const std::string hash = engine::Archive::contentHash(zip);
            // The hash goes in front of the dot: "main.v4k" becomes "main_" plus hash plus ".v4k",
            // and "prefabs" without a dot gets it at the end.
            const std::size_t dot = build.fullName.find('.');
            const std::string file = dot == std::string::npos ? build.fullName + "_" + hash
                                                              : build.fullName.substr(0, dot) + "_" + hash +
                                                                    build.fullName.substr(dot);
            fileNames[build.fullName] = file;
            bytes[build.fullName] = zip;
            engine::Map buildMeta{{"ltype", build.ltype}};
            if (build.withCrc) {
                // Widened to 64 bits so that a checksum in the upper half of the range is written
                // as a positive number.
                buildMeta.set("crc", static_cast<std::int64_t>(engine::Archive::crc32(zip)));
            }
            if (build.tag) {
                buildMeta.set("tag", *build.tag);
            }
            // The key is the file name with its hash. The reader works out the full name from it.
            meta.set(file, std::move(buildMeta));
            entries.push_back({file, hash, {}});
            write(packaged() / file, zip);
            write(development() / file, zip);
        }
        // Needs a second pass, since a build may depend on one further down whose hashed name is
        // not known before the first pass ends. Entries and builds share their index. A name
        // outside the set is kept as it is, which makes a dependency that cannot be found.
        for (std::size_t i = 0; i < builds.size(); ++i) {
            for (const std::string& dependency : builds[i].dependencies) {
                entries[i].dependencies.push_back(fileNames.count(dependency) ? fileNames[dependency]
                                                                              : dependency);
            }
        }
        // The manifest is an archive too, with its JSON under one fixed entry name.
        const std::string manifestBytes = makeZip(
            {{std::string(engine::Archive::MANIFEST_ENTRY), engine::ArchiveManifest(entries).toJson()}});
        write(root / "Resources" / "ab_manifest", manifestBytes);
        write(development() / kTarget, manifestBytes);
        write(root / "Resources" / "ab_manifest_meta", engine::json::write(engine::Value(meta)));
        std::filesystem::create_directories(root / "Data");
        install();
    }

    // Can be called again to put this set back in force after another one was built.
    void install() const {
        engine::AppFolders::setProjectData(root / "Data");
        engine::AppFolders::setPackagedData(root / "Packaged");
        engine::AppFolders::setResources(root / "Resources");
    }

    [[nodiscard]] std::filesystem::path packaged() const { return root / "Packaged" / "ab_data"; }
    [[nodiscard]] std::filesystem::path development() const { return root / "AssetBundles" / kTarget; }
    [[nodiscard]] std::filesystem::path resource(const std::string& name) const {
        return root / "Resources" / name;
    }

    // Creates missing folders and replaces old contents completely, so a shorter text leaves no
    // tail. Binary mode keeps the zip bytes from being changed as line ends.
    static void write(const std::filesystem::path& path, const std::string& data) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
    }

    std::filesystem::path root;
    std::map<std::string, std::string> fileNames;  // full name -> file name
    std::map<std::string, std::string> bytes;      // full name -> archive bytes
};

// One finished load as the loader reports it.
struct Outcome {
    bool finished = false;
    // Counted apart from the flag, so a callback that comes twice can be noticed.
    int calls = 0;
    std::shared_ptr<engine::Archive> archive;
    std::optional<std::string> error;
    std::vector<int> progress;

    // The callback holds the address of this object, which therefore must not move or go away
    // while the load is running.
    services::AssetBundleLoader::FinishedCB finishedCB() {
        return [this](std::shared_ptr<engine::Archive> a, const std::optional<std::string>& e) {
            finished = true;
            ++calls;
            archive = std::move(a);
            error = e;
        };
    }
    services::AssetBundleLoader::ProgressCB progressCB() {
        return [this](int percent) { progress.push_back(percent); };
    }
};

// Frames until the condition holds, letting the workers finish in between; false when it never does.
inline bool pumpUntil(services::AssetBundleLoader& loader, const std::function<bool()>& condition) {
    // The condition is tested before a frame, so one that already holds costs none. Waiting for
    // the workers first means their results are ready for the update that follows. The limit of
    // 2000 frames turns a load that hangs into a plain false.
    for (int frame = 0; frame < 2000; ++frame) {
        if (condition()) {
            return true;
        }
        engine::workers::waitIdle();
        loader.onUpdate();
    }
    // The last frame may have been the one that brought the result.
    return condition();
}

}  // namespace testing_support
