/*
 * Entry point for loading and releasing asset archives by base name. A load first waits for the
 * manifest entry, then picks one build for the name, refuses a dependency that would wait for its
 * own parent, and hands the callbacks to the chosen entry. Entries are shared through bundleInfo,
 * so later requests for a name join the entry already registered there. Entries with work in
 * progress sit in loadRegister and are polled by onUpdate until they report that they are done.
 * The build choice reads the manifest meta, so it may run only after the manifest has finished
 * loading.
 */
#include "services/assets/AssetBundleLoader.h"

#include "engine/AppFolders.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "services/BaseCore.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace services {

namespace {

const char* const kSettingsFile = "asset_bundle_settings.json";

// True when from is target, or is loading and waits, through its dependencies still loading, for
// target. A dependency load that closes such a chain would wait for itself for ever.
bool waitsFor(const AssetBundleLoader& loader, const AssetBundleInfo& from, const AssetBundleInfo* target,
              std::set<const AssetBundleInfo*>& seen) {
    if (&from == target) {
        return true;
    }
    // An entry that is not loading waits for nothing, so the chain ends there. The insert into
    // seen fails for an entry already visited, which ends the recursion on shared or circular
    // dependencies that do not include target.
    if (!from.inLoading || !from.meta || !seen.insert(&from).second) {
        return false;
    }
    for (const std::string& file : loader.manifestInfo->getDependencies(*from.meta)) {
        std::string name;
        try {
            // The manifest lists file names while bundleInfo is keyed by base name, so the name is
            // parsed first. A file name that does not parse is passed over and the remaining
            // dependencies are still checked.
            name = AssetBundleMeta(file).name;
        } catch (const std::invalid_argument&) {
            continue;
        }
        const auto found = loader.bundleInfo.find(name);
        if (found != loader.bundleInfo.end() && waitsFor(loader, *found->second, target, seen)) {
            return true;
        }
    }
    return false;
}

}  // namespace

AssetBundleLoader::AssetBundleLoader(BaseCore& core_) : core(core_) {
    if (core.getPlatform() == NComm::Platform::Other) {
        loadOverrides();
    }
}

void AssetBundleLoader::loadOverrides() {
    // A missing or empty file leaves the three overrides unset, and loadInternal then uses the
    // values it is given.
    const std::optional<std::string> text =
        engine::files::readWhole(engine::AppFolders::projectData() / kSettingsFile);
    if (!text || text->empty()) {
        return;
    }
    try {
        const engine::Value document = engine::json::parse(*text);
        const engine::Map& settings = document.asMap();
        const std::string target = core.getEditorTargetPlatform().value_or("");
        // Every key ends in the target platform, so one file can serve several targets. With
        // target "iOS" the switch is over_iOS and the values are ov_iOS, ol_iOS and oc_iOS. Only
        // the text "1" or the integer 1 turns them on.
        const engine::Value* enabled = settings.find("over_" + target);
        if (enabled == nullptr || !((enabled->isString() && enabled->asString() == "1") ||
                                    (enabled->isInteger() && enabled->toLong() == 1))) {
            return;
        }
        // An absent key gives no value, so a single setting, such as the language, can be
        // overridden while the others still come from the caller.
        const auto read = [&](const std::string& key) -> Text {
            const engine::Value* value = settings.find(key + target);
            return value != nullptr ? Text(value->asString()) : std::nullopt;
        };
        overrideVariant = read("ov_");
        overrideLang = read("ol_");
        overrideCountry = read("oc_");
    } catch (const std::exception& e) {
        engine::Log::warning("ignoring {}: {}", kSettingsFile, e.what());
    }
}

void AssetBundleLoader::load(const std::string& name, const Names& ignoreDependencyBundles,
                             ProgressCB onProgress, FinishedCB onFinished) {
    // The wrapper accepts an empty onProgress, which would throw std::bad_function_call if it were
    // invoked directly.
    auto progress = std::make_shared<AssetBundleProgress>([onProgress = std::move(onProgress)](int percent) {
        if (onProgress) {
            onProgress(percent);
        }
    });
    loadInternal(name, ignoreDependencyBundles, defaultVariant, defaultLang, defaultCountry, progress,
                 std::move(onFinished), nullptr);
}

