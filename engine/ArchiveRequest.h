#pragma once
// ArchiveRequest: an archive opened in the background (from a file, from bytes, or by download), polled
// from the main thread for its progress and, once done, for the archive or the error text.

#include "engine/Archive.h"
#include "engine/BackgroundResult.h"
#include "engine/Http.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine {

struct ArchiveDownload {
    // https, or plain http to the loopback host (tests, local servers).
    std::string url;
    // The content hash the downloaded bytes must have (typically the one the file name carries).
    std::optional<std::string> expectedHash;
    // Goes through the archive cache, which keeps archives by this content hash; the bytes must have it.
    std::optional<std::string> cacheHash;
    // CRC-32 of the whole file, 0 for none.
    std::uint32_t crc = 0;
    double timeoutSeconds = 30;
    // The largest archive taken; a larger download fails.
    std::size_t maxBytes = DEFAULT_MAX_BYTES;
    static constexpr std::size_t DEFAULT_MAX_BYTES = std::size_t{256} << 20;
};

class ArchiveRequest {
public:
    static std::shared_ptr<ArchiveRequest> openFile(std::filesystem::path path, std::uint32_t crc);
    static std::shared_ptr<ArchiveRequest> openBytes(std::string bytes, std::string name);
    // Every check (address, content hashes, CRC) is made before the archive is opened or cached.
    static std::shared_ptr<ArchiveRequest> download(ArchiveDownload download);

    // The folder of the archive cache; defaults to "archive_cache" in the persistent data folder.
    static void setCacheFolder(std::filesystem::path folder);
    static std::filesystem::path cacheFolder();

    ArchiveRequest(const ArchiveRequest&) = delete;
    ArchiveRequest& operator=(const ArchiveRequest&) = delete;

    // Main thread: advances the request and answers whether it has finished.
    bool isDone();
    // 0 to 1. A download reports 0 until its transfer is over.
    [[nodiscard]] float progress() const;
    // Once done: the archive, or nullptr and the error text.
    [[nodiscard]] std::shared_ptr<Archive> archive() const;
    [[nodiscard]] const std::string& error() const;

private:
    enum class Stage { Open, Cache, Transfer, Finish, Done };
    using OpenResult = BackgroundResult<std::shared_ptr<Archive>>;

    ArchiveRequest() = default;
    void finishWith(const OpenResult& result);
    void startTransfer();
    void startFinish();

    Stage stage_ = Stage::Done;
    std::shared_ptr<OpenResult> work_;
    std::shared_ptr<HttpTransfer> transfer_;
    ArchiveDownload download_;
    std::shared_ptr<Archive> archive_;
    std::string error_;
};

}  // namespace engine
