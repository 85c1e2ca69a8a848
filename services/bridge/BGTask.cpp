/*
 * Starts worker tasks and reads or writes whole storage files under one size limit. The file
 * methods hand their outcome to a callback before they return, on the thread that called them.
 */
#include "services/bridge/BGTask.h"

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Workers.h"
#include "services/Settings.h"

#include <fmt/format.h>

namespace services {

void BGTask::Run(Action action, Failure onFailure) {
    engine::workers::start(std::move(action), std::move(onFailure));
}

std::size_t BGTask::maxDocumentBytes() {
    // The setting is read on the first call only; later calls return the same value.
    static const std::size_t limit = Settings::build().positiveSize("limits.storageDocumentBytes");
    return limit;
}

void BGTask::readStorage(const std::filesystem::path& path, bool, std::string_view, const ReadResult& cb,
                         std::string* error) {
    std::optional<std::string> text = engine::files::readWhole(path, error, maxDocumentBytes());
    if (cb) {
        cb(std::move(text));
    }
}

void BGTask::saveStorage(const std::filesystem::path& path, std::string_view sData, bool, std::string_view,
                         const SaveResult& cb) {
    std::string error;
    bool saved = false;
    // Tested before any write, so an oversized document leaves the existing file untouched. A size
    // equal to the limit is still accepted.
    if (sData.size() > maxDocumentBytes()) {
        error = fmt::format("the document has {} bytes, more than the {} a storage file may hold",
                            sData.size(), maxDocumentBytes());
    } else {
        saved = engine::files::writeAtomic(path, sData, temporaryPath(path), &error);
    }
    if (!saved) {
        engine::Log::warning("Storage file {} not saved: {}", path.string(), error);
    }
    if (cb) {
        cb(saved);
    }
}

std::filesystem::path BGTask::temporaryPath(const std::filesystem::path& path) {
    // Appends to the whole file name, so "save.json" becomes "save.json_tm" in the same directory,
    // beside the file it will replace.
    std::filesystem::path temporary = path;
    temporary += "_tm";
    return temporary;
}

}  // namespace services
