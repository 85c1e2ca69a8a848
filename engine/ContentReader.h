#pragma once
// ContentReader: where the loader is while it reads one content file: the file's name, the JSON
// pointer of the value being read, and the library that resolves references to templates and records.
// Every fault is reported through fail, which throws a LoadError naming the file and the pointer.

#include "engine/LoadError.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class ContentLibrary;
class TypeRegistry;
class Value;

class ContentReader {
public:
    // library may be nullptr: references are then checked for their form only (the packer's first pass
    // over a single file uses a library, so broken references are caught there too).
    ContentReader(std::string file, const TypeRegistry& registry, ContentLibrary* library);

    // A content file's JSON text as a Value: text that is no JSON (a number out of range included) is a
    // LoadError naming the file and the line and column.
    [[nodiscard]] static Value parse(std::string_view text, const std::string& file);

    [[nodiscard]] const std::string& file() const { return file_; }
    [[nodiscard]] const TypeRegistry& registry() const { return *registry_; }
    [[nodiscard]] ContentLibrary* library() const { return library_; }

    // The pointer of the value being read ("" at the top).
    [[nodiscard]] std::string pointer() const;
    [[noreturn]] void fail(std::string_view problem) const;
    // fail for a value of the wrong kind: "expected <what>, found <kind of value>".
    [[noreturn]] void expected(std::string_view what, const Value& found) const;
    // "a number", "a text", "a list", ... for messages.
    [[nodiscard]] static std::string describe(const Value& value);

    // Steps into a member or an element for the life of the Step.
    class Step {
    public:
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;
        ~Step() { reader_.path_.pop_back(); }

    private:
        friend class ContentReader;
        explicit Step(ContentReader& reader) : reader_(reader) {}
        ContentReader& reader_;
    };
    [[nodiscard]] Step at(std::string_view key);
    [[nodiscard]] Step at(std::size_t index);

    // References to objects inside the template being read, checked once the whole tree is known.
    struct ObjectPath {
        std::string path;
        std::string pointer;
        // The component type the reference needs on that object, or the GameObject type for none.
        std::type_index component;
        std::string componentName;
    };
    void noteObjectPath(std::string path, std::type_index component, std::string componentName);
    [[nodiscard]] std::vector<ObjectPath> takeObjectPaths();
    // Those noted since the count was first (a placement checks its own against the placed template).
    [[nodiscard]] std::size_t objectPathCount() const { return objectPaths_.size(); }
    [[nodiscard]] std::vector<ObjectPath> takeObjectPathsFrom(std::size_t first);
    // Object references are only meaningful in a template's components; records and scene settings
    // refuse them.
    void setObjectPathsAllowed(bool allowed) { objectPathsAllowed_ = allowed; }
    [[nodiscard]] bool objectPathsAllowed() const { return objectPathsAllowed_; }

private:
    std::string file_;
    const TypeRegistry* registry_;
    ContentLibrary* library_;
    std::vector<std::string> path_;  // escaped pointer segments
    std::vector<ObjectPath> objectPaths_;
    bool objectPathsAllowed_ = false;
};

}  // namespace engine
