#pragma once
// AssetBundleSceneLoader: the facade's scene-archive loader over the asset-archive manager. It owns the
// manager and hands it to the main-thread object, which advances its loads every frame.

#include "services/assets/AssetBundleManager.h"
#include "services/assets/SceneArchiveLoader.h"

namespace services {

class BaseCore;

class AssetBundleSceneLoader : public SceneArchiveLoader {
public:
    explicit AssetBundleSceneLoader(BaseCore& core);
    ~AssetBundleSceneLoader() override;
    AssetBundleSceneLoader(const AssetBundleSceneLoader&) = delete;
    AssetBundleSceneLoader& operator=(const AssetBundleSceneLoader&) = delete;

    void setDefaults(Text variant, Text lang, Text country) override;
    void load(const std::string& name, const std::vector<std::string>& ignoreDependencyBundles,
              ProgressCB onProgress, FinishedCB onFinished) override;

    [[nodiscard]] AssetBundleManager& manager() { return bundles; }

private:
    AssetBundleManager bundles;
};

}  // namespace services
