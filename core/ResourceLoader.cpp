/*
 * Resolves asset names to entries of one archive that is requested in the constructor and
 * delivered through a callback. Until that callback has set either the bundle or the error,
 * requireArchive throws, so synchronous loads depend on it having run.
 */
#include "core/ResourceLoader.h"

#include "services/assets/AssetBundleManager.h"

#include <algorithm>
#include <cctype>

namespace core {

ResourceLoader::ResourceLoader(services::AssetBundleManager& manager, engine::ContentLibrary& contentLibrary)
    : library(contentLibrary) {
    // The callback captures this, so it tests the token first: alive dies with the loader, and a
    // late callback then returns before touching a member.
    std::weak_ptr<int> token = alive;
    manager.load(
        std::string(ARCHIVE), {}, {},
        [this, token](std::shared_ptr<engine::Archive> archive, const std::optional<std::string>& error) {
            if (!token.lock()) {
                return;
            }
            // A null archive without an error also counts as a failure.
            if (error || !archive) {
                loadError = error.value_or("no archive");
                engine::Log::error("The archive \"{}\" did not load: {}", ARCHIVE, *loadError);
                return;
            }
            bundle = std::move(archive);
        });
}

ResourceLoader::~ResourceLoader() = default;

std::string ResourceLoader::getName(std::string_view n, std::string_view) {
    std::string name(n);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::string(engine::ContentLibrary::kResourceFolder) + name + ".json";
}

void ResourceLoader::requireArchive() const {
    if (loadError) {
        throw std::logic_error("The archive \"prefabs\" failed to load: " + *loadError);
    }
    if (!bundle) {
        throw std::logic_error("The archive \"prefabs\" has not finished loading");
    }
}

// With "Foo" the path ends in "foo.json"; dropping the folder and the last 5 characters (".json")
// leaves "foo".
std::optional<std::string> ResourceLoader::entryName(std::string_view rName) const {
    const std::string path = getName(rName, {});
    if (!bundle->contains(path)) {
        return std::nullopt;
    }
    // The library's name: the entry path between the resource folder and ".json".
    const std::size_t prefix = engine::ContentLibrary::kResourceFolder.size();
    return path.substr(prefix, path.size() - prefix - 5);
}

}  // namespace core
