/*
 * Takes one archive from request to release. addCallbacks records the holder and the waiting
 * callbacks and starts a load if none runs; load waits for the direct dependencies, then
 * loadBundle picks a source by deploy type. Sources that read an archive store a request in wwwReq
 * or localReq and queue the entry, and checkLoad polls it until it is done. Success and failure
 * both end in setFinished, which mounts the archive and answers the waiting callbacks. unload
 * drops one holder's key and, once the last is gone, frees the archive and releases the
 * dependencies in turn.
 */
#include "services/assets/AssetBundleInfo.h"

#include "engine/AppFolders.h"
#include "engine/ContentLibrary.h"
#include "services/BaseCore.h"
#include "services/Settings.h"
#include "services/assets/AssetBundleLoader.h"
#include "services/assets/AssetBundleManifestInfo.h"
#include "services/bridge/Misc.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace services {

namespace {

using Platform = NComm::Platform;

std::string packagedFolder() {
    return engine::AppFolders::packagedData().string() + "/" + AssetBundleMeta::AB_DATA_PATH_NAME;
}

}  // namespace

AssetBundleInfo::AssetBundleInfo(AssetBundleLoader& bundleLoader_, std::optional<AssetBundleMeta> meta_,
                                 std::shared_ptr<AssetBundleManifestInfo> manifestInfo_)
    : bundleLoader(bundleLoader_), meta(std::move(meta_)), manifestInfo(std::move(manifestInfo_)) {}

AssetBundleInfo::~AssetBundleInfo() {
    if (bundle) {
        engine::ContentLibrary::global().unmountArchive(*bundle);
    }
}

std::string AssetBundleInfo::dependencyKeyOf(const AssetBundleInfo* holder) {
    return holder != nullptr ? holder->dependencyKey() : DIRECT_LOAD_KEY;
}

// The key is the bare name, without tag or hash. An entry without meta shares the key of a direct
// load.
std::string AssetBundleInfo::dependencyKey() const {
    return meta ? meta->name : DIRECT_LOAD_KEY;
}

std::string AssetBundleInfo::getOnDemandTag() const {
    return meta ? meta->fullName() + "_" + meta->tag.value_or("") : std::string();
}

void AssetBundleInfo::addCallbacks(LoadedCB loaded, const Progress& progress, const Text& variant,
                                   const Text& lang, const Text& country, const AssetBundleInfo* parent,
                                   const Names& ignoreDependencyBundles) {
    // The key is recorded before the outcome is known, so a holder whose load fails still holds
    // the entry until it unloads. Keys form a set: two loads by the same holder leave one key, and
    // one unload releases it.
    parentDependencies.insert(dependencyKeyOf(parent));
    if (meta && std::find(ignoreDependencyBundles.begin(), ignoreDependencyBundles.end(), meta->name) !=
                    ignoreDependencyBundles.end()) {
        // The flag belongs to the entry and not to this call: later loads that don't ignore the
        // archive also finish at once, until unload clears it.
        isNoneLoaded = true;
    }
    // A loaded entry answers before addCallbacks returns, so callers must be ready for their
    // callback to run inside the call.
    if (isLoaded()) {
        if (loaded) {
            loaded(std::nullopt);
        }
        return;
    }
    if (loaded) {
        loadedCBs.push_back(std::move(loaded));
    }
    if (progress) {
        progressCBs.push_back(progress);
    }
    if (!inLoading) {
        // Set before load, because load can finish within the call and setFinished then clears the
        // flag; setting it afterwards would leave the entry marked as loading for good. Callers
        // that join a running load only wait for it: the variant, language, country and ignore
        // list of the first one apply.
        inLoading = true;
        load(variant, lang, country, progress, ignoreDependencyBundles);
    }
}

