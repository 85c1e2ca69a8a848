/*
 * Finds content in mounted folders and archives, parses it and keeps the built templates, records
 * and scenes by name. A load looks in its table first, then goes through parseEntry and readFrom
 * to a build step that reads the parsed Value and fills the table. A background load runs only the
 * parse on a worker; the build happens in Request::isDone, on the thread that polls. The tables
 * have no lock, so loads, polls and mounts belong on one thread, while workers see only the source
 * list they captured.
 */
#include "engine/ContentLibrary.h"

#include "engine/ContentReader.h"

#include "engine/Files.h"
#include "engine/Json.h"

#include <utility>

namespace engine {

namespace {

// Accepts relative names with '/' between parts, such as "enemies/bat", and refuses empty names,
// backslashes, empty parts and "." or "..". Names are appended to a folder path, so a ".." part
// would reach outside it.
bool plainName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/' ||
        name.find('\\') != std::string_view::npos || name.find("//") != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // The last part has no slash after it, so its end is the name's size. For "a/b" the parts end
    // at 1 and 3, and start goes 0, 2, 4, which ends the loop.
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, slash - start);
        if (part == "." || part == "..") {
            return false;
        }
        start = slash + 1;
    }
    return true;
}

// The file name messages use: the path below the resource or scene folder.
std::string fileLabel(std::string_view path) {
    for (const std::string_view folder : {ContentLibrary::kResourceFolder, ContentLibrary::kSceneFolder}) {
        if (path.starts_with(folder)) {
            return std::string(path.substr(folder.size()));
        }
    }
    return std::string(path);
}

}  // namespace

ContentLibrary::ContentLibrary(const TypeRegistry& registry) : registry_(registry) {}

ContentLibrary& ContentLibrary::global() {
    static ContentLibrary* library = new ContentLibrary(TypeRegistry::global());  // lives to the end
    return *library;
}

/* SOURCES */

void ContentLibrary::mountFolder(std::filesystem::path folder) {
    // The list is copied and swapped, not changed in place, because a worker may be walking the
    // old one. The tables stay as they are: a name already loaded keeps its content even if the
    // new folder has a file for it.
    auto sources = std::make_shared<std::vector<Source>>(*sources_);
    sources->push_back({std::move(folder), nullptr});
    sources_ = std::move(sources);
}

void ContentLibrary::mountArchive(std::shared_ptr<Archive> archive) {
    if (!archive) {
        return;
    }
    // Mounting an archive again changes nothing, not even its place in the search order.
    for (const Source& source : *sources_) {
        if (source.archive == archive) {
            return;
        }
    }
    auto sources = std::make_shared<std::vector<Source>>(*sources_);
    sources->push_back({{}, std::move(archive)});
    sources_ = std::move(sources);
}

void ContentLibrary::unmountArchive(const Archive& archive) {
    auto sources = std::make_shared<std::vector<Source>>(*sources_);
    // Table entries do not record which source they came from, so removing an archive forgets them
    // all. When the archive was not mounted, the copy is dropped and the tables are kept.
    if (std::erase_if(*sources, [&](const Source& source) { return source.archive.get() == &archive; }) > 0) {
        sources_ = std::move(sources);
        clear();
    }
}

std::optional<std::string> ContentLibrary::readEntry(std::string_view path) const {
    return readFrom(*sources_, path);
}

// Searches from the newest mount to the oldest, so a later source overrides an earlier one with
// the same path. The first source that has the entry decides: if its read fails, older ones are
// not tried. Static, with the list passed in, so that a worker can run it without touching the
// library.
std::optional<std::string> ContentLibrary::readFrom(const std::vector<Source>& sources, std::string_view path,
                                                    std::string* error) {
    for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
        if (it->archive) {
            if (it->archive->contains(path)) {
                return it->archive->read(path, error);
            }
        } else {
            const std::filesystem::path file = it->folder / std::string(path);
            std::error_code code;
            if (std::filesystem::is_regular_file(file, code)) {
                return files::readWhole(file, error);
            }
        }
    }
    // error is left untouched here, which lets parseFrom tell a missing entry from one that could
    // not be read.
    return std::nullopt;
}

bool ContentLibrary::hasEntry(std::string_view path) const {
    for (auto it = sources_->rbegin(); it != sources_->rend(); ++it) {  // as reads search: archives first
        const Source& source = *it;
        std::error_code error;
        if (source.archive ? source.archive->contains(path)
                           : std::filesystem::is_regular_file(source.folder / std::string(path), error)) {
            return true;
        }
    }
    return false;
}

