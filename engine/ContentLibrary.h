#pragma once
// ContentLibrary: templates, records and scenes by name, read from the mounted sources (content folders
// and loaded asset archives) and built through a TypeRegistry. What it has read it keeps: a record or
// template referenced from many places is one shared object. Main thread only, except the file reads of
// the background loads.
//
// Where things are inside a source:
//   assets/prefabs/forceinclude/<name>.json   templates and records (the "prefabs" archive), by name
//                                             ("segments/standard_a" is a file in a sub-folder)
//   scenes/<name>.json                        scenes
// A record file names its type: {"record": "ShipRecord", <fields>}. A scene file is
// {"settings": {<SceneSettings fields>}, "objects": [<objects as in a template>]}.
//
// Every fault (a missing file, malformed JSON, an unknown type or field, a value of the wrong kind, a
// broken reference, a reference cycle between records) is a LoadError naming the file and the place.

#include "engine/Archive.h"
#include "engine/BackgroundResult.h"
#include "engine/Colour.h"
#include "engine/LoadError.h"
#include "engine/Template.h"
#include "engine/TypeRegistry.h"

#include <glm/vec2.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// What a scene file sets besides its objects.
struct SceneSettings {
    Colour background{0.02f, 0.02f, 0.05f, 1.0f};
    glm::vec2 gravity{0.0f, -9.81f};
};

struct SceneData {
    std::string name;
    std::string file;
    SceneSettings settings;
    std::vector<std::shared_ptr<const Template>> objects;  // one per root object
};

class ContentLibrary {
public:
    static constexpr std::string_view kResourceFolder = "assets/prefabs/forceinclude/";
    static constexpr std::string_view kSceneFolder = "scenes/";

    explicit ContentLibrary(const TypeRegistry& registry = TypeRegistry::global());
    ContentLibrary(const ContentLibrary&) = delete;
    ContentLibrary& operator=(const ContentLibrary&) = delete;

    // The game's library (over TypeRegistry::global()); the asset-archive loader mounts what it loads.
    static ContentLibrary& global();
    [[nodiscard]] const TypeRegistry& registry() const { return registry_; }

    /* SOURCES (searched newest first) */
    // A folder laid out as an archive's entries (content/archives/prefabs, say).
    void mountFolder(std::filesystem::path folder);
    void mountArchive(std::shared_ptr<Archive> archive);
    // Also forgets everything read, since it may have come from the archive.
    void unmountArchive(const Archive& archive);
    // An entry's bytes from the newest source that has it; nullopt when none has it.
    [[nodiscard]] std::optional<std::string> readEntry(std::string_view path) const;
    [[nodiscard]] bool hasEntry(std::string_view path) const;
    [[nodiscard]] std::size_t sourceCount() const { return sources_->size(); }

    /* RESOURCES BY NAME (throw LoadError) */
    // True when a template or record file of that name is in a source.
    [[nodiscard]] bool hasResource(std::string_view name) const;
    std::shared_ptr<const Template> loadTemplate(std::string_view name);
    template <class T>
    std::shared_ptr<const T> loadRecord(std::string_view name) {
        return std::static_pointer_cast<const T>(loadRecord(name, registry_.require<T>()));
    }
    std::shared_ptr<const void> loadRecord(std::string_view name, const TypeInfo& type);

    // A load whose file is read and parsed on a worker thread; poll isDone() on the main thread, which
    // builds the result there once the text is in.
    class Request {
    public:
        // Main thread: advances the load; true once the result or the error is there.
        bool isDone();
        [[nodiscard]] const std::string& name() const { return name_; }
        // Once done: the template (or record), or nullptr and the error.
        [[nodiscard]] std::shared_ptr<const Template> asTemplate() const { return template_; }
        [[nodiscard]] std::shared_ptr<const void> asRecord() const { return record_; }
        [[nodiscard]] const std::string& error() const { return error_; }

    private:
        friend class ContentLibrary;
        ContentLibrary* library_ = nullptr;
        std::string name_;
        const TypeInfo* recordType_ = nullptr;  // nullptr: a template
        std::shared_ptr<BackgroundResult<Value>> parsed_;
        std::shared_ptr<const Template> template_;
        std::shared_ptr<const void> record_;
        std::string error_;
        bool done_ = false;
    };
    std::shared_ptr<Request> loadTemplateAsync(std::string_view name);
    template <class T>
    std::shared_ptr<Request> loadRecordAsync(std::string_view name) {
        return loadRecordAsync(name, registry_.require<T>());
    }
    std::shared_ptr<Request> loadRecordAsync(std::string_view name, const TypeInfo& type);

    /* SCENES */
    [[nodiscard]] bool hasScene(std::string_view name) const;
    std::shared_ptr<const SceneData> loadScene(std::string_view name);
    // Reads and parses a scene file on a worker thread (the scene manager's background loads).
    [[nodiscard]] std::shared_ptr<BackgroundResult<Value>> parseSceneAsync(std::string_view name) const;
    // Builds a scene from its parsed file.
    std::shared_ptr<const SceneData> readScene(std::string_view name, const Value& file);

    /* CHECKS */
    // Reads one content file by its entry path, as the game would (references loaded through this
    // library); throws LoadError. Entries that are not content files (other extensions) are accepted.
    void check(std::string_view entryPath);

    // The record's name in this library, or "" (content writes references by name).
    [[nodiscard]] std::string recordName(const void* record) const;
    // Forgets everything read (the next load reads the files again).
    void clear();

private:
    struct Source {
        std::filesystem::path folder;
        std::shared_ptr<Archive> archive;
    };

    // name.json under the resource folder, checked to be a plain relative name.
    std::string resourcePath(std::string_view name) const;
    Value parseEntry(const std::string& path, const std::string& file) const;
    // nullopt when no source holds the path, or when the archive that holds it cannot give it (the reason
    // in *error: a damaged entry, one over the entry cap).
    static std::optional<std::string> readFrom(const std::vector<Source>& sources, std::string_view path,
                                               std::string* error = nullptr);
    static Value parseFrom(const std::vector<Source>& sources, const std::string& path,
                           const std::string& file);
    std::shared_ptr<BackgroundResult<Value>> parseAsync(std::string path, std::string file) const;
    std::shared_ptr<const Template> buildTemplate(const std::string& name, const Value& parsed);
    std::shared_ptr<const void> buildRecord(const std::string& name, const TypeInfo& type,
                                            const Value& parsed);

    std::shared_ptr<Request> loadRecordAsync(std::string_view name, const TypeInfo* type);

    const TypeRegistry& registry_;
    // Replaced whole on a mount: a background parse keeps the list it started with, without a copy.
    std::shared_ptr<const std::vector<Source>> sources_ = std::make_shared<const std::vector<Source>>();
    std::map<std::string, std::shared_ptr<Template>, std::less<>> templates_;
    struct RecordEntry {
        const TypeInfo* type = nullptr;
        std::shared_ptr<void> record;
        bool ready = false;
    };
    std::map<std::string, RecordEntry, std::less<>> records_;
    std::map<const void*, std::string> recordNames_;
    std::map<std::string, std::shared_ptr<const SceneData>, std::less<>> scenes_;
};

}  // namespace engine
