// pack_archives: makes the game's asset archives from content/archives.
//
//   pack_archives <content folder> <output folder> <build target>
//
// The content folder holds archives.json (the builds, their deploy types, on-demand tags and direct
// dependencies, the web base address and the quality tag) and one folder per build, named by the build's
// full name ("mainbundle.v4k", "prefabs"), whose files become the archive's entries by relative path; a
// build's "include" lists shared folders whose files it takes too (its own files win), so that variants
// of one archive share their scenes.
// Every archive is a zip file named by the build's file name with its content hash. The output folder
// gets three layouts of the same archives:
//   AssetBundles/<target>/   the development layout platform Other reads: the archives and the manifest
//                            archive, named <target>
//   Packaged/ab_data/        the packaged layout: the archives and ab_manifest_meta.json
//   Resources/               the built-in resources ab_manifest (manifest archive) and ab_manifest_meta
// and an empty Data/ folder, the project data folder the development layout sits beside.
//
// Before anything is written, every content file (scene, template, record) of every build is read
// through the game's type registry (the engine's, the game library's and the mini-game's types), as the game
// would read it, and the term tables beside the content folder (../text/<language>.json) are read and checked
// against English, and the ship, artefact and challenge records beside it (../records/) are read as the game
// reads them: broken content fails the build with the file and the place inside it. The term tables go to
// Resources/text/, the records to Resources/records/.
//
// The output depends on the inputs alone: entries are sorted, times are fixed, and the compression level
// is fixed, so the same content gives the same bytes and hashes.

#include "core/ProgressRecords.h"
#include "engine/Archive.h"
#include "engine/ArchiveManifest.h"
#include "engine/Art.h"
#include "engine/ContentLibrary.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Terms.h"
#include "engine/Value.h"
#include "minigame/MiniGameTypes.h"
#include "run/GameTypes.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// 1980-01-01 12:00 UTC: the first day zip times can hold, at noon so that no time zone moves it out.
constexpr std::time_t kEntryTime = 315576000;

struct Build {
    std::string fullName;
    std::string deployType;
    std::optional<std::string> tag;
    bool patch = false;
    std::vector<std::string> dependencies;
    std::vector<std::string> includes;
    std::string fileName;
    std::string bytes;
};

std::string readText(const fs::path& path) {
    std::string error;
    std::optional<std::string> text = engine::files::readWhole(path, &error);
    if (!text) {
        throw std::runtime_error("cannot read " + path.string() + ": " + error);
    }
    return *text;
}

void writeFile(const fs::path& path, std::string_view data) {
    fs::create_directories(path.parent_path());
    std::string error;
    if (!engine::files::writeAtomic(path, data, path.string() + "_tm", &error)) {
        throw std::runtime_error("cannot write " + path.string() + ": " + error);
    }
}

// The files of a folder by relative path, sorted; hidden files are left out.
std::map<std::string, std::string> collectEntries(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    if (!fs::is_directory(folder)) {
        throw std::runtime_error("no content folder " + folder.string());
    }
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(folder)) {
        if (!item.is_regular_file()) {
            continue;
        }
        const fs::path relative = fs::relative(item.path(), folder);
        bool hidden = false;
        for (const fs::path& part : relative) {
            hidden = hidden || part.string().starts_with(".");
        }
        if (!hidden) {
            entries.emplace(relative.generic_string(), readText(item.path()));
        }
    }
    return entries;
}

// A zip archive of the entries, deflated at level 9, entries in path order with a fixed time.
std::string packZip(const std::map<std::string, std::string>& entries, const fs::path& scratch) {
    fs::remove(scratch);
    int error = 0;
    zip_t* archive = zip_open(scratch.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        throw std::runtime_error("cannot create " + scratch.string());
    }
    for (const auto& [path, data] : entries) {
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        const zip_int64_t index =
            source != nullptr ? zip_file_add(archive, path.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(source);
            const std::string message = zip_strerror(archive);
            zip_discard(archive);
            throw std::runtime_error("cannot add " + path + ": " + message);
        }
        const auto at = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_mtime(archive, at, kEntryTime, 0) != 0) {
            const std::string message = zip_strerror(archive);
            zip_discard(archive);
            throw std::runtime_error("cannot set up " + path + ": " + message);
        }
    }
    if (zip_close(archive) != 0) {
        const std::string message = zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error("cannot write " + scratch.string() + ": " + message);
    }
    std::string bytes = readText(scratch);
    fs::remove(scratch);
    return bytes;
}