void AssetBundleLoader::loadInternal(const std::string& name, const Names& ignoreDependencyBundles,
                                     Text variant, Text lang, Text country,
                                     const AssetBundleInfo::Progress& progress, FinishedCB onFinished,
                                     const AssetBundleInfo* parent) {
    // Overrides replace the arguments for every load, including those made on behalf of a parent,
    // so a dependency gets the same forced variant, language and country as its parent.
    if (overrideVariant) {
        variant = overrideVariant;
    }
    if (overrideLang) {
        lang = overrideLang;
    }
    if (overrideCountry) {
        country = overrideCountry;
    }
    // The manifest entry is created by the first load and shared by later ones. It must be owned
    // by a shared_ptr because its load calls shared_from_this.
    if (!manifestInfo) {
        manifestInfo = std::make_shared<AssetBundleManifestInfo>(*this);
    }
    // Kept alive while the manifest is awaited.
    std::shared_ptr<const AssetBundleInfo> holder = parent != nullptr ? parent->shared_from_this() : nullptr;
    // The callback may run on a later frame, so it holds copies of the arguments. It also captures
    // this, which means the loader must outlive pending loads.
    manifestInfo->addCallbacks(
        [this, name, ignoreDependencyBundles, variant, lang, country, progress, onFinished,
         holder](const Text& error) {
            if (error) {
                onFinished(nullptr, error);
                return;
            }
            std::shared_ptr<AssetBundleInfo> info = resolveBundle(name, variant, lang, country);
            if (!info) {
                onFinished(nullptr, std::string("Could not resolve asset bundle"));
                return;
            }
            // This must come before addCallbacks: once the parent has joined a loading entry that
            // waits for that parent, neither could finish. Direct loads have no holder and skip
            // the check.
            if (std::set<const AssetBundleInfo*> seen; holder && waitsFor(*this, *info, holder.get(), seen)) {
                onFinished(nullptr, "Cyclic dependency between asset bundles '" + holder->dependencyKey() +
                                        "' and '" + info->dependencyKey() + "'");
                return;
            }
            // The inner callback captures info, so the entry stays alive until its result is
            // delivered even if it leaves bundleInfo meanwhile.
            info->addCallbacks(
                [info, onFinished](const Text& loadError) {
                    if (loadError) {
                        onFinished(nullptr, loadError);
                    } else {
                        onFinished(info->getAssetBundle(), std::nullopt);
                    }
                },
                progress, variant, lang, country, holder.get(), ignoreDependencyBundles);
        },
        nullptr, variant, lang, country, nullptr, {});
}

void AssetBundleLoader::unload(const std::string& name, const AssetBundleInfo* parent, bool force) {
    const auto found = bundleInfo.find(name);
    if (found == bundleInfo.end()) {
        return;
    }
    // Held here: the entry's unload recurses into this map.
    const std::shared_ptr<AssetBundleInfo> info = found->second;
    // The entry decides whether it is really released; while it returns false it stays registered
    // and later loads of the name still find it.
    if (info->unload(parent, force)) {
        // The recursion may have changed the map, so the earlier iterator is not reused. Comparing
        // the pointer keeps an entry that was registered under the same name in the meantime.
        const auto again = bundleInfo.find(name);
        if (again != bundleInfo.end() && again->second == info) {
            bundleInfo.erase(again);
        }
    }
}

// There is no check for duplicates, so a load must queue its entry once and let later stages rely
// on that same place in the queue.
void AssetBundleLoader::addToQueue(const std::shared_ptr<AssetBundleInfo>& info) {
    if (!loadRegister) {
        loadRegister = std::make_unique<std::vector<std::shared_ptr<AssetBundleInfo>>>();
    }
    loadRegister->push_back(info);
}

