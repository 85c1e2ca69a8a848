/*
 * Opens an archive from a file, a byte string or a web address through a small state machine that
 * moves on only when isDone() is called. Local data needs one background job. A download may first
 * try the cache, then transfers, and a last job checks, opens and stores the bytes. The jobs work
 * on their own copies and touch no members, so stage, current job and result change only on the
 * calling side. finishWith() turns a job's outcome into the archive or the error text.
 */
#include "engine/ArchiveRequest.h"

#include "engine/Files.h"
#include "engine/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <system_error>

namespace engine {

namespace {

// Guards the override, because cacheFolder() is called both by download() on the caller's thread
// and by the finishing job in the background.
std::mutex cacheFolderMutex;
std::filesystem::path cacheFolderOverride;

// Plain http is accepted only where it cannot leave the machine.
bool isAcceptedAddress(std::string_view url) {
    if (url.starts_with("https://")) {
        return true;
    }
    // "http://127.0.0.1:1@host/" names host, with a user name in front: no "@" may precede the path.
    const std::string_view afterScheme = url.substr(std::min(url.size(), std::string_view("http://").size()));
    if (afterScheme.substr(0, afterScheme.find_first_of("/?#")).find('@') != std::string_view::npos) {
        return false;
    }
    for (std::string_view host : {"http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:",
                                  "http://localhost/", "http://[::1]:", "http://[::1]/"}) {
        if (url.starts_with(host)) {
            return true;
        }
    }
    return false;
}

// The checks a downloaded or cached file passes before it is opened or cached; empty when it passes.
std::string checkBytes(const ArchiveDownload& download, std::string_view bytes) {
    // The hash is computed once and compared with whichever of the two wanted hashes are set; if
    // both are set, both must match.
    if (download.expectedHash || download.cacheHash) {
        const std::string actual = Archive::contentHash(bytes);
        for (const auto* wanted : {&download.expectedHash, &download.cacheHash}) {
            if (*wanted && **wanted != actual) {
                return fmt::format("content hash mismatch for {}: expected {}, found {}", download.url,
                                   **wanted, actual);
            }
        }
    }
    if (download.crc != 0) {
        const std::uint32_t actual = Archive::crc32(bytes);
        if (actual != download.crc) {
            return fmt::format("CRC mismatch for {}: expected {}, found {}", download.url, download.crc,
                               actual);
        }
    }
    return {};
}

}  // namespace

void ArchiveRequest::setCacheFolder(std::filesystem::path folder) {
    std::lock_guard lock(cacheFolderMutex);
    cacheFolderOverride = std::move(folder);
}

std::filesystem::path ArchiveRequest::cacheFolder() {
    {
        // Returns a copy made under the lock, so a later setCacheFolder() cannot change the path a
        // job is already using. An empty override means the default folder.
        std::lock_guard lock(cacheFolderMutex);
        if (!cacheFolderOverride.empty()) {
            return cacheFolderOverride;
        }
    }
    return files::dataFolder() / "archive_cache";
}

std::shared_ptr<ArchiveRequest> ArchiveRequest::openFile(std::filesystem::path path, std::uint32_t crc) {
    std::shared_ptr<ArchiveRequest> request(new ArchiveRequest());
    request->stage_ = Stage::Open;
    // A null archive is still wrapped in a filled optional here. finishWith() therefore tests both
    // the optional and the pointer inside it.
    request->work_ = OpenResult::start([path = std::move(path), crc](std::string& error) {
        return std::optional<std::shared_ptr<Archive>>(Archive::openFile(path, crc, &error));
    });
    return request;
}

std::shared_ptr<ArchiveRequest> ArchiveRequest::openBytes(std::string bytes, std::string name) {
    std::shared_ptr<ArchiveRequest> request(new ArchiveRequest());
    request->stage_ = Stage::Open;
    request->work_ = OpenResult::start([bytes = std::move(bytes),
                                        name = std::move(name)](std::string& error) mutable {
        return std::optional<std::shared_ptr<Archive>>(Archive::openBytes(std::move(bytes), name, &error));
    });
    return request;
}

std::shared_ptr<ArchiveRequest> ArchiveRequest::download(ArchiveDownload download) {
    std::shared_ptr<ArchiveRequest> request(new ArchiveRequest());
    request->download_ = std::move(download);
    const ArchiveDownload& d = request->download_;
    // stage_ starts out as Done, so a request refused here or below is finished at once, with its
    // error text set and no job started.
    if (!isAcceptedAddress(d.url)) {
        request->error_ = fmt::format("refusing archive address {}: only https is accepted", d.url);
        return request;
    }
    // The hash becomes a file name in the cache folder, so its form is checked before any path is
    // built from it.
    if (d.cacheHash && !Archive::isContentHash(*d.cacheHash)) {
        request->error_ = fmt::format("bad content hash for the archive cache: {}", *d.cacheHash);
        return request;
    }
    if (!d.cacheHash) {
        request->startTransfer();
        return request;
    }
    request->stage_ = Stage::Cache;
    // A cached file that no longer passes the checks is dropped and fetched again.
    request->work_ = OpenResult::start([d, path = cacheFolder() / *d.cacheHash](std::string& error) {
        std::optional<std::string> bytes = files::readWhole(path);
        // An empty optional means "not in the cache", which isDone() answers by starting the
        // transfer; it is not an error for the caller.
        if (!bytes) {
            return std::optional<std::shared_ptr<Archive>>();
        }
        if (std::string fault = checkBytes(d, *bytes); !fault.empty()) {
            Log::warning("dropping cached archive {}: {}", path.string(), fault);
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            return std::optional<std::shared_ptr<Archive>>();
        }
        // Bytes that pass the checks can still fail to open as an archive. That file is removed
        // too, and the error is cleared because the download gets its own chance.
        std::shared_ptr<Archive> archive = Archive::openBytes(std::move(*bytes), d.url, &error);
        if (!archive) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            error.clear();
            return std::optional<std::shared_ptr<Archive>>();
        }
        return std::optional<std::shared_ptr<Archive>>(std::move(archive));
    });
    return request;
}