/* RESOURCES */

std::string ContentLibrary::resourcePath(std::string_view name) const {
    if (!plainName(name)) {
        throw LoadError(std::string(name), "", "not a resource name");
    }
    return std::string(kResourceFolder) + std::string(name) + ".json";
}

bool ContentLibrary::hasResource(std::string_view name) const {
    // What was read came from a source still mounted (an unmount forgets it all): no file look-up for
    // the many references to one template or record.
    if (templates_.contains(name) || records_.contains(name)) {
        return true;
    }
    // plainName goes first because resourcePath throws for a bad name, and this query should
    // answer false.
    return plainName(name) && hasEntry(resourcePath(name));
}

Value ContentLibrary::parseEntry(const std::string& path, const std::string& file) const {
    return parseFrom(*sources_, path, file);
}

Value ContentLibrary::parseFrom(const std::vector<Source>& sources, const std::string& path,
                                const std::string& file) {
    std::string reason;
    const std::optional<std::string> text = readFrom(sources, path, &reason);
    if (!text) {
        throw LoadError(file, "", reason.empty() ? "no such content file" : reason);
    }
    return ContentReader::parse(*text, file);
}

// A failed load leaves nothing in the table, so a later call looks in the sources again.
std::shared_ptr<const Template> ContentLibrary::loadTemplate(std::string_view name) {
    if (const auto found = templates_.find(name); found != templates_.end()) {
        return found->second;
    }
    const std::string path = resourcePath(name);
    return buildTemplate(std::string(name), parseEntry(path, fileLabel(path)));
}

std::shared_ptr<const Template> ContentLibrary::buildTemplate(const std::string& name, const Value& parsed) {
    // Looked up again because a background parse may finish after another load has built the same
    // name. The existing template wins and the parsed value is dropped, so holders share one
    // object.
    if (const auto found = templates_.find(name); found != templates_.end()) {
        return found->second;
    }
    const std::string file = fileLabel(resourcePath(name));
    if (parsed.isMap() && parsed.asMap().contains("record")) {
        throw LoadError(file, "/record", "a record, not a template");
    }
    // In the table before it is read, so that a template that refers to itself (a segment chain) gets
    // this same object.
    std::shared_ptr<Template> made(new Template());
    templates_.emplace(name, made);
    try {
        ContentReader reader(file, registry_, this);
        made->readInto(name, parsed, reader);
    } catch (...) {
        // Takes the half-read template out again; otherwise the next load would return it as if it
        // were complete.
        templates_.erase(name);
        throw;
    }
    return made;
}

std::shared_ptr<const void> ContentLibrary::loadRecord(std::string_view name, const TypeInfo& type) {
    if (const auto found = records_.find(name); found != records_.end()) {
        // Types are compared by the address of their TypeInfo, so a record is handed out only as
        // the type it was built as. This matters because the result is a pointer to void, which
        // the compiler cannot check.
        if (found->second.type != &type) {
            throw LoadError(fileLabel(resourcePath(name)), "/record",
                            "expected a " + type.name() + " record, found a " + found->second.type->name());
        }
        if (!found->second.ready) {
            throw LoadError(fileLabel(resourcePath(name)), "", "record refers to itself through its fields");
        }
        return found->second.record;
    }
    const std::string path = resourcePath(name);
    return buildRecord(std::string(name), type, parseEntry(path, fileLabel(path)));
}

std::shared_ptr<const void> ContentLibrary::buildRecord(const std::string& name, const TypeInfo& type,
                                                        const Value& parsed) {
    // A finished record goes back through loadRecord, whose table branch checks that the type
    // asked for matches.
    if (const auto found = records_.find(name); found != records_.end() && found->second.ready) {
        return loadRecord(name, type);
    }
    const std::string file = fileLabel(resourcePath(name));
    ContentReader reader(file, registry_, this);
    if (type.role() != TypeRole::Record) {
        throw LoadError(file, "", type.name() + " is not a record type");
    }
    if (!parsed.isMap()) {
        reader.expected("a record {\"record\": type, fields...}", parsed);
    }
    const Value* typeName = parsed.asMap().find("record");
    {
        const auto step = reader.at("record");
        if (typeName == nullptr) {
            reader.fail("a record file names its type in \"record\"");
        }
        const std::string named = content::readText(*typeName, reader);
        if (named != type.name()) {
            reader.fail("expected a " + type.name() + " record, found a " + named);
        }
    }
    std::shared_ptr<void> made = type.make();
    // Entered as not ready before its fields are read. If record A names B and B names A, the
    // inner load of A finds this entry and throws instead of recursing without end. A template in
    // the same position is shared half-read; a record is not.
    records_[name] = {&type, made, false};
    try {
        for (const FieldSetter& set : type.readFields(parsed.asMap(), reader, {"record"})) {
            set(made.get(), nullptr);
        }
        // Runs once the setters have been applied, so it sees the whole record; a failure here
        // discards the record like a failed field.
        type.check(made.get(), reader);
    } catch (...) {
        records_.erase(name);
        throw;
    }
    records_[name].ready = true;
    // The reverse table is keyed by address and is filled only for records that were completed.
    recordNames_[made.get()] = name;
    return made;
}

