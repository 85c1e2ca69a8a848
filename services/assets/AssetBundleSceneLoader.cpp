/*
 * Passes scene archive requests on to the manager it owns, and keeps that manager registered with
 * ThreadBehaviour from construction to destruction.
 */
#include "services/assets/AssetBundleSceneLoader.h"

#include "services/bridge/ThreadBehaviour.h"

namespace services {

AssetBundleSceneLoader::AssetBundleSceneLoader(BaseCore& core) : bundles(core) {
    ThreadBehaviour::setAssetBundleLoader(&bundles);
}

// Members are destroyed after this body, so the manager is still alive while its registration is
// released.
AssetBundleSceneLoader::~AssetBundleSceneLoader() {
    ThreadBehaviour::releaseAssetBundleLoader(&bundles);
}

void AssetBundleSceneLoader::setDefaults(Text variant, Text lang, Text country) {
    bundles.setDefaults(std::move(variant), std::move(lang), std::move(country));
}

void AssetBundleSceneLoader::load(const std::string& name,
                                  const std::vector<std::string>& ignoreDependencyBundles,
                                  ProgressCB onProgress, FinishedCB onFinished) {
    // The scene loader's callers get only the error text; the archive pointer is dropped here.
    bundles.load(name, ignoreDependencyBundles, std::move(onProgress),
                 [onFinished = std::move(onFinished)](const std::shared_ptr<engine::Archive>&,
                                                      const Text& error) { onFinished(error); });
}

}  // namespace services
