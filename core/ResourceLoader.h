#pragma once
// ResourceLoader: the level pieces (segment templates and the level's records) by name, read from the
// asset archive "prefabs" when the level needs them, at once or in the background. Every asset loaded is
// kept by the name it was asked for, also a missing one (as none), so each is read at most once per
// process. The archive load starts when the loader is made and is never undone by it.
//
// The asset of a name is the archive entry "assets/prefabs/forceinclude/" + the name lower-cased +
// ".json": content files are JSON whatever their kind, and the kind asked for (a template, or a record
// of type T) decides how the file is read. The extension callers give ("prefab", "asset") names that kind
// and is kept for them. On the desktop the archive comes from the development archives the build made,
// exactly as on a device. Main thread only (the file reads of background loads run on workers).

#include "engine/ContentLibrary.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Template.h"

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>

namespace services {
class AssetBundleManager;
}

namespace core {

class ResourceLoader;

// A background load a routine can wait on: `co_await op->untilLoaded()`, or poll keepWaiting once per
// frame. Complete at creation on a cache hit.
template <class T>
class ResourceLoaderAsyncOperation {
public:
    // Polls the load; once it is done the asset is cached (a missing one is not). False once done.
    bool keepWaiting();
    // The asset once done (none while loading, for a missing name, or when the load failed).
    [[nodiscard]] std::shared_ptr<const T> asset() const { return result; }
    [[nodiscard]] const std::string& name() const { return rName; }
    // A wait for a routine: resumes once the load is done.
    engine::WaitUntil untilLoaded(std::shared_ptr<ResourceLoaderAsyncOperation> self) const {
        return engine::WaitUntil{[self] { return !self->keepWaiting(); }};
    }

private:
    friend class ResourceLoader;
    ResourceLoader* loader = nullptr;
    std::string rName;
    std::shared_ptr<const T> result;
    std::shared_ptr<engine::ContentLibrary::Request> op;
    bool done = false;
};

class ResourceLoader {
public:
    static constexpr std::string_view ARCHIVE = "prefabs";

    // Starts the load of the archive "prefabs" through manager; library reads what it holds.
    ResourceLoader(services::AssetBundleManager& manager,
                   engine::ContentLibrary& library = engine::ContentLibrary::global());
    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;
    ~ResourceLoader();

    // The archive entry of a name: "assets/prefabs/forceinclude/<name lower-cased>.json".
    static std::string getName(std::string_view n, std::string_view ext);

    // The archive has loaded (true), failed (error set), or is still loading (neither).
    [[nodiscard]] bool isReady() const { return bundle != nullptr; }
    [[nodiscard]] const std::optional<std::string>& getLoadError() const { return loadError; }

    // The asset of rName: cached, else read now and cached (none when the archive lacks it). T is
    // engine::Template for a template, else a record type. std::logic_error before the archive has
    // loaded or after its load failed; engine::TypeError when the name was cached as another kind; a
    // damaged file is an engine::LoadError.
    template <class T>
    std::shared_ptr<const T> Load(std::string_view rName, std::string_view ext);
    // The same in the background; a load asked before the archive has loaded starts once it has.
    template <class T>
    std::shared_ptr<ResourceLoaderAsyncOperation<T>> LoadAsync(std::string_view rName, std::string_view ext);

    // Archive reads so far (each name is read at most once).
    [[nodiscard]] int getReads() const { return reads; }

private:
    template <class T>
    friend class ResourceLoaderAsyncOperation;

    struct Cached {
        std::type_index type;
        std::shared_ptr<const void> object;
    };

