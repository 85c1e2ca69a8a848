#pragma once
// SceneArchiveLoader: what the services facade needs of the archive loader to load the archive of the
// game's first scene. The facade makes one on first use (AssetBundleSceneLoader over the asset-archive
// manager, unless another was installed) and keeps it for the process.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace services {

class SceneArchiveLoader {
public:
    using Text = std::optional<std::string>;
    using ProgressCB = std::function<void(int percent)>;
    // Called once: no error when the archive and its dependencies are loaded.
    using FinishedCB = std::function<void(const Text& error)>;

    virtual ~SceneArchiveLoader() = default;

    // The variant, language and country that names are resolved with.
    virtual void setDefaults(Text variant, Text lang, Text country) = 0;
    // Loads the archive named name with the defaults; onFinished may run inside this call or on a later
    // frame.
    virtual void load(const std::string& name, const std::vector<std::string>& ignoreDependencyBundles,
                      ProgressCB onProgress, FinishedCB onFinished) = 0;
};

}  // namespace services
