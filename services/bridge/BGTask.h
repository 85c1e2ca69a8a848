#pragma once
// BGTask: worker threads and the storage files. Slow work (file input and output, encryption, decoding)
// runs on a worker thread at below-normal priority; results go back to the main thread through
// ThreadBehaviour::run.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace services {

class BGTask {
public:
    using Action = std::function<void()>;
    // The error text of a task that threw.
    using Failure = std::function<void(const std::string& error)>;
    using ReadResult = std::function<void(std::optional<std::string> text)>;
    using SaveResult = std::function<void(bool saved)>;

    // Starts a new worker thread that runs the action and returns at once. An error the action throws
    // ends only that task: it is logged and handed to onFailure on the worker thread.
    static void Run(Action action, Failure onFailure = {});

    // The storage file operations work synchronously on the calling thread, so the storages call them
    // from a worker task of their own.
    static bool isStorageAsync() { return false; }

    // Calls cb once with the whole text of the file, or with none when it cannot be read (missing file,
    // access error, not a regular file, larger than maxDocumentBytes()); *error, when given, then says
    // why. isLegacyRW and name are not used.
    static void readStorage(const std::filesystem::path& path, bool isLegacyRW, std::string_view name,
                            const ReadResult& cb, std::string* error = nullptr);
    // Writes sData as the file's new content through path + "_tm" and an atomic replace, so that the file
    // is either the old or the whole new text. Calls cb once with whether the new text is on disk; after
    // a failure the old file stays as it was. A text larger than maxDocumentBytes() is not written, since
    // it could not be read back. isLegacyRW and name are not used.
    static void saveStorage(const std::filesystem::path& path, std::string_view sData, bool isLegacyRW,
                            std::string_view name, const SaveResult& cb);

    // The largest storage file read or written: the setting "limits.storageDocumentBytes". A progress
    // document is far smaller; the cap keeps a huge or endless file from being read whole.
    static std::size_t maxDocumentBytes();

    // The temporary file a save of path goes through.
    static std::filesystem::path temporaryPath(const std::filesystem::path& path);
};

}  // namespace services