// Needs meta to be set. Every path from here leads to setFinished, either directly or through a
// callback or the poll.
void AssetBundleInfo::load(const Text& variant, const Text& lang, const Text& country,
                           const Progress& progress, const Names& ignoreDependencyBundles) {
    const std::vector<std::string> dependencies = manifestInfo->getDependencies(*meta);
    if (dependencies.empty()) {
        loadBundle();
        return;
    }
    // The names come from the manifest: one that does not parse fails this load
    // before any dependency starts, rather than escaping into the caller or the
    // frame update.
    std::vector<std::string> names;
    try {
        for (const std::string& file : dependencies) {
            names.push_back(AssetBundleMeta(file).name);
        }
    } catch (const std::exception& e) {
        setFinished(nullptr, std::string(e.what()));
        return;
    }
    struct Counter {
        int count = 0;
        int target = 0;
    };
    // Shared by the callbacks, which may run after this function has returned; self keeps the
    // entry alive for them. With three dependencies, two successes bring count to 2 and the third
    // starts the archive itself. If the second fails instead, count becomes -1, the load fails
    // once with that error, and the third answer is ignored.
    auto counter = std::make_shared<Counter>(Counter{0, static_cast<int>(names.size())});
    auto self = shared_from_this();
    for (const std::string& name : names) {
        Progress child = progress
                             ? std::make_shared<AssetBundleProgress>(AssetBundleProgress::childOf(*progress))
                             : nullptr;
        // Passing this as the parent makes each dependency record this entry's key, the same key
        // that unload looks for when it releases them.
        bundleLoader.loadInternal(
            name, ignoreDependencyBundles, variant, lang, country, child,
            [self, counter](const std::shared_ptr<engine::Archive>&, const Text& error) {
                if (counter->count == -1) {
                    return;
                }
                if (error) {
                    counter->count = -1;
                    self->setFinished(nullptr, error);
                    return;
                }
                if (++counter->count == counter->target) {
                    self->loadBundle();
                }
            },
            this);
    }
}

void AssetBundleInfo::loadBundle() {
    const std::string& type = meta->deployType;
    if (type == AssetBundleMeta::LOAD_TYPE_WEB) {
        loadWeb();
    } else if (type == AssetBundleMeta::LOAD_TYPE_DEMAND) {
        loadOnDemand();
    } else if (type == AssetBundleMeta::LOAD_TYPE_NONE) {
        // Set before setFinished, so that a callback asking for this archive again finds it loaded
        // although there is no archive.
        isNoneLoaded = true;
        setFinished(nullptr, std::nullopt);
    } else {
        // Any deploy type not matched above is treated as packaged with the app.
        loadPackaged();
    }
}

void AssetBundleInfo::loadWeb() {
    engine::ArchiveDownload request;
    request.url = manifestInfo->getBundlesBaseUrl().value_or("") + "/" + meta->fullNameWithHash();
    request.expectedHash = meta->hash;
    request.cacheHash = manifestInfo->getAssetBundleHash(*meta);
    request.crc = meta->crc;
    download(std::move(request), true);
}

void AssetBundleInfo::loadOnDemand() {
    // The resource is still held from an earlier load, for instance one whose file did not open.
    // Its path is reused without a second request, so the single unloadOnDemandAsset call in
    // unload matches the single fetch.
    if (mustUnloadOnDemandResource) {
        openOnDemandPath();
        return;
    }
    auto self = shared_from_this();
    bundleLoader.getCore().getMisc().loadOnDemandAsset(
        getOnDemandTag(), meta->isPatch, [self](std::int32_t percent) { self->setProgress(percent); },
        [self](std::optional<std::string> path, std::optional<std::string> error) {
            if (path) {
                // Marked as held as soon as the path arrives, before the file is opened, so that
                // unload gives the resource back even when the opening fails.
                self->mustUnloadOnDemandResource = true;
                self->onDemandPath = *path;
                self->openOnDemandPath();
            } else {
                self->setFinished(nullptr, "Could not load resource. " + error.value_or(""));
            }
        });
}