// Gives an empty string for a pointer that did not come from a record in the table.
std::string ContentLibrary::recordName(const void* record) const {
    const auto found = recordNames_.find(record);
    return found != recordNames_.end() ? found->second : std::string();
}

/* BACKGROUND LOADS */

std::shared_ptr<ContentLibrary::Request> ContentLibrary::loadTemplateAsync(std::string_view name) {
    return loadRecordAsync(name, nullptr);
}

std::shared_ptr<ContentLibrary::Request> ContentLibrary::loadRecordAsync(std::string_view name,
                                                                         const TypeInfo& type) {
    return loadRecordAsync(name, &type);
}

// Serves both kinds: a null type asks for a template. The request keeps a plain pointer to the
// library, which must therefore outlive its polling.
std::shared_ptr<ContentLibrary::Request> ContentLibrary::loadRecordAsync(std::string_view name,
                                                                         const TypeInfo* type) {
    auto request = std::make_shared<Request>();
    request->library_ = this;
    request->name_ = std::string(name);
    request->recordType_ = type;
    const bool cached = type == nullptr ? templates_.contains(name) : records_.contains(name);
    if (cached || !plainName(name)) {
        // The null Value stands for "nothing parsed" and sends the first poll to the ordinary
        // load. That returns the cached object or, for a bad name, throws the LoadError that
        // becomes the request's error, so both cases reach the caller as other results do.
        request->parsed_ = BackgroundResult<Value>::ready(Value());  // built (or refused) at the first poll
        return request;
    }
    const std::string path = resourcePath(name);
    const std::string file = fileLabel(path);
    request->parsed_ = parseAsync(path, file);
    return request;
}

// The captured list also keeps its archives alive if they are unmounted during the read. A
// LoadError is turned into text here, because the result carries an error string to the polling
// thread.
std::shared_ptr<BackgroundResult<Value>> ContentLibrary::parseAsync(std::string path,
                                                                    std::string file) const {
    // The worker holds the list as it is now; a mount meanwhile replaces the library's list, not this one.
    return BackgroundResult<Value>::start(
        [sources = sources_, path = std::move(path),
         file = std::move(file)](std::string& error) -> std::optional<Value> {
            try {
                return parseFrom(*sources, path, file);
            } catch (const LoadError& e) {
                error = e.what();
                return std::nullopt;
            }
        });
}

// Only parses; the scene is built when the value is passed to readScene.
std::shared_ptr<BackgroundResult<Value>> ContentLibrary::parseSceneAsync(std::string_view name) const {
    if (!plainName(name)) {
        return BackgroundResult<Value>::ready(std::nullopt, std::string(name) + ": not a scene name");
    }
    const std::string path = std::string(kSceneFolder) + std::string(name) + ".json";
    return parseAsync(path, fileLabel(path));
}

// The first poll after the parse ends does the building, so that call can take noticeably longer
// than the others and may load further content that the template or record refers to.
bool ContentLibrary::Request::isDone() {
    if (done_ || !parsed_->isDone()) {
        return done_;
    }
    // Set before building, so a failed request stays finished and is not tried again. A LoadError
    // is kept as the request's text; another exception would pass to the poller.
    done_ = true;
    if (!parsed_->value()) {
        error_ = parsed_->error();
        return true;
    }
    try {
        const Value& parsed = *parsed_->value();
        if (recordType_ == nullptr) {
            template_ =
                parsed.isNull() ? library_->loadTemplate(name_) : library_->buildTemplate(name_, parsed);
        } else {
            record_ = parsed.isNull() ? library_->loadRecord(name_, *recordType_)
                                      : library_->buildRecord(name_, *recordType_, parsed);
        }
    } catch (const LoadError& e) {
        error_ = e.what();
    }
    return true;
}