void AssetBundleLoader::onUpdate() {
    if (!loadRegister) {
        return;
    }
    // Entries queued during the walk are polled in the same pass.
    for (std::size_t i = 0; i < loadRegister->size();) {
        // The pointer is copied because checkLoad may queue more entries and reallocate the
        // vector, which would leave a reference dangling.
        const std::shared_ptr<AssetBundleInfo> info = (*loadRegister)[i];
        if (info->checkLoad()) {
            // The index stays put because the next entry moves into the gap: with A, B, C and A
            // done, B is now at index 0.
            loadRegister->erase(loadRegister->begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (loadRegister->empty()) {
        loadRegister.reset();
    }
}

AssetBundleLoader::Text AssetBundleLoader::getQualityTag() const {
    if (!manifestInfo) {
        return std::nullopt;
    }
    return manifestInfo->getQualityTag();
}

// Affects later calls of load only. Loads already started carry their own copies.
void AssetBundleLoader::setDefaults(Text variant, Text lang, Text country) {
    defaultVariant = std::move(variant);
    defaultLang = std::move(lang);
    defaultCountry = std::move(country);
}

std::shared_ptr<AssetBundleInfo> AssetBundleLoader::resolveBundle(const std::string& name,
                                                                  const Text& variant, const Text& lang,
                                                                  const Text& country) {
    // A registered entry wins whatever variant, language or country is asked for. A different
    // build of the name can be chosen only after unload has removed the entry.
    if (const auto found = bundleInfo.find(name); found != bundleInfo.end()) {
        return found->second;
    }
    const std::optional<AssetBundleManifestInfo::ManifestMeta>& metas = manifestInfo->getManifestMeta();
    if (!metas) {
        return nullptr;
    }
    std::vector<const AssetBundleMeta*> candidates;
    bool variantMatched = false;
    for (const auto& [fullName, build] : *metas) {
        if (build.name != name) {
            continue;
        }
        // A build without a variant, or an exact match of all three values, ends the search at
        // once, so the first such build in manifest meta order wins.
        if (!build.variant || (build.variant == variant && build.lang == lang && build.country == country)) {
            return initBundleInfoFromMeta(build);
        }
        const bool sameVariant = build.variant == variant;
        // Until the wanted variant turns up, every build of the name is collected as a fallback;
        // the first match drops them. Wanting "hd" from "sd", "hd", "hd" collects "sd", clears it,
        // and ends with the two "hd" builds.
        if (variantMatched) {
            if (sameVariant) {
                candidates.push_back(&build);
            }
        } else if (sameVariant) {
            candidates.clear();
            variantMatched = true;
            candidates.push_back(&build);
        } else {
            candidates.push_back(&build);
        }
    }
    if (candidates.empty()) {
        return nullptr;
    }
    if (!variantMatched) {
        if (candidates.size() == 1) {
            return initBundleInfoFromMeta(*candidates.front());
        }
        // Without the wanted variant, the alphabetically first one is used: "sd", "hd", "hd"
        // leaves both "hd" builds, in manifest meta order thanks to the stable sort. Dereferencing
        // variant relies on builds without one having returned above.
        std::stable_sort(
            candidates.begin(), candidates.end(),
            [](const AssetBundleMeta* a, const AssetBundleMeta* b) { return *a->variant < *b->variant; });
        const std::string first = *candidates.front()->variant;
        std::erase_if(candidates, [&](const AssetBundleMeta* c) { return *c->variant != first; });
    }
    return filterAssetBundlesByLangAndCountry(candidates, lang, country);
}

std::shared_ptr<AssetBundleInfo> AssetBundleLoader::filterAssetBundlesByLangAndCountry(
    const std::vector<const AssetBundleMeta*>& candidates, const Text& lang, const Text& country) {
    const auto firstWhere = [&](const auto& test) -> const AssetBundleMeta* {
        for (const AssetBundleMeta* candidate : candidates) {
            if (test(*candidate)) {
                return candidate;
            }
        }
        return nullptr;
    };
    const AssetBundleMeta* chosen = nullptr;
    // A sole candidate is taken even if its language or country differs from the request.
    if (candidates.size() == 1) {
        chosen = candidates.front();
    } else if (lang) {
        // Falls back in three steps. For "de" and "AT" it tries de with AT, then de without a
        // country, then a build with neither. A build for de with CH is not picked here; without a
        // requested country, any de build will do.
        chosen = firstWhere(
            [&](const AssetBundleMeta& c) { return c.lang == lang && (!country || c.country == country); });
        if (chosen == nullptr) {
            chosen = firstWhere([&](const AssetBundleMeta& c) { return c.lang == lang && !c.country; });
        }
        if (chosen == nullptr) {
            chosen = firstWhere([](const AssetBundleMeta& c) { return !c.lang && !c.country; });
        }
    } else {
        // With no language requested, the first build that has no language, or is English without
        // a country, wins.
        chosen =
            firstWhere([](const AssetBundleMeta& c) { return !c.lang || (c.lang == "en" && !c.country); });
    }
    return chosen != nullptr ? initBundleInfoFromMeta(*chosen) : nullptr;
}

std::shared_ptr<AssetBundleInfo> AssetBundleLoader::initBundleInfoFromMeta(const AssetBundleMeta& meta) {
    auto info = std::make_shared<AssetBundleInfo>(*this, meta, manifestInfo);
    // Keyed by base name, not full name, so one build per name is registered at a time.
    bundleInfo[meta.name] = info;
    return info;
}

}  // namespace services
