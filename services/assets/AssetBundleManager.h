#pragma once
// AssetBundleManager: the facade's handle on the archive loader. The main-thread object gives it an
// update every frame before draining the main-thread queue.

#include "services/assets/AssetBundleLoader.h"

#include <optional>
#include <string>
#include <vector>

namespace services {

class BaseCore;

class AssetBundleManager {
public:
    explicit AssetBundleManager(BaseCore& core) : loader(core) {}
    virtual ~AssetBundleManager() = default;

    // Loads the archive with the loader's default variant, language and country. onProgress may be empty
    // (then nothing is reported); onFinished is called once, with the archive or with the error.
    void load(const std::string& name, const std::vector<std::string>& ignoreDependencyBundles,
              AssetBundleLoader::ProgressCB onProgress, AssetBundleLoader::FinishedCB onFinished) {
        loader.load(name, ignoreDependencyBundles, std::move(onProgress), std::move(onFinished));
    }
    // Releases a direct load.
    void unload(const std::string& name, bool force) { loader.unload(name, nullptr, force); }
    [[nodiscard]] std::optional<std::string> getQualityTag() const { return loader.getQualityTag(); }
    void setDefaults(std::optional<std::string> variant, std::optional<std::string> lang,
                     std::optional<std::string> country) {
        loader.setDefaults(std::move(variant), std::move(lang), std::move(country));
    }

    // Advances the loads in progress; called once per frame on the main thread.
    virtual void onUpdate() { loader.onUpdate(); }

    AssetBundleLoader loader;
};

}  // namespace services