void AssetBundleInfo::openOnDemandPath() {
    const bool iOS = bundleLoader.getCore().getPlatform() == Platform::iOS;
    openFile((iOS ? "res://" : "") + onDemandPath, meta->crc);
}

// Chooses path and request by platform. Each named platform returns from its case; Other leaves
// the switch and reads from the generated bundles folder of the chosen editor target.
void AssetBundleInfo::loadPackaged() {
    BaseCore& core = bundleLoader.getCore();
    const std::string packagedPath = packagedFolder() + "/" + meta->fullNameWithHash();
    switch (core.getPlatform()) {
        case Platform::iOS:
            openFile("res://" + meta->fullName() + "_" + meta->tag.value_or(""), meta->crc);
            return;
        case Platform::Android: {
            engine::ArchiveDownload request;
            request.url = packagedPath;
            request.expectedHash = meta->hash;
            // This download reports no percentages; its receivers hear only of the end of the
            // load.
            download(std::move(request), false);
            return;
        }
        case Platform::OSX:
        case Platform::Tizen:
            openFile(packagedPath, meta->crc);
            return;
        case Platform::WSA:
            openFile(packagedFolder() + "/" + meta->name + "." + meta->tag.value_or("") + ".bundle",
                     meta->crc);
            return;
        case Platform::ThirdParty:
            if (core.isPlatformWeb()) {
                engine::ArchiveDownload request;
                request.url = packagedPath;
                request.expectedHash = meta->hash;
                request.cacheHash = manifestInfo->getAssetBundleHash(*meta);
                request.crc = meta->crc;
                download(std::move(request), true);
            } else {
                openFile(packagedPath, meta->crc);
            }
            return;
        case Platform::Other:
            break;
    }
    const std::optional<std::string>& target = core.getEditorTargetPlatform();
    if (!target) {
        // A failed load rather than an exception: this can run inside the frame
        // update, after a dependency finished.
        setFinished(nullptr, std::string("EditorTargetPlatform not set. If want to test the AssetBundles in "
                                         "the "
                                         "editor call Core::setEditorTargetPlatform before initCore()"));
        return;
    }
    openFile(AssetBundleMeta::getGeneratedAssetBundlesPath() + "/" + *target + "/" + meta->fullNameWithHash(),
             0);
}

void AssetBundleInfo::download(engine::ArchiveDownload request, bool reportProgress) {
    noProgressReport = !reportProgress;
    request.maxBytes = Settings::build().positiveSize("limits.archiveDownloadBytes");
    // The request must be in place before the entry joins the queue: checkLoad answers true when
    // it finds neither request, and the entry would leave the poll list.
    wwwReq = engine::ArchiveRequest::download(std::move(request));
    bundleLoader.addToQueue(shared_from_this());
}

void AssetBundleInfo::openFile(const std::string& path, std::uint32_t crc) {
    localReq = engine::ArchiveRequest::openFile(path, crc);
    bundleLoader.addToQueue(shared_from_this());
}

// A download is looked at before a local file, and one call finishes at most one request. Local
// files give no progress, only an end.
bool AssetBundleInfo::checkLoad() {
    if (wwwReq) {
        if (!wwwReq->isDone()) {
            if (!noProgressReport) {
                setProgress(static_cast<int>(std::nearbyint(wwwReq->progress() * 100.0f)));
            }
            return false;
        }
        // The request is cleared before the waiting loads hear of it, so that one
        // of them may start a new load of this archive.
        const std::shared_ptr<engine::ArchiveRequest> request = std::move(wwwReq);
        wwwReq.reset();
        noProgressReport = false;
        if (std::shared_ptr<engine::Archive> archive = request->archive()) {
            setFinished(std::move(archive), std::nullopt);
        } else {
            setFinished(nullptr,
                        "Could not load AssetBundle '" + meta->fullName() + "'. Error: " + request->error());
        }
        return true;
    }
    if (localReq) {
        if (!localReq->isDone()) {
            return false;
        }
        const std::shared_ptr<engine::ArchiveRequest> request = std::move(localReq);
        localReq.reset();
        if (std::shared_ptr<engine::Archive> archive = request->archive()) {
            setFinished(std::move(archive), std::nullopt);
        } else {
            setFinished(nullptr, "Could not load internal AssetBundle '" + meta->fullName() + "'");
        }
        return true;
    }
    // With no request pending there is nothing to wait for, so the entry leaves the poll list.
    return true;
}