// Every build's entries, read as the game reads them: one library over all the archives' folders (the
// shared ones too), since a scene in one archive uses the templates of another.
void checkContent(const std::vector<Build>& builds,
                  const std::map<std::string, std::map<std::string, std::string>>& entries,
                  const fs::path& content) {
    engine::ContentLibrary library(engine::TypeRegistry::global());
    std::set<std::string> mounted;
    for (const Build& build : builds) {
        for (const std::string& folder : build.includes) {
            if (mounted.insert(folder).second) {
                library.mountFolder(content / folder);
            }
        }
        library.mountFolder(content / build.fullName);
    }
    std::set<std::string> checked;
    for (const auto& [build, files] : entries) {
        for (const auto& [path, bytes] : files) {
            (void)bytes;
            if (checked.insert(path).second) {
                library.check(path);
            }
        }
    }
}

// The term tables: well-formed, English among them, and no key that English lacks.
void checkTerms(const fs::path& folder) {
    engine::Terms terms;
    if (!fs::is_directory(folder)) {
        return;
    }
    terms.loadFolder(folder);
    const std::vector<std::string> languages = terms.languages();
    if (std::find(languages.begin(), languages.end(), std::string(engine::Terms::kFallback)) ==
        languages.end()) {
        throw std::runtime_error("no English term table (en.json) in " + folder.string());
    }
    for (const std::string& language : languages) {
        for (const std::string& key : terms.keysMissingInEnglish(language)) {
            throw engine::LoadError(language + ".json", "/" + key, "a key English does not have");
        }
    }
}

void copyJsonFolder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    if (!fs::is_directory(from)) {
        return;
    }
    for (const auto& [path, bytes] : collectEntries(from)) {
        if (path.ends_with(".json") && path.find('/') == std::string::npos) {
            writeFile(to / path, bytes);
        }
    }
}

std::optional<std::string> optionalText(const engine::Map& object, std::string_view key) {
    const engine::Value* value = object.find(key);
    return value != nullptr ? std::optional<std::string>(value->asString()) : std::nullopt;
}

