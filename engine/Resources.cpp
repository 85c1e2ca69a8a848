/*
 * Turns a plain file name into a background read from the resources folder, or into an already
 * finished request with an error when the name is refused.
 */
#include "engine/Resources.h"

#include "engine/AppFolders.h"
#include "engine/Files.h"

#include <fmt/format.h>

namespace engine {

std::shared_ptr<Resources::Request> Resources::loadAsync(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
        return Request::ready(std::nullopt, fmt::format("bad resource name: {}", name));
    }
    // The path is built before the task starts, so name need not outlive this call.
    return Request::start([path = AppFolders::resources() / std::string(name)](std::string& error) {
        return files::readWhole(path, &error);
    });
}

}  // namespace engine
