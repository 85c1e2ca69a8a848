#pragma once
// ArchiveManifest: the manifest object kept in the manifest archive. It lists every archive file by its
// file name, in build order, with its direct dependencies (file names too) and its content hash.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ArchiveManifest {
public:
    struct Entry {
        std::string file;
        std::string hash;
        std::vector<std::string> dependencies;
    };

    ArchiveManifest() = default;
    explicit ArchiveManifest(std::vector<Entry> entries) : entries_(std::move(entries)) {}

    // Reads the JSON form written by toJson. Throws JsonError for text that is not JSON and
    // std::runtime_error naming the fault for JSON of another shape.
    static ArchiveManifest parse(std::string_view text);
    [[nodiscard]] std::string toJson() const;

    // Every archive file name, in manifest order.
    [[nodiscard]] std::vector<std::string> allArchives() const;
    // The direct dependencies of the archive file; empty for a file the manifest does not list.
    [[nodiscard]] std::vector<std::string> directDependencies(std::string_view file) const;
    // The content hash of the archive file, or nullopt for a file the manifest does not list.
    [[nodiscard]] std::optional<std::string> contentHash(std::string_view file) const;

    [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }

private:
    [[nodiscard]] const Entry* find(std::string_view file) const;

    std::vector<Entry> entries_;
};

}  // namespace engine