    template <class T>
    std::shared_ptr<const T> fromCache(const std::string& rName, const Cached& cached) const {
        if (cached.type != std::type_index(typeid(T))) {
            throw engine::TypeError("Resource '" + rName + "' was loaded as another kind of asset");
        }
        return std::static_pointer_cast<const T>(cached.object);
    }
    [[nodiscard]] const Cached* findCached(std::string_view rName) const {
        const auto found = cache.find(rName);
        return found != cache.end() ? &found->second : nullptr;
    }
    template <class T>
    void store(const std::string& rName, std::shared_ptr<const T> object) {
        cache.insert_or_assign(rName, Cached{std::type_index(typeid(T)), std::move(object)});
    }
    // The archive must be there; throws otherwise.
    void requireArchive() const;
    // The name in the content library, when the archive holds its entry.
    [[nodiscard]] std::optional<std::string> entryName(std::string_view rName) const;
    template <class T>
    std::shared_ptr<engine::ContentLibrary::Request> startRequest(const std::string& name) {
        ++reads;
        if constexpr (std::is_same_v<T, engine::Template>) {
            return library.loadTemplateAsync(name);
        } else {
            return library.template loadRecordAsync<T>(name);
        }
    }

    engine::ContentLibrary& library;
    std::shared_ptr<engine::Archive> bundle;
    std::optional<std::string> loadError;
    std::map<std::string, Cached, std::less<>> cache;
    int reads = 0;
    // The archive's finished callback outlives nothing: it holds this weakly.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

// ===== Templates
// ============================================================================================

template <class T>
std::shared_ptr<const T> ResourceLoader::Load(std::string_view rName, std::string_view) {
    const std::string key(rName);
    if (const Cached* cached = findCached(key)) {
        return fromCache<T>(key, *cached);
    }
    requireArchive();
    std::shared_ptr<const T> object;
    if (const std::optional<std::string> name = entryName(key)) {
        ++reads;
        if constexpr (std::is_same_v<T, engine::Template>) {
            object = library.loadTemplate(*name);
        } else {
            object = library.template loadRecord<T>(*name);
        }
    }
    store<T>(key, object);
    return object;
}

template <class T>
std::shared_ptr<ResourceLoaderAsyncOperation<T>> ResourceLoader::LoadAsync(std::string_view rName,
                                                                           std::string_view) {
    auto operation = std::make_shared<ResourceLoaderAsyncOperation<T>>();
    operation->loader = this;
    operation->rName = std::string(rName);
    if (const Cached* cached = findCached(operation->rName)) {
        operation->result = fromCache<T>(operation->rName, *cached);
        operation->done = true;
    }
    return operation;
}

template <class T>
bool ResourceLoaderAsyncOperation<T>::keepWaiting() {
    if (done) {
        return false;
    }
    if (!op) {
        if (loader->loadError) {
            engine::Log::error("Resource '{}' not loaded: the archive \"{}\" failed to load ({})", rName,
                               ResourceLoader::ARCHIVE, *loader->loadError);
            done = true;
            return false;
        }
        if (!loader->isReady()) {
            return true;
        }
        // Cached in the meantime (a synchronous load of the same name).
        if (const ResourceLoader::Cached* cached = loader->findCached(rName)) {
            result = loader->template fromCache<T>(rName, *cached);
            done = true;
            return false;
        }
        const std::optional<std::string> name = loader->entryName(rName);
        if (!name) {
            // Missing: nothing to read; a later synchronous load caches it as none.
            done = true;
            return false;
        }
        op = loader->template startRequest<T>(*name);
    }
    if (!op->isDone()) {
        return true;
    }
    done = true;
    if (!op->error().empty()) {
        engine::Log::error("Resource '{}' not loaded: {}", rName, op->error());
        return false;
    }
    if constexpr (std::is_same_v<T, engine::Template>) {
        result = op->asTemplate();
    } else {
        result = std::static_pointer_cast<const T>(op->asRecord());
    }
    if (const ResourceLoader::Cached* cached = loader->findCached(rName)) {
        result = loader->template fromCache<T>(rName, *cached);
    } else if (result) {
        loader->template store<T>(rName, result);
    }
    return false;
}

}  // namespace core
