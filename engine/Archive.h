#pragma once
// Archive: a packed asset archive, a zip file holding the game's data files (JSON, images, sounds, fonts)
// by path. Archives can come from a download, so everything read from one is outside input: a truncated,
// corrupt or wrongly checksummed archive is an error value, never a crash.

#include "engine/ArchiveManifest.h"
#include "engine/MappedFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace engine {

class Archive {
public:
    // The entry the manifest archive keeps its manifest object in.
    static constexpr std::string_view MANIFEST_ENTRY = "archive_manifest.json";

    // Opens an archive held in memory. The name is for messages. nullptr with the reason in *error when
    // the bytes are not a whole, consistent zip archive.
    static std::shared_ptr<Archive> openBytes(std::string bytes, std::string name,
                                              std::string* error = nullptr);
    // Opens the file, mapped (its pages are the file cache's) or else read whole; a crc other than 0 must
    // equal the CRC-32 of the whole file.
    static std::shared_ptr<Archive> openFile(const std::filesystem::path& path, std::uint32_t crc,
                                             std::string* error = nullptr);

    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    // False once unloaded.
    [[nodiscard]] bool isLoaded() const;

    // Entry paths in archive order (folders are not listed); empty once unloaded.
    [[nodiscard]] std::vector<std::string> entryNames() const;
    [[nodiscard]] bool contains(std::string_view path) const;
    // The entry's bytes, inflated and checked against its CRC; nullopt with the reason in *error when it
    // is missing, damaged, or the archive was unloaded. Not kept by the archive.
    std::optional<std::string> read(std::string_view path, std::string* error = nullptr) const;

    // Loads an entry as an object that belongs to this archive: later loads of the path share it, and
    // unload(true) releases it. nullptr with the reason in *error as for read.
    std::shared_ptr<const std::string> load(std::string_view path, std::string* error = nullptr);

    // The manifest object of a manifest archive; nullopt with the reason in *error when there is none or
    // it does not parse.
    std::optional<ArchiveManifest> manifest(std::string* error = nullptr) const;

    // Closes the archive. With unloadAllLoadedObjects the objects loaded from it are released too; without,
    // they stay with the archive object until it is destroyed. Idempotent.
    void unload(bool unloadAllLoadedObjects);

    // The most bytes one entry may inflate to; a larger entry is refused by read and load, and so is one
    // that inflates to more than its header declares. Tiny archives can declare or hold entries of many
    // gigabytes, so without a cap one read could take all memory. Thread-safe; the services set it from
    // their settings.
    static void setMaxEntryBytes(std::size_t bytes);
    [[nodiscard]] static std::size_t maxEntryBytes();
    static constexpr std::size_t DEFAULT_MAX_ENTRY_BYTES = std::size_t{256} << 20;

    // CRC-32 (the zip and PNG polynomial) of the bytes.
    [[nodiscard]] static std::uint32_t crc32(std::string_view bytes);
    // The content hash archives are named and cached by: the first 128 bits of the SHA-256 of the bytes,
    // as 32 lower-case hexadecimal digits.
    [[nodiscard]] static std::string contentHash(std::string_view bytes);
    // True when text has the content-hash form (32 lower-case hexadecimal digits), so that it is safe to
    // use as a file name.
    [[nodiscard]] static bool isContentHash(std::string_view text);

private:
    Archive(std::string bytes, std::string name);
    Archive(MappedFile file, std::string name);
    bool open(std::string* error);
    std::optional<std::string> readLocked(std::string_view path, std::string* error) const;

    // libzip reads straight from data_ (bytes_ or file_), so it must outlive handle_.
    std::string bytes_;
    std::optional<MappedFile> file_;
    std::string_view data_;
    std::string name_;
    // libzip handles are not safe across threads; every use is under mutex_.
    mutable std::mutex mutex_;
    zip* handle_ = nullptr;
    std::map<std::string, std::shared_ptr<const std::string>, std::less<>> loaded_;
};

}  // namespace engine
