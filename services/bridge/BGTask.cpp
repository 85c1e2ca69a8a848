#include "services/bridge/BGTask.h"

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Workers.h"

namespace services {

void BGTask::Run(Action action, Failure onFailure) {
    engine::workers::start(std::move(action), std::move(onFailure));
}

void BGTask::readStorage(const std::filesystem::path& path, bool, std::string_view, const ReadResult& cb) {
    std::optional<std::string> text = engine::files::readWhole(path);
    if (cb) {
        cb(std::move(text));
    }
}

void BGTask::saveStorage(const std::filesystem::path& path, std::string_view sData, bool, std::string_view,
                         const SaveResult& cb) {
    std::string error;
    const bool saved = engine::files::writeAtomic(path, sData, temporaryPath(path), &error);
    if (!saved) {
        engine::Log::warning("Storage file {} not saved: {}", path.string(), error);
    }
    if (cb) {
        cb(saved);
    }
}

std::filesystem::path BGTask::temporaryPath(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    temporary += "_tm";
    return temporary;
}

}  // namespace services