void ArchiveRequest::startTransfer() {
    stage_ = Stage::Transfer;
    HttpRequest http;
    http.url = download_.url;
    http.timeoutSeconds = download_.timeoutSeconds;
    http.maxBodyBytes = download_.maxBytes;
    transfer_ = HttpTransfer::start(std::move(http));
}

// Called once the transfer is over. A failed transfer also goes through the Finish stage, with a
// job that is ready from the start, so both outcomes reach the caller through finishWith().
void ArchiveRequest::startFinish() {
    stage_ = Stage::Finish;
    const HttpResult& result = transfer_->result();
    if (!result.ok) {
        work_ = OpenResult::ready(std::nullopt, result.error.empty() ? "download failed" : result.error);
        transfer_.reset();
        return;
    }
    // The body is copied into the job, since result belongs to transfer_, which is released right
    // after the job starts.
    work_ = OpenResult::start([d = download_, bytes = result.body](std::string& error) mutable {
        if (std::string fault = checkBytes(d, bytes); !fault.empty()) {
            error = std::move(fault);
            return std::optional<std::shared_ptr<Archive>>();
        }
        std::shared_ptr<Archive> archive = Archive::openBytes(bytes, d.url, &error);
        // Storing comes after opening, so bytes that have the right hash but are no archive do not
        // enter the cache.
        if (archive && d.cacheHash) {
            const std::filesystem::path folder = cacheFolder();
            std::error_code ec;
            // ec goes unread: the outcome of the write below decides whether a warning is logged.
            std::filesystem::create_directories(folder, ec);
            std::string writeError;
            const std::filesystem::path path = folder / *d.cacheHash;
            if (!files::writeAtomic(path, bytes, folder / (*d.cacheHash + "_tm"), &writeError)) {
                // The archive is still good; only the next start has to fetch it again.
                Log::warning("cannot cache archive {}: {}", d.url, writeError);
            }
        }
        return std::optional<std::shared_ptr<Archive>>(std::move(archive));
    });
    transfer_.reset();
}

// Takes at most one step per call. A cache miss, for example, needs one call to start the
// transfer, a later one to start the finishing job and another to collect it.
bool ArchiveRequest::isDone() {
    switch (stage_) {
        case Stage::Open:
            if (work_->isDone()) {
                finishWith(*work_);
            }
            break;
        case Stage::Cache:
            if (work_->isDone()) {
                // Only a usable archive ends the request here; an empty optional and a null
                // pointer both lead to the download.
                if (work_->value() && *work_->value()) {
                    finishWith(*work_);
                } else {
                    work_.reset();
                    startTransfer();
                }
            }
            break;
        case Stage::Transfer:
            if (transfer_->done()) {
                startFinish();
            }
            break;
        case Stage::Finish:
            if (work_->isDone()) {
                finishWith(*work_);
            }
            break;
        case Stage::Done:
            break;
    }
    return stage_ == Stage::Done;
}

void ArchiveRequest::finishWith(const OpenResult& result) {
    stage_ = Stage::Done;
    if (result.value() && *result.value()) {
        archive_ = *result.value();
        error_.clear();
    } else {
        error_ = result.error().empty() ? "archive could not be opened" : result.error();
    }
    // Must stay last: result refers to the object work_ holds, so releasing it earlier could leave
    // the reads above dangling.
    work_.reset();
}

float ArchiveRequest::progress() const {
    return stage_ == Stage::Done ? 1.0f : 0.0f;
}

std::shared_ptr<Archive> ArchiveRequest::archive() const {
    return archive_;
}

const std::string& ArchiveRequest::error() const {
    return error_;
}

}  // namespace engine
