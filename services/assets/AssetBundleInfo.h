#pragma once
// AssetBundleInfo: one build of an archive in the loader: its file-name meta, the loaded archive, the
// dependency keys of everything that holds it, and the loads waiting for it. An entry is idle, loading
// (possibly waiting for its dependencies, possibly queued for the per-frame poll), loaded (an archive, or
// counted as loaded without one) or failed (idle again, the waiting loads told).

#include "engine/Archive.h"
#include "engine/ArchiveRequest.h"
#include "services/assets/AssetBundleMeta.h"
#include "services/assets/AssetBundleProgress.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace services {

class AssetBundleLoader;
class AssetBundleManifestInfo;

class AssetBundleInfo : public std::enable_shared_from_this<AssetBundleInfo> {
public:
    using Text = std::optional<std::string>;
    // The error of a failed load; none on success.
    using LoadedCB = std::function<void(const Text& error)>;
    using Progress = std::shared_ptr<AssetBundleProgress>;
    using Names = std::vector<std::string>;

    // The dependency key of a load no archive asked for.
    static constexpr const char* DIRECT_LOAD_KEY = "..";

    AssetBundleInfo(AssetBundleLoader& bundleLoader, std::optional<AssetBundleMeta> meta,
                    std::shared_ptr<AssetBundleManifestInfo> manifestInfo);
    // An archive still loaded leaves the content library with its entry (a core's end, say).
    virtual ~AssetBundleInfo();
    AssetBundleInfo(const AssetBundleInfo&) = delete;
    AssetBundleInfo& operator=(const AssetBundleInfo&) = delete;

    // Releases the holder's key (all keys with force); answers true when the archive was released.
    // Without force, throws std::logic_error when the holder does not hold this archive.
    virtual bool unload(const AssetBundleInfo* parent, bool force);
    // Starts the load: the direct dependencies first, then the archive itself.
    virtual void load(const Text& variant, const Text& lang, const Text& country, const Progress& progress,
                      const Names& ignoreDependencyBundles);
    // One poll step; true when the entry leaves the poll list.
    virtual bool checkLoad();

    void addCallbacks(LoadedCB loaded, const Progress& progress, const Text& variant, const Text& lang,
                      const Text& country, const AssetBundleInfo* parent,
                      const Names& ignoreDependencyBundles);

    [[nodiscard]] std::shared_ptr<engine::Archive> getAssetBundle() const { return bundle; }
    void setProgress(int percent);
    void setFinished(std::shared_ptr<engine::Archive> archive, const Text& error);
    [[nodiscard]] std::string getOnDemandTag() const;

    // A download's progress (0 to 1) as a percent, rounded half to even.
    [[nodiscard]] static int downloadPercent(float progress);

    // The key this entry holds its dependencies with.
    [[nodiscard]] std::string dependencyKey() const;
    [[nodiscard]] static std::string dependencyKeyOf(const AssetBundleInfo* holder);

    AssetBundleLoader& bundleLoader;
    std::optional<AssetBundleMeta> meta;
    std::shared_ptr<AssetBundleManifestInfo> manifestInfo;
    std::shared_ptr<engine::Archive> bundle;
    std::set<std::string> parentDependencies;
    std::vector<LoadedCB> loadedCBs;
    std::vector<Progress> progressCBs;
    bool inLoading = false;
    std::shared_ptr<engine::ArchiveRequest> wwwReq;
    std::shared_ptr<engine::ArchiveRequest> localReq;
    bool mustUnloadOnDemandResource = false;
    std::string onDemandPath;
    bool noProgressReport = false;
    bool isNoneLoaded = false;

protected:
    [[nodiscard]] bool isLoaded() const { return bundle != nullptr || isNoneLoaded; }

private:
    void loadBundle();
    void loadWeb();
    void loadOnDemand();
    void openOnDemandPath();
    void loadPackaged();
    void download(engine::ArchiveDownload request, bool reportProgress);
    void openFile(const std::string& path, std::uint32_t crc);
};

}  // namespace services
