#pragma once
// AssetBundleManifestInfo: the manifest entry of the loader. It reads the manifest meta (the deploy type,
// CRC and on-demand tag of every build, the web base address and the quality tag) and then the manifest
// archive with its manifest object (every archive file, its direct dependencies and content hash). On
// platform Other there is no manifest meta: it is built from the manifest, every build packaged.

#include "engine/Archive.h"
#include "engine/ArchiveManifest.h"
#include "engine/ArchiveRequest.h"
#include "engine/Http.h"
#include "engine/Resources.h"
#include "engine/Value.h"
#include "services/assets/AssetBundleInfo.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace services {

class AssetBundleManifestInfo : public AssetBundleInfo {
public:
    // Builds by full name, in manifest meta order.
    using ManifestMeta = std::vector<std::pair<std::string, AssetBundleMeta>>;

    explicit AssetBundleManifestInfo(AssetBundleLoader& bundleLoader);

    void load(const Text& variant, const Text& lang, const Text& country, const Progress& progress,
              const Names& ignoreDependencyBundles) override;
    bool checkLoad() override;
    bool unload(const AssetBundleInfo* parent, bool force) override;

    [[nodiscard]] const std::optional<ManifestMeta>& getManifestMeta() const { return manifestMeta; }
    // The direct dependencies' file names of the build meta.fullNameWithHash().
    [[nodiscard]] std::vector<std::string> getDependencies(const AssetBundleMeta& meta) const;
    // The content hash of that file, as the manifest lists it.
    [[nodiscard]] std::optional<std::string> getAssetBundleHash(const AssetBundleMeta& meta) const;
    [[nodiscard]] const Text& getBundlesBaseUrl() const { return bundlesBaseUrl; }
    // Throws std::logic_error "ManifestMeta has not been loaded yet." before the manifest meta is read.
    [[nodiscard]] const Text& getQualityTag() const;

    // Replaces the manifest meta with the builds of the document. Throws std::runtime_error (or
    // std::invalid_argument for a bad file name) naming the first fault.
    void parseManifestMeta(const engine::Map& data);

    std::optional<ManifestMeta> manifestMeta;
    std::shared_ptr<engine::HttpTransfer> wwwManifestMetaReq;
    std::shared_ptr<engine::Resources::Request> bundleReq;
    std::shared_ptr<engine::Resources::Request> manifestMetaReq;
    std::shared_ptr<engine::ArchiveRequest> bundleReq2;
    std::shared_ptr<engine::Archive> tmpBundle;
    std::shared_ptr<engine::BackgroundResult<engine::ArchiveManifest>> manifestReq;
    std::optional<engine::ArchiveManifest> manifest;
    Text bundlesBaseUrl;
    Text qualityTag;

private:
    // Parses the manifest meta text; the error text on failure.
    Text readManifestMeta(const std::string& text);
    void loadManifestBundle();
    void buildMetaFromManifest();
    void storeBuild(AssetBundleMeta meta);
};

}  // namespace services
