#pragma once
// The persistent data folder and whole-file reads and writes. Writes replace a file atomically: a reader,
// or the next start after a crash or power loss, sees either the old content or the new, never a mix.

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace engine::files {

// The persistent data folder: $QUORVEL_DATA_DIR when set and not empty, else $XDG_DATA_HOME/quorvel when
// that is an absolute path, else ~/.local/share/quorvel ($HOME, or the account's home folder). Created,
// with its parents, by every call that finds it missing; a failure to create it is logged and the path
// is still returned (the reads and writes in it then fail and say why). Thread-safe.
std::filesystem::path dataFolder();

// Makes dataFolder() return folder (tests, or a folder the player picked); an empty path goes back to the
// folder the environment names.
void setDataFolder(std::filesystem::path folder);

inline constexpr std::size_t kNoSizeLimit = std::numeric_limits<std::size_t>::max();

// The whole file as bytes; nullopt on any error (missing, unreadable, larger than maxBytes, or not a
// regular file). Only regular files are read: a folder, pipe, device or socket at path is refused without
// waiting on it or reading from it, so that it can neither block nor stream for ever. Sets *error when
// given.
std::optional<std::string> readWhole(const std::filesystem::path& path, std::string* error = nullptr,
                                     std::size_t maxBytes = kNoSizeLimit);

// Writes data to tmpPath (created or truncated), flushes it to the disk, closes it, renames it over path
// and flushes path's folder so that the rename itself survives a crash. path is replaced only when
// tmpPath was written, synced and closed without any error. On any failure it returns false with the
// reason in *error, leaves path as it was and removes the temporary file; a failure of the last step (the
// folder sync) comes after path was replaced and also returns false, because the new content may not
// survive a power loss. tmpPath must be a regular file (or absent) in the same file system as path, and
// not path itself.
[[nodiscard]] bool writeAtomic(const std::filesystem::path& path, std::string_view data,
                               const std::filesystem::path& tmpPath, std::string* error = nullptr);

}  // namespace engine::files