void run(const fs::path& content, const fs::path& output, const std::string& target) {
    const engine::Value description = engine::json::parse(readText(content / "archives.json"));
    const engine::Map& root = description.asMap();
    std::vector<Build> builds;
    for (const auto& [fullName, value] : root.at("builds").asMap()) {
        const engine::Map& object = value.asMap();
        Build build{fullName,
                    object.at("ltype").asString(),
                    optionalText(object, "tag"),
                    object.contains("patch"),
                    {},
                    {},
                    {},
                    {}};
        if (const engine::Value* includes = object.find("include")) {
            for (const engine::Value& include : includes->asList()) {
                const std::string& folder = include.asString();
                if (folder.empty() || folder.find('/') != std::string::npos || folder.starts_with(".")) {
                    throw std::runtime_error("bad include folder of " + fullName + ": " + folder);
                }
                build.includes.push_back(folder);
            }
        }
        if (const engine::Value* dependencies = object.find("dependencies")) {
            for (const engine::Value& dependency : dependencies->asList()) {
                build.dependencies.push_back(dependency.asString());
            }
        }
        if (fullName.find('/') != std::string::npos ||
            std::count(fullName.begin(), fullName.end(), '.') > 1) {
            throw std::runtime_error("bad build name: " + fullName);
        }
        builds.push_back(std::move(build));
    }

    std::map<std::string, std::map<std::string, std::string>> entries;
    for (const Build& build : builds) {
        std::map<std::string, std::string>& files = entries[build.fullName];
        files = collectEntries(content / build.fullName);
        for (const std::string& include : build.includes) {
            files.merge(collectEntries(content / include));  // keeps the build's own on a clash
        }
    }
    checkContent(builds, entries, content);
    checkTerms(content.parent_path() / "text");
    core::ProgressRecords::load(content.parent_path() / "records");  // a RecordsError names file and place

    const fs::path development = output / "AssetBundles" / target;
    const fs::path packaged = output / "Packaged" / "ab_data";
    const fs::path resources = output / "Resources";
    for (const fs::path& folder : {development, packaged, resources}) {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    fs::create_directories(output / "Data");
    const fs::path scratch = output / "pack.tmp";

    std::map<std::string, std::string> fileNames;
    for (Build& build : builds) {
        build.bytes = packZip(entries.at(build.fullName), scratch);
        const std::string hash = engine::Archive::contentHash(build.bytes);
        const std::size_t dot = build.fullName.find('.');
        build.fileName = dot == std::string::npos
                             ? build.fullName + "_" + hash
                             : build.fullName.substr(0, dot) + "_" + hash + build.fullName.substr(dot);
        fileNames[build.fullName] = build.fileName;
    }

    std::vector<engine::ArchiveManifest::Entry> manifestEntries;
    engine::Map meta;
    meta.set("..URL", root.at("..URL").asString());
    meta.set("..QT", root.at("..QT").asString());
    for (const Build& build : builds) {
        engine::ArchiveManifest::Entry entry{build.fileName, engine::Archive::contentHash(build.bytes), {}};
        for (const std::string& dependency : build.dependencies) {
            const auto found = fileNames.find(dependency);
            if (found == fileNames.end()) {
                throw std::runtime_error(build.fullName + " depends on an unknown build: " + dependency);
            }
            entry.dependencies.push_back(found->second);
        }
        manifestEntries.push_back(std::move(entry));

        engine::Map buildMeta;
        buildMeta.set("ltype", build.deployType);
        buildMeta.set("crc", static_cast<std::int64_t>(engine::Archive::crc32(build.bytes)));
        if (build.tag) {
            buildMeta.set("tag", *build.tag);
        }
        if (build.patch) {
            buildMeta.set("patch", true);
        }
        meta.set(build.fileName, std::move(buildMeta));

        writeFile(development / build.fileName, build.bytes);
        writeFile(packaged / build.fileName, build.bytes);
    }

    const engine::ArchiveManifest manifest(std::move(manifestEntries));
    const std::string manifestArchive =
        packZip({{std::string(engine::Archive::MANIFEST_ENTRY), manifest.toJson()}}, scratch);
    const std::string metaText = engine::json::write(engine::Value(std::move(meta)));
    writeFile(development / target, manifestArchive);
    writeFile(resources / "ab_manifest", manifestArchive);
    writeFile(resources / "ab_manifest_meta", metaText);
    writeFile(packaged / "ab_manifest_meta.json", metaText);
    copyJsonFolder(content.parent_path() / "text", resources / "text");
    copyJsonFolder(content.parent_path() / "records", resources / "records");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: pack_archives <content folder> <output folder> <build target>\n";
        return 2;
    }
    // Zip times are local times; a fixed zone keeps the bytes the same on every machine.
    setenv("TZ", "UTC", 1);
    // The content names the game's and the mini-game's types as well as the engine's.
    game::registerGameTypes(engine::TypeRegistry::global());
    skarnet::registerMiniGameTypes(engine::TypeRegistry::global());
    tzset();
    // Records that name art (a material's texture) read it while being checked, from the content folder
    // that holds the archives' folder, as the game reads it.
    engine::Art::setContentFolder(std::filesystem::path(argv[1]).parent_path());
    try {
        run(argv[1], argv[2], argv[3]);
    } catch (const std::exception& e) {
        std::cerr << "pack_archives: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
