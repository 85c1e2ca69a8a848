/*
 * Keeps a stack of escaped path segments in step with the descent through a parsed JSON file, so
 * that a fault raised at any depth carries its place. Each at pushes a segment and the Step it
 * returns pops the last one when destroyed, so Steps must end in the reverse order of their
 * making. Object references noted on the way gather in a list, from which the caller later takes
 * all or just the newest.
 */
#include "engine/ContentReader.h"

#include "engine/Json.h"
#include "engine/LoadError.h"
#include "engine/Value.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace engine {

ContentReader::ContentReader(std::string file, const TypeRegistry& registry, ContentLibrary* library)
    : file_(std::move(file)), registry_(&registry), library_(library) {}

Value ContentReader::parse(std::string_view text, const std::string& file) {
    try {
        return json::parse(text);
    } catch (const JsonError& e) {
        // The pointer is empty because no value has been entered yet; the parser's message tells
        // the place.
        throw LoadError(file, "", e.what());
    }
}

std::string ContentReader::pointer() const {
    std::string out;
    for (const std::string& segment : path_) {
        out += '/';
        out += segment;
    }
    return out;
}

void ContentReader::fail(std::string_view problem) const {
    throw LoadError(file_, pointer(), std::string(problem));
}

void ContentReader::expected(std::string_view what, const Value& found) const {
    fail(std::string("expected ") + std::string(what) + ", found " + describe(found));
}

std::string ContentReader::describe(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Null:
            return "null";
        case Value::Kind::Bool:
            return "a bool";
        case Value::Kind::Int32:
        case Value::Kind::Int64:
        case Value::Kind::Double:
            return "a number";
        case Value::Kind::String:
            return "a text";
        case Value::Kind::Array:
            return "a list";
        case Value::Kind::Object:
            return "an object";
    }
    return "a value";
}

// One pass over the key keeps the '~' of an added "~1" from being escaped again: "a/b~c" becomes
// "a~1b~0c".
ContentReader::Step ContentReader::at(std::string_view key) {
    std::string escaped;
    for (const char c : key) {
        if (c == '~') {
            escaped += "~0";
        } else if (c == '/') {
            escaped += "~1";
        } else {
            escaped += c;
        }
    }
    path_.push_back(std::move(escaped));
    return Step(*this);
}

ContentReader::Step ContentReader::at(std::size_t index) {
    path_.push_back(std::to_string(index));
    return Step(*this);
}

void ContentReader::noteObjectPath(std::string path, std::type_index component, std::string componentName) {
    if (!objectPathsAllowed_) {
        fail("object references are only allowed in a template's components");
    }
    // The pointer is stored as text now, since path_ will have changed by the time the reference
    // is checked.
    objectPaths_.push_back({std::move(path), pointer(), component, std::move(componentName)});
}

std::vector<ContentReader::ObjectPath> ContentReader::takeObjectPaths() {
    return std::exchange(objectPaths_, {});
}

std::vector<ContentReader::ObjectPath> ContentReader::takeObjectPathsFrom(std::size_t first) {
    // A first beyond the end, possible after an earlier take, gives an empty result instead of an
    // invalid iterator. With five noted and first 3, entries 3 and 4 are taken and 0 to 2 stay.
    first = std::min(first, objectPaths_.size());
    std::vector<ObjectPath> taken(
        std::make_move_iterator(objectPaths_.begin() + static_cast<std::ptrdiff_t>(first)),
        std::make_move_iterator(objectPaths_.end()));
    objectPaths_.erase(objectPaths_.begin() + static_cast<std::ptrdiff_t>(first), objectPaths_.end());
    return taken;
}

}  // namespace engine
