#include "services/storage/StorageFiles.h"

#include "engine/Log.h"
#include "engine/WallClock.h"
#include "services/bridge/BGTask.h"

#include <fmt/chrono.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

namespace services {

namespace {

struct PathState {
    std::mutex lock;
    std::uint64_t settledTicket = 0;
    // What the file holds, when this process knows it.
    std::shared_ptr<const std::string> known;
    // An unreadable file that could not be moved aside lies at the path; it must not be replaced.
    bool guardsUnreadable = false;
};

PathState& stateOf(const std::filesystem::path& path) {
    static std::mutex registryLock;
    static std::map<std::string, std::unique_ptr<PathState>> registry;
    std::lock_guard guard(registryLock);
    std::unique_ptr<PathState>& state = registry[path.lexically_normal().string()];
    if (!state) {
        state = std::make_unique<PathState>();
    }
    return *state;
}

std::atomic<std::uint64_t> ticketCounter{0};

}  // namespace

std::uint64_t StorageFiles::nextTicket() {
    return ++ticketCounter;
}

std::filesystem::path StorageFiles::asideName(const std::filesystem::path& path) {
    const auto now = std::chrono::floor<std::chrono::seconds>(engine::WallClock::now());
    const std::string base = fmt::format("{}.unreadable-{:%Y%m%dT%H%M%SZ}", path.string(), now);
    std::filesystem::path candidate(base);
    std::error_code ignored;
    for (int count = 2; std::filesystem::exists(candidate, ignored) || ignored; ++count) {
        candidate = fmt::format("{}-{}", base, count);
        ignored.clear();
    }
    return candidate;
}

StorageFiles::LoadResult StorageFiles::load(const std::filesystem::path& path, bool isLegacyRW,
                                            const std::string& name, const Decoder& decode) {
    PathState& state = stateOf(path);
    std::lock_guard guard(state.lock);
    LoadResult result;

    std::error_code statusError;
    const std::filesystem::file_status status = std::filesystem::status(path, statusError);
    if (status.type() == std::filesystem::file_type::not_found) {
        state.known.reset();
        result.kind = LoadResult::Kind::Missing;
        return result;
    }

    // Whatever goes wrong, also an exception (say, no memory for the text), leaves the file unreadable
    // and so kept aside below: a file that was not read must never be replaced.
    try {
        std::optional<std::string> text;
        std::string readError;
        if (!statusError) {
            BGTask::readStorage(
                path, isLegacyRW, name, [&](std::optional<std::string> read) { text = std::move(read); },
                &readError);
        }
        if (text) {
            std::string why;
            std::optional<engine::Map> document = decode(*text, &why);
            if (document) {
                state.known = std::make_shared<const std::string>(*text);
                state.guardsUnreadable = false;
                result.kind = LoadResult::Kind::Loaded;
                result.text = std::move(*text);
                result.document = std::move(document);
                return result;
            }
            result.why = why;
        } else if (statusError) {
            result.why = "its status cannot be read: " + statusError.message();
        } else {
            result.why = readError.empty() ? std::string("it cannot be read") : readError;
        }
    } catch (const std::exception& e) {
        result = LoadResult();
        result.why = std::string("reading it failed: ") + e.what();
    } catch (...) {
        result = LoadResult();
        result.why = "reading it failed";
    }

    // Unreadable: keep it for the player (or support) to recover; the storage starts over beside it.
    result.kind = LoadResult::Kind::Unreadable;
    state.known.reset();
    const std::filesystem::path aside = asideName(path);
    std::error_code renameError;
    std::filesystem::rename(path, aside, renameError);
    if (renameError) {
        state.guardsUnreadable = true;
        engine::Log::error(
            "Storage file {} cannot be read ({}) nor moved aside ({}); it will not be overwritten",
            path.string(), result.why, renameError.message());
    } else {
        state.guardsUnreadable = false;
        result.keptAs = aside;
        engine::Log::error("Storage file {} cannot be read ({}); it was kept as {}", path.string(),
                           result.why, aside.string());
    }
    return result;
}

StorageFiles::WriteOutcome StorageFiles::write(const std::filesystem::path& path, std::uint64_t ticket,
                                               const std::shared_ptr<const std::string>& text,
                                               bool isLegacyRW, const std::string& name, std::string* error) {
    PathState& state = stateOf(path);
    std::lock_guard guard(state.lock);
    if (ticket < state.settledTicket) {
        return WriteOutcome::Overtaken;
    }
    state.settledTicket = ticket;
    if (state.guardsUnreadable) {
        if (error) {
            *error = "an unreadable document that could not be moved aside lies there";
        }
        return WriteOutcome::Failed;
    }
    std::error_code ignored;
    if (state.known && *state.known == *text && std::filesystem::exists(path, ignored)) {
        return WriteOutcome::Unchanged;
    }
    bool written = false;
    BGTask::saveStorage(path, *text, isLegacyRW, name, [&](bool saved) { written = saved; });
    if (!written) {
        // The old file is still in place, unless only the final sync failed; either way its text is unknown.
        state.known.reset();
        if (error) {
            *error = "the file could not be written";
        }
        return WriteOutcome::Failed;
    }
    state.known = text;
    return WriteOutcome::Written;
}

}  // namespace services