/* SCENES */

bool ContentLibrary::hasScene(std::string_view name) const {
    return plainName(name) && hasEntry(std::string(kSceneFolder) + std::string(name) + ".json");
}

std::shared_ptr<const SceneData> ContentLibrary::loadScene(std::string_view name) {
    if (const auto found = scenes_.find(name); found != scenes_.end()) {
        return found->second;
    }
    if (!plainName(name)) {
        throw LoadError(std::string(name), "", "not a scene name");
    }
    const std::string path = std::string(kSceneFolder) + std::string(name) + ".json";
    return readScene(name, parseEntry(path, fileLabel(path)));
}

std::shared_ptr<const SceneData> ContentLibrary::readScene(std::string_view name, const Value& file) {
    // As with templates, a scene that was loaded while this file was being parsed is returned in
    // place of a second copy.
    if (const auto found = scenes_.find(name); found != scenes_.end()) {
        return found->second;
    }
    auto scene = std::make_shared<SceneData>();
    scene->name = std::string(name);
    scene->file = std::string(name) + ".json";
    ContentReader reader(scene->file, registry_, this);
    if (!file.isMap()) {
        reader.expected("a scene {\"settings\": ..., \"objects\": [...]}", file);
    }
    for (const auto& [key, member] : file.asMap()) {
        const auto step = reader.at(key);
        if (key == "settings") {
            registry_.require<SceneSettings>().readInto(&scene->settings, member, reader);
        } else if (key == "objects") {
            if (!member.isList()) {
                reader.expected("a list of objects", member);
            }
            for (std::size_t i = 0; i < member.asList().size(); ++i) {
                const auto at = reader.at(i);
                std::shared_ptr<Template> root(new Template());
                const Value& object = member.asList()[i];
                const Value* objectName = object.isMap() ? object.asMap().find("name") : nullptr;
                // The name is needed before the object is read. An object without a text name, or
                // one that is not a map, is still passed on as "Object", with the reader at its
                // index for messages.
                root->readInto(
                    objectName != nullptr && objectName->isString() ? objectName->asString() : "Object",
                    object, reader);
                root->file_ = scene->file;
                scene->objects.push_back(std::move(root));
            }
        } else {
            // An unknown key is an error, so a misspelt "object" does not quietly give an empty
            // scene.
            reader.fail("unknown member '" + key + "' of a scene (settings, objects)");
        }
    }
    // Entered only when complete, so a scene that throws halfway leaves no entry behind.
    scenes_.emplace(std::string(name), scene);
    return scene;
}

/* CHECKS */

void ContentLibrary::check(std::string_view entryPath) {
    if (!entryPath.ends_with(".json")) {
        return;
    }
    const std::string path(entryPath);
    // Five characters are ".json". For "enemies/bat.json" below the resource folder, dropping the
    // ending and then the folder leaves the name "enemies/bat".
    const std::string stem = path.substr(0, path.size() - 5);
    if (path.starts_with(kSceneFolder)) {
        loadScene(stem.substr(kSceneFolder.size()));
        return;
    }
    if (!path.starts_with(kResourceFolder)) {
        return;
    }
    const std::string name = stem.substr(kResourceFolder.size());
    // Parsed here only to see whether it is a record and of which type; the load that follows
    // parses it again unless the name is already in a table.
    const Value parsed = parseEntry(path, fileLabel(path));
    const Value* record = parsed.isMap() ? parsed.asMap().find("record") : nullptr;
    if (record == nullptr) {
        loadTemplate(name);
        return;
    }
    ContentReader reader(fileLabel(path), registry_, this);
    const auto step = reader.at("record");
    const TypeInfo* type = registry_.find(content::readText(*record, reader));
    if (type == nullptr || type->role() != TypeRole::Record) {
        reader.fail("unknown record type '" + record->asString() + "'");
    }
    loadRecord(name, *type);
}

// Objects already handed out live on through their shared pointers, but recordName no longer knows
// them. The name table must go along with the records: a freed address may be used again, and
// would then give the wrong name.
void ContentLibrary::clear() {
    templates_.clear();
    records_.clear();
    recordNames_.clear();
    scenes_.clear();
}

}  // namespace engine