// For example, 0.125 gives 12.5 and becomes 12, while 0.375 gives 37.5 and becomes 38.
int AssetBundleInfo::downloadPercent(float progress) {
    // nearbyint rounds ties to even in the default rounding mode.
    return static_cast<int>(std::nearbyint(progress * 100.0f));
}

void AssetBundleInfo::setProgress(int percent) {
    // A copy, because a receiver may cause progressCBs to grow or be cleared while the loop runs.
    const std::vector<Progress> receivers = progressCBs;
    for (const Progress& receiver : receivers) {
        receiver->updateProgress(percent);
    }
}

// The state is settled before any callback runs: bundle is stored and inLoading is off. A callback
// that asks for this archive again is therefore answered at once after a success, and starts a
// fresh load after a failure.
void AssetBundleInfo::setFinished(std::shared_ptr<engine::Archive> archive, const Text& error) {
    bundle = std::move(archive);
    // The engine reads scenes, templates and records by name from every loaded archive.
    engine::ContentLibrary::global().mountArchive(bundle);
    inLoading = false;
    // Taken out first: a waiting load may ask for this archive again from its
    // callback.
    std::vector<LoadedCB> callbacks = std::move(loadedCBs);
    loadedCBs.clear();
    progressCBs.clear();
    // A callback may drop the last outside reference to this entry; this one keeps it alive until
    // the loop ends.
    auto keepAlive = shared_from_this();
    for (const LoadedCB& callback : callbacks) {
        callback(error);
    }
}

// Held by ".." and "menu", the entry only loses a key when "menu" unloads it, and the answer is
// false; the later direct unload empties the set and frees the archive. Force skips the key check
// and goes straight to the release.
bool AssetBundleInfo::unload(const AssetBundleInfo* parent, bool force) {
    if (!force) {
        const std::string key = dependencyKeyOf(parent);
        if (parentDependencies.erase(key) == 0) {
            throw std::logic_error("'" + (meta ? meta->name : std::string()) +
                                   "' has not been loaded via dep path: " + key);
        }
        if (!parentDependencies.empty()) {
            return false;
        }
    }
    if (mustUnloadOnDemandResource) {
        mustUnloadOnDemandResource = false;
        onDemandPath.clear();
        bundleLoader.getCore().getMisc().unloadOnDemandAsset(getOnDemandTag(), meta->isPatch);
    }
    if (bundle) {
        // The order matters: the content library lets go of the archive before its contents are
        // unloaded, and the pointer is reset last because both calls use it.
        engine::ContentLibrary::global().unmountArchive(*bundle);
        bundle->unload(true);
        bundle.reset();
    }
    isNoneLoaded = false;
    if (meta) {
        for (const std::string& file : manifestInfo->getDependencies(*meta)) {
            // A load that failed before reaching a dependency (a name that does not parse, a cycle)
            // holds nothing there; the release must still complete rather than throw half-way.
            std::string name;
            try {
                name = AssetBundleMeta(file).name;
            } catch (const std::invalid_argument&) {
                continue;
            }
            const auto found = bundleLoader.bundleInfo.find(name);
            if (found != bundleLoader.bundleInfo.end() &&
                found->second->parentDependencies.contains(dependencyKey())) {
                // Force is not passed on, so a dependency shared with another archive stays loaded
                // for that holder.
                bundleLoader.unload(name, this, false);
            }
        }
    }
    return true;
}

}  // namespace services
