/*
 * Converts the manifest between JSON text and a list of entries, and answers lookups by file name
 * from that list. parse checks the kind of each value before using it and throws at the first
 * misfit, so a caller never gets a partly read manifest. The lookups share find, a linear search.
 */
#include "engine/ArchiveManifest.h"

#include "engine/Json.h"
#include "engine/Value.h"

#include <stdexcept>

namespace engine {

namespace {

// The reference points into object and is valid only as long as the parsed document; parse copies
// it into the entry. An empty text is accepted.
const std::string& textField(const Map& object, std::string_view key) {
    const Value* value = object.find(key);
    if (value == nullptr || !value->isString()) {
        throw std::runtime_error("archive manifest entry without a text \"" + std::string(key) + "\"");
    }
    return value->asString();
}

}  // namespace

ArchiveManifest ArchiveManifest::parse(std::string_view text) {
    const Value document = json::parse(text);
    if (!document.isMap()) {
        throw std::runtime_error("archive manifest is not a JSON object");
    }
    const Value* archives = document.asMap().find("archives");
    if (archives == nullptr || !archives->isList()) {
        throw std::runtime_error("archive manifest without an \"archives\" list");
    }
    std::vector<Entry> entries;
    for (const Value& item : archives->asList()) {
        if (!item.isMap()) {
            throw std::runtime_error("archive manifest entry is not an object");
        }
        const Map& object = item.asMap();
        // Keys other than the three read here are ignored.
        Entry entry{textField(object, "file"), textField(object, "hash"), {}};
        // Dependencies may be left out: {"file": "a", "hash": "b"} gives an entry with an empty
        // list. When present, they must be a list of texts.
        if (const Value* dependencies = object.find("dependencies")) {
            if (!dependencies->isList()) {
                throw std::runtime_error("archive manifest dependencies of " + entry.file +
                                         " are not a list");
            }
            for (const Value& dependency : dependencies->asList()) {
                if (!dependency.isString()) {
                    throw std::runtime_error("archive manifest dependency of " + entry.file + " is not text");
                }
                entry.dependencies.push_back(dependency.asString());
            }
        }
        entries.push_back(std::move(entry));
    }
    return ArchiveManifest(std::move(entries));
}

// Writes the dependencies key even for an empty list. Order is kept for entries and dependencies,
// so parse gives back the same sequence.
std::string ArchiveManifest::toJson() const {
    List archives;
    for (const Entry& entry : entries_) {
        List dependencies;
        for (const std::string& dependency : entry.dependencies) {
            dependencies.emplace_back(dependency);
        }
        archives.emplace_back(
            Map{{"file", entry.file}, {"hash", entry.hash}, {"dependencies", std::move(dependencies)}});
    }
    return json::write(Value(Map{{"archives", std::move(archives)}}));
}

std::vector<std::string> ArchiveManifest::allArchives() const {
    std::vector<std::string> files;
    files.reserve(entries_.size());
    for (const Entry& entry : entries_) {
        files.push_back(entry.file);
    }
    return files;
}

std::vector<std::string> ArchiveManifest::directDependencies(std::string_view file) const {
    const Entry* entry = find(file);
    return entry != nullptr ? entry->dependencies : std::vector<std::string>{};
}

std::optional<std::string> ArchiveManifest::contentHash(std::string_view file) const {
    const Entry* entry = find(file);
    // nullopt means the file is not listed, which differs from a listed file whose hash is empty
    // text.
    return entry != nullptr ? std::optional<std::string>(entry->hash) : std::nullopt;
}

// Compares names exactly, and the first match wins if a name occurs twice. The pointer leads into
// entries_, so the callers copy what they need from it.
const ArchiveManifest::Entry* ArchiveManifest::find(std::string_view file) const {
    for (const Entry& entry : entries_) {
        if (entry.file == file) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace engine
