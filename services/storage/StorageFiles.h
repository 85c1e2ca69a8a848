#pragma once
// StorageFiles: every read and write of a storage file goes through here, so that a file has one writer at
// a time and the newest save always wins. Per path it keeps a lock, the ticket of the newest save that has
// settled the file, and the text the file is known to hold (what this process last read or wrote there).
//
// Saves of one storage can overlap (a forced commit starts while an earlier save is still on its worker
// thread; a user change starts over while the previous user's save runs). Each save takes a ticket on the
// main thread when it starts; under the path's lock a save whose ticket is older than one that already
// settled the file does nothing, so an overtaken save can never put an older document back.
//
// A stored document that cannot be read is moved aside to a name of its own and is never overwritten; when
// it cannot be moved, every later write to that path fails instead.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Value.h"

namespace services {

class StorageFiles {
public:
    using Decoder = std::function<std::optional<engine::Map>(const std::string& text, std::string* why)>;

    struct LoadResult {
        enum class Kind { Missing, Loaded, Unreadable };
        Kind kind = Kind::Missing;
        // Loaded: the stored text and its document.
        std::string text;
        std::optional<engine::Map> document;
        // Unreadable: why, and where the file was moved (nullopt when it could not be moved).
        std::string why;
        std::optional<std::filesystem::path> keptAs;
    };

    // Reads and decodes the file at path under its lock. A missing file is Missing; a file that cannot be
    // read or decoded is moved aside (Unreadable).
    static LoadResult load(const std::filesystem::path& path, bool isLegacyRW, const std::string& name,
                           const Decoder& decode);

    enum class WriteOutcome {
        Written,    // the file now holds text
        Unchanged,  // the file already held text; nothing was written
        Overtaken,  // a newer save has settled the file; nothing was written
        Failed      // the write failed (*error says why); the file holds its previous text
    };
    // The ticket of a save that starts now; later saves get larger tickets. Main thread.
    static std::uint64_t nextTicket();
    // Writes text as the file's new content unless the file holds it already or a newer save settled it.
    // The text is kept (shared, not copied) as what the file holds.
    static WriteOutcome write(const std::filesystem::path& path, std::uint64_t ticket,
                              const std::shared_ptr<const std::string>& text, bool isLegacyRW,
                              const std::string& name, std::string* error);

    // The name an unreadable file at path is moved to: path + ".unreadable-" + the UTC time, with a count
    // added when that name is taken.
    static std::filesystem::path asideName(const std::filesystem::path& path);
};

}  // namespace services
