/*
 * Loads the manifest in stages and then answers which builds exist, what they depend on and what
 * their content hashes are. The load method starts the first request for the platform, and
 * checkLoad, polled by the loader, turns each finished request into the next one: meta text,
 * archive bytes, opened archive, manifest object. One request member is set at a time and marks
 * the current stage. On platform Other the meta stage is skipped and the builds are derived from
 * the manifest object at the end. Any failure finishes the load with an error text and takes the
 * entry out of the queue.
 */
#include "services/assets/AssetBundleManifestInfo.h"

#include "engine/AppFolders.h"
#include "engine/Json.h"
#include "services/BaseCore.h"
#include "services/Settings.h"
#include "services/assets/AssetBundleLoader.h"
#include "services/bridge/Misc.h"

#include <limits>
#include <stdexcept>

namespace services {

namespace {

using Platform = NComm::Platform;

constexpr const char* kUrlKey = "..URL";
constexpr const char* kQualityTagKey = "..QT";

std::string packagedFolder() {
    return engine::AppFolders::packagedData().string() + "/" + AssetBundleMeta::AB_DATA_PATH_NAME;
}

// Rejects values outside 32 bits instead of letting the cast wrap: 4294967295 is accepted, while
// 4294967296 would silently become 0.
std::uint32_t readCrc(const engine::Value& value, const std::string& key) {
    if (!value.isInteger()) {
        throw std::runtime_error("\"crc\" of " + key + " is not an integer");
    }
    const std::int64_t crc = value.toLong();
    if (crc < 0 || crc > std::numeric_limits<std::uint32_t>::max()) {
        throw std::runtime_error("\"crc\" of " + key + " is out of range: " + std::to_string(crc));
    }
    return static_cast<std::uint32_t>(crc);
}

}  // namespace

// The manifest entry describes no build, so it has no meta of its own and no manifest entry to
// depend on.
AssetBundleManifestInfo::AssetBundleManifestInfo(AssetBundleLoader& bundleLoader_)
    : AssetBundleInfo(bundleLoader_, std::nullopt, nullptr) {}

// The variant, language, country, progress and ignore list are unused, as there is a single
// manifest for all requests.
void AssetBundleManifestInfo::load(const Text&, const Text&, const Text&, const Progress&, const Names&) {
    BaseCore& core = bundleLoader.getCore();
    // Held by the Misc callback, so the entry survives until the text arrives.
    auto self = shared_from_this();
    const auto fromMisc = [this, self](std::optional<std::string> text) {
        if (!text || text->empty()) {
            setFinished(nullptr, std::string("Error loading manifest meta data via Misc.loadAssetData"));
            return;
        }
        if (Text error = readManifestMeta(*text)) {
            setFinished(nullptr, error);
            return;
        }
        loadManifestBundle();
        // Queued only now, after loadManifestBundle has set a request. If queued while Misc was
        // still reading, checkLoad would find nothing pending, return true and drop the entry from
        // the queue.
        bundleLoader.addToQueue(self);
    };
    switch (core.getPlatform()) {
        case Platform::Other:
            // There is no meta text to wait for here, so loading starts with the manifest archive
            // itself.
            loadManifestBundle();
            bundleLoader.addToQueue(self);
            return;
        case Platform::iOS:
            core.getMisc().loadAssetData(AssetBundleMeta::MANIFEST_META_NAME, true, fromMisc);
            return;
        case Platform::WSA:
            core.getMisc().loadAssetData(
                "ms-appx:///" + packagedFolder() + "/" + AssetBundleMeta::MANIFEST_META_NAME + ".json", true,
                fromMisc);
            return;
        case Platform::Android: {
            engine::HttpRequest request;
            request.url = packagedFolder() + "/" + AssetBundleMeta::MANIFEST_META_NAME + ".json";
            // The accepted reply size is bounded by the limits.webReplyBytes setting.
            request.maxBodyBytes = Settings::build().positiveSize("limits.webReplyBytes");
            wwwManifestMetaReq = engine::HttpTransfer::start(std::move(request));
            bundleLoader.addToQueue(self);
            return;
        }
        case Platform::OSX:
        case Platform::ThirdParty:
        case Platform::Tizen:
            manifestMetaReq = engine::Resources::loadAsync(AssetBundleMeta::MANIFEST_META_NAME);
            bundleLoader.addToQueue(self);
            return;
    }
}

// Turns exceptions from parsing into an error text, so callers on the polling path can pass it
// straight to setFinished.
AssetBundleInfo::Text AssetBundleManifestInfo::readManifestMeta(const std::string& text) {
    try {
        const engine::Value document = engine::json::parse(text);
        if (!document.isMap()) {
            return std::string("Manifest meta data is not a JSON object");
        }
        parseManifestMeta(document.asMap());
    } catch (const std::exception& e) {
        // The list is filled build by build, so a fault halfway leaves a partial one. Dropping it
        // keeps resolveBundle and getQualityTag from taking it for a complete read.
        manifestMeta.reset();
        return std::string(e.what());
    }
    return std::nullopt;
}

// Only sets the request and does not queue the entry: load queues it afterwards, and a call from
// checkLoad happens while it is already queued.
void AssetBundleManifestInfo::loadManifestBundle() {
    BaseCore& core = bundleLoader.getCore();
    if (core.getPlatform() == Platform::Other) {
        // The archive is named after its folder, so target "iOS" opens iOS/iOS under the generated
        // bundles path. This sets bundleReq2 directly and so skips the bytes stage in checkLoad.
        const std::string target = core.getEditorTargetPlatform().value_or("");
        bundleReq2 = engine::ArchiveRequest::openFile(
            AssetBundleMeta::getGeneratedAssetBundlesPath() + "/" + target + "/" + target, 0);
    } else {
        bundleReq = engine::Resources::loadAsync(AssetBundleMeta::MANIFEST_NAME);
    }
}

void AssetBundleManifestInfo::parseManifestMeta(const engine::Map& data) {
    // Starts from an empty list, so builds from an earlier read do not linger.
    manifestMeta.emplace();
    for (const auto& [key, value] : data) {
        // Two reserved keys carry settings for the whole manifest; every other key is taken as the
        // file name of a build and must hold an object.
        if (key == kUrlKey) {
            if (!value.isString()) {
                throw std::runtime_error(std::string(kUrlKey) + " is not text");
            }
            bundlesBaseUrl = value.asString();
            continue;
        }
        if (key == kQualityTagKey) {
            if (!value.isString()) {
                throw std::runtime_error(std::string(kQualityTagKey) + " is not text");
            }
            qualityTag = value.asString();
            continue;
        }
        if (!value.isMap()) {
            throw std::runtime_error("Manifest meta data of " + key + " is not an object");
        }
        const engine::Map& build = value.asMap();
        // A build without "crc" gets 0 and one without "tag" gets none, but the load type is
        // mandatory and its absence fails the whole document.
        std::uint32_t crc = 0;
        if (const engine::Value* crcValue = build.find("crc")) {
            crc = readCrc(*crcValue, key);
        }
        Text tag;
        if (const engine::Value* tagValue = build.find("tag")) {
            if (!tagValue->isString()) {
                throw std::runtime_error("\"tag\" of " + key + " is not text");
            }
            tag = tagValue->asString();
        }
        const engine::Value* type = build.find(AssetBundleMeta::LOAD_TYPE_KEY);
        if (type == nullptr) {
            throw std::runtime_error(std::string("Missing \"") + AssetBundleMeta::LOAD_TYPE_KEY + "\" in " +
                                     key);
        }
        if (!type->isString()) {
            throw std::runtime_error(std::string("\"") + AssetBundleMeta::LOAD_TYPE_KEY + "\" of " + key +
                                     " is not text");
        }
        // The presence of the key alone marks a patch; its value is not read, so even false
        // counts.
        const bool isPatch = build.contains(AssetBundleMeta::LOAD_PATCH_KEY);
        storeBuild(AssetBundleMeta(key, type->asString(), isPatch, crc, std::move(tag)));
    }
}

// Keeps full names unique. A repeated name replaces the earlier build but keeps its position: a,
// b, a gives the second a, then b. Position matters because resolveBundle prefers earlier builds.
void AssetBundleManifestInfo::storeBuild(AssetBundleMeta meta_) {
    // Taken before meta_ is moved from, as it is needed for both the search and the new entry.
    const std::string fullName = meta_.fullName();
    for (auto& entry : *manifestMeta) {
        if (entry.first == fullName) {
            entry.second = std::move(meta_);
            return;
        }
    }
    manifestMeta->emplace_back(fullName, std::move(meta_));
}

// Needs manifest to be set. The AssetBundleMeta constructor may throw on a bad file name, which
// the caller in checkLoad handles.
void AssetBundleManifestInfo::buildMetaFromManifest() {
    manifestMeta.emplace();
    for (const std::string& file : manifest->allArchives()) {
        storeBuild(AssetBundleMeta(file, AssetBundleMeta::LOAD_TYPE_INTERNAL, false, 0, std::nullopt));
    }
}

// Returns true when the entry should leave the queue, on success or failure, and false to be
// polled again. Each stage clears its own request before going on; otherwise the next poll would
// enter the same stage again.
bool AssetBundleManifestInfo::checkLoad() {
    if (wwwManifestMetaReq) {
        if (!wwwManifestMetaReq->done()) {
            return false;
        }
        const engine::HttpResult result = wwwManifestMetaReq->result();
        wwwManifestMetaReq.reset();
        if (!result.ok || result.body.empty()) {
            setFinished(nullptr, std::string("Error loading manifest meta data via WWW"));
            return true;
        }
        if (Text error = readManifestMeta(result.body)) {
            setFinished(nullptr, error);
            return true;
        }
        loadManifestBundle();
        // Still in the queue, since bundleReq has just been set and a later poll picks it up.
        return false;
    }
    if (manifestMetaReq) {
        if (!manifestMetaReq->isDone()) {
            return false;
        }
        // Moved into a local so the member is free while the result is still being read.
        const std::shared_ptr<engine::Resources::Request> request = std::move(manifestMetaReq);
        manifestMetaReq.reset();
        if (!request->value() || request->value()->empty()) {
            setFinished(nullptr, std::string("Error loading manifest meta data"));
            return true;
        }
        if (Text error = readManifestMeta(*request->value())) {
            setFinished(nullptr, error);
            return true;
        }
        loadManifestBundle();
        return false;
    }
    if (bundleReq) {
        if (!bundleReq->isDone()) {
            return false;
        }
        const std::shared_ptr<engine::Resources::Request> request = std::move(bundleReq);
        bundleReq.reset();
        if (!request->value() || request->value()->empty()) {
            setFinished(nullptr, std::string("Error loading manifest bytes"));
            return true;
        }
        // The resource holds the raw bytes of the archive, so a second request is needed to open
        // it. From here on all platforms share the same stages.
        bundleReq2 = engine::ArchiveRequest::openBytes(*request->value(), AssetBundleMeta::MANIFEST_NAME);
        return false;
    }
    if (bundleReq2) {
        if (!bundleReq2->isDone()) {
            return false;
        }
        const std::shared_ptr<engine::ArchiveRequest> request = std::move(bundleReq2);
        bundleReq2.reset();
        // Kept in a member because the archive must stay open across polls while its manifest
        // object is read.
        tmpBundle = request->archive();
        if (!tmpBundle) {
            setFinished(nullptr, std::string("Error loading manifest bundle"));
            return true;
        }
        manifestReq = engine::BackgroundResult<engine::ArchiveManifest>::start(
            [archive = tmpBundle](std::string& error) { return archive->manifest(&error); });
        return false;
    }
    if (manifestReq) {
        if (!manifestReq->isDone()) {
            return false;
        }
        const std::shared_ptr<engine::BackgroundResult<engine::ArchiveManifest>> request =
            std::move(manifestReq);
        manifestReq.reset();
        std::shared_ptr<engine::Archive> archive = std::move(tmpBundle);
        tmpBundle.reset();
        if (!request->value()) {
            // setFinished receives no archive on failure, so it has to be released here.
            archive->unload(true);
            setFinished(nullptr, std::string("Error loading manifest bundle asset"));
            return true;
        }
        manifest = *request->value();
        // Must follow the assignment of manifest, which buildMetaFromManifest reads. Other
        // platforms have already read their meta from text.
        if (bundleLoader.getCore().getPlatform() == Platform::Other) {
            try {
                buildMetaFromManifest();
            } catch (const std::exception& e) {
                // Clears both together so that a failed load leaves neither a partial build list
                // nor a manifest behind.
                manifestMeta.reset();
                manifest.reset();
                archive->unload(true);
                setFinished(nullptr, std::string(e.what()));
                return true;
            }
        }
        // Comes last because the loader's callbacks resolve builds from manifestMeta and manifest
        // once the load is reported as finished.
        setFinished(std::move(archive), std::nullopt);
        return true;
    }
    // Nothing is pending, so there is nothing left to poll.
    return true;
}

bool AssetBundleManifestInfo::unload(const AssetBundleInfo* parent, bool force) {
    // While the base class reports that the entry is not released, the data stays available to the
    // remaining holders.
    if (!AssetBundleInfo::unload(parent, force)) {
        return false;
    }
    manifestMeta.reset();
    manifest.reset();
    return true;
}

std::vector<std::string> AssetBundleManifestInfo::getDependencies(const AssetBundleMeta& meta_) const {
    // An empty list means either no dependencies or no loaded manifest; the caller cannot tell the
    // two apart.
    return manifest ? manifest->directDependencies(meta_.fullNameWithHash()) : std::vector<std::string>{};
}

std::optional<std::string> AssetBundleManifestInfo::getAssetBundleHash(const AssetBundleMeta& meta_) const {
    return manifest ? manifest->contentHash(meta_.fullNameWithHash()) : std::nullopt;
}

const AssetBundleInfo::Text& AssetBundleManifestInfo::getQualityTag() const {
    // Separates a manifest not yet read, which throws, from one that was read but names no tag,
    // which gives an empty optional. A build list derived on platform Other sets no tag.
    if (!manifestMeta) {
        throw std::logic_error("ManifestMeta has not been loaded yet.");
    }
    return qualityTag;
}

}  // namespace services
