#pragma once
// Resources: the app's built-in resources, files in AppFolders::resources() loaded by name in the
// background.

#include "engine/BackgroundResult.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Resources {
public:
    // Once done: the resource's bytes, or nullopt when there is no such resource (the error says why).
    using Request = BackgroundResult<std::string>;

    // The name is the file name in the resources folder; one with a folder part is refused.
    static std::shared_ptr<Request> loadAsync(std::string_view name);
};

}  // namespace engine
