#pragma once
// AssetBundleLoader: turns an archive name into a loaded archive. It reads the manifest first, resolves
// the name to one build (variant, language, country), loads the build's direct dependencies before the
// build itself and keeps, per archive, the dependency keys of its holders, so that an archive is released
// only when nothing holds it any more. Engine requests are polled once per frame by onUpdate.

#include "engine/Archive.h"
#include "services/assets/AssetBundleInfo.h"
#include "services/assets/AssetBundleManifestInfo.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {

class BaseCore;

class AssetBundleLoader {
public:
    using Text = std::optional<std::string>;
    using Names = std::vector<std::string>;
    using ProgressCB = std::function<void(int percent)>;
    // Called once: the archive (nullptr for one counted as loaded without an archive) or the error.
    using FinishedCB = std::function<void(std::shared_ptr<engine::Archive> archive, const Text& error)>;

    // On platform Other reads the development override file (asset_bundle_settings.json in the project
    // data folder).
    explicit AssetBundleLoader(BaseCore& core);
    AssetBundleLoader(const AssetBundleLoader&) = delete;
    AssetBundleLoader& operator=(const AssetBundleLoader&) = delete;

    // Loads with the default variant, language and country. onProgress may be empty.
    void load(const std::string& name, const Names& ignoreDependencyBundles, ProgressCB onProgress,
              FinishedCB onFinished);
    void unload(const std::string& name, const AssetBundleInfo* parent, bool force);
    void loadInternal(const std::string& name, const Names& ignoreDependencyBundles, Text variant, Text lang,
                      Text country, const AssetBundleInfo::Progress& progress, FinishedCB onFinished,
                      const AssetBundleInfo* parent);
    void addToQueue(const std::shared_ptr<AssetBundleInfo>& info);
    void onUpdate();

    [[nodiscard]] BaseCore& getCore() const { return core; }
    // None while the manifest entry does not exist; else the manifest meta's quality tag.
    [[nodiscard]] Text getQualityTag() const;
    void setDefaults(Text variant, Text lang, Text country);

    // The registered entry of a base name, or nullptr.
    [[nodiscard]] std::shared_ptr<AssetBundleInfo> resolveBundle(const std::string& name, const Text& variant,
                                                                 const Text& lang, const Text& country);
    [[nodiscard]] std::shared_ptr<AssetBundleInfo> filterAssetBundlesByLangAndCountry(
        const std::vector<const AssetBundleMeta*>& candidates, const Text& lang, const Text& country);
    std::shared_ptr<AssetBundleInfo> initBundleInfoFromMeta(const AssetBundleMeta& meta);

    BaseCore& core;
    Text defaultVariant;
    Text defaultLang;
    Text defaultCountry;
    Text overrideVariant;
    Text overrideLang;
    Text overrideCountry;
    std::map<std::string, std::shared_ptr<AssetBundleInfo>> bundleInfo;
    std::shared_ptr<AssetBundleManifestInfo> manifestInfo;
    std::unique_ptr<std::vector<std::shared_ptr<AssetBundleInfo>>> loadRegister;

private:
    void loadOverrides();
};

}  // namespace services
