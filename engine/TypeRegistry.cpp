/*
 * Turns content values into typed field values and back, driven by a table of registered types.
 * Registration fills the table: add creates a type's entry and addField appends its fields, whose
 * read functions lead to the readers in the content namespace. When content is loaded, readFields
 * looks up each key and collects setters, and readInto applies them to one object and then runs
 * the type's check. The readers report bad input through the ContentReader and rely on fail and
 * expected not returning, while scoped reader.at steps keep track of the place being read. The
 * write functions produce forms that the matching readers accept.
 */
#include "engine/TypeRegistry.h"

#include "engine/ContentLibrary.h"
#include "engine/EngineTypes.h"
#include "engine/Template.h"

#include <cmath>
#include <limits>

namespace engine {

// The switch has no default, so a compiler can warn when a new kind lacks a name; "?" is left for
// a value outside the enumerators.
const char* fieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "int";
        case FieldKind::Float:
            return "float";
        case FieldKind::Text:
            return "text";
        case FieldKind::Vector2:
            return "vector2";
        case FieldKind::Vector3:
            return "vector3";
        case FieldKind::ColourValue:
            return "colour";
        case FieldKind::CurveValue:
            return "curve";
        case FieldKind::GradientValue:
            return "gradient";
        case FieldKind::Enum:
            return "enum";
        case FieldKind::TemplateRef:
            return "template";
        case FieldKind::RecordRef:
            return "record";
        case FieldKind::ObjectPath:
            return "object";
        case FieldKind::Struct:
            return "structure";
        case FieldKind::ListOf:
            return "list";
        case FieldKind::MapOf:
            return "map";
    }
    return "?";
}

/* TYPES */

const FieldInfo* TypeInfo::field(std::string_view name) const {
    // A linear search in registration order. addField refuses duplicate names, so the first match
    // is the only one. The returned pointer points into the fields_ vector and goes stale if more
    // fields are registered or the builder's destructor shrinks the vector.
    for (const FieldInfo& f : fields_) {
        if (f.name == name) {
            return &f;
        }
    }
    return nullptr;
}

const std::function<void(Component&)>* TypeInfo::method(std::string_view name) const {
    // The map compares with std::less<>, so the string_view is looked up without building a
    // std::string.
    const auto found = methods_.find(name);
    return found != methods_.end() ? &found->second : nullptr;
}

// Reads every value but sets nothing, so a fault in any member is raised before an object has been
// touched. Each setter carries the value it read and can be applied later, to more than one
// object. Fields the map leaves out get no setter and keep what the object already holds.
std::vector<FieldSetter> TypeInfo::readFields(const Map& members, ContentReader& reader,
                                              std::initializer_list<std::string_view> skip) const {
    std::vector<FieldSetter> setters;
    setters.reserve(members.size());
    for (const auto& [key, value] : members) {
        if (std::find(skip.begin(), skip.end(), key) != skip.end()) {
            continue;
        }
        // Entered before the lookup, so that an unknown field is also reported at its own key. The
        // step lasts until the end of this pass of the loop.
        const auto step = reader.at(key);
        const FieldInfo* f = field(key);
        if (f == nullptr) {
            reader.fail("unknown field '" + key + "' of " + name_);
        }
        setters.push_back(f->read(value, reader));
    }
    return setters;
}

void TypeInfo::readInto(void* object, const Value& value, ContentReader& reader) const {
    if (!value.isMap()) {
        reader.expected("an object of " + name_ + "'s fields", value);
    }
    // The setters get no instance, so object references could not be bound here. That costs
    // nothing for records and structures, as addField refuses such fields outside components.
    for (const FieldSetter& set : readFields(value.asMap(), reader)) {
        set(object, nullptr);
    }
    // Runs last because a rule may compare several fields, and needs all of them set.
    check(object, reader);
}

TypeRegistry& TypeRegistry::global() {
    // A function-local static is initialised once, even if several threads arrive together.
    // Registration has to use the reference it is given: calling global() from inside this
    // initialiser would re-enter it.
    static TypeRegistry* registry = [] {
        auto* made = new TypeRegistry();  // never freed: readers may run during static destruction
        registerEngineTypes(*made);
        return made;
    }();
    return *registry;
}

TypeInfo& TypeRegistry::add(std::string name, TypeRole role, std::type_index type) {
    // Types share their names with the enums registered so far, so a type cannot take the name of
    // one of those.
    if (name.empty() || byName_.contains(name) || enums_.contains(name)) {
        throw std::logic_error("type name '" + name + "' is empty or registered twice");
    }
    if (byType_.contains(type)) {
        throw std::logic_error("type " + name + " is registered twice");
    }
    // types_ owns each entry through a unique_ptr, so entries stay at their address while the
    // vector grows. Both maps and the builders hold plain pointers or references to them.
    auto info = std::make_unique<TypeInfo>();
    info->name_ = std::move(name);
    info->role_ = role;
    info->type_ = type;
    TypeInfo& added = *types_.emplace_back(std::move(info));
    // Uses the entry's own name, since the parameter was moved from above.
    byName_.emplace(added.name_, &added);
    byType_.emplace(type, &added);
    return added;
}

// Makes all its checks before appending, so a throw leaves the type's field list as it was. The
// caller fills in defaultValue and read on the returned reference straight away, because the next
// field added may move the vector's elements.
FieldInfo& FieldRegistrar::addField(std::string name, FieldKind kind, FieldKind elementKind,
                                    bool refersToObjects, std::string (*typeName)(const TypeRegistry&)) {
    if (info_.field(name) != nullptr) {
        throw std::logic_error("field '" + name + "' of " + info_.name() + " is registered twice");
    }
    // References are bound while a template instance is built, and records and structures are read
    // without one.
    if (refersToObjects && info_.role() != TypeRole::Component) {
        throw std::logic_error("field '" + name + "' of " + info_.name() +
                               ": only components can refer to objects of their template");
    }
    std::string elementType = typeName(registry_);  // throws for unregistered enums and types
    FieldInfo& field = info_.fields_.emplace_back();
    field.name = std::move(name);
    field.kind = kind;
    field.typeName = std::move(elementType);
    field.elementKind = elementKind;
    return field;
}

// Searches types only; an enum's name gives nullptr.
const TypeInfo* TypeRegistry::find(std::string_view name) const {
    const auto found = byName_.find(name);
    return found != byName_.end() ? found->second : nullptr;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    const auto found = byType_.find(type);
    return found != byType_.end() ? found->second : nullptr;
}

// Lists the types in registration order. The registry keeps ownership of what the pointers refer
// to.
std::vector<const TypeInfo*> TypeRegistry::types() const {
    std::vector<const TypeInfo*> out;
    for (const auto& info : types_) {
        out.push_back(info.get());
    }
    return out;
}

/* CONTENT VALUES */

namespace content {

namespace {

float number(const Value& value, ContentReader& reader) {
    if (!value.isInteger() && !value.isDouble()) {
        reader.expected("a number", value);
    }
    const double d = value.toDouble();
    // Checked as a double, before narrowing: 1e39 is finite but too large for a float and fails.
    // Very small numbers pass and may round to zero, as 1e-50 does.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        reader.fail("number out of range");
    }
    return static_cast<float>(d);
}

// A tangent: a number, or "inf" / "-inf" for a constant (stepped) segment.
float tangent(const Value& value, ContentReader& reader) {
    // The two texts are handled here because number refuses infinities.
    if (value.isString()) {
        if (value.asString() == "inf") {
            return std::numeric_limits<float>::infinity();
        }
        if (value.asString() == "-inf") {
            return -std::numeric_limits<float>::infinity();
        }
        reader.fail("expected a number, \"inf\" or \"-inf\"");
    }
    return number(value, reader);
}

// Both bounds are inclusive. A returned list has between least and most entries, so callers index
// up to least without checking again.
std::vector<float> numbers(const Value& value, ContentReader& reader, std::size_t least, std::size_t most,
                           const char* what) {
    if (!value.isList() || value.asList().size() < least || value.asList().size() > most) {
        reader.expected(what, value);
    }
    std::vector<float> out;
    for (std::size_t i = 0; i < value.asList().size(); ++i) {
        const auto step = reader.at(i);
        out.push_back(number(value.asList()[i], reader));
    }
    return out;
}

}  // namespace

bool readBool(const Value& value, ContentReader& reader) {
    if (!value.isBool()) {
        reader.expected("true or false", value);
    }
    return value.asBool();
}

int readInt(const Value& value, ContentReader& reader) {
    if (!value.isInteger()) {
        reader.expected("an integer", value);
    }
    const std::int64_t i = value.toLong();
    // Compared at 64 bits before the cast: 2147483648 fails here, where a bare cast to a 32-bit
    // int would turn it into -2147483648.
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
        reader.fail("integer out of range");
    }
    return static_cast<int>(i);
}

float readFloat(const Value& value, ContentReader& reader) {
    return number(value, reader);
}

std::string readText(const Value& value, ContentReader& reader) {
    if (!value.isString()) {
        reader.expected("a text", value);
    }
    return value.asString();
}

glm::vec2 readVector2(const Value& value, ContentReader& reader) {
    const std::vector<float> v = numbers(value, reader, 2, 2, "a list of 2 numbers");
    return {v[0], v[1]};
}

glm::vec3 readVector3(const Value& value, ContentReader& reader) {
    const std::vector<float> v = numbers(value, reader, 2, 3, "a list of 2 or 3 numbers");
    // Two numbers are enough for a position in the plane: [4, 5] becomes (4, 5, 0).
    return {v[0], v[1], v.size() > 2 ? v[2] : 0.0f};
}

// Takes hex text or a list of numbers, with alpha 1 when a list has only three. List components
// are not clamped here, so [2, 0, 0] keeps its red of 2.
Colour readColour(const Value& value, ContentReader& reader) {
    if (value.isString()) {
        if (const std::optional<Colour> colour = Colour::fromHex(value.asString())) {
            return *colour;
        }
        reader.fail("expected a colour as \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + value.asString() + "\"");
    }
    const std::vector<float> v = numbers(value, reader, 3, 4, "a colour (\"#RRGGBB\" or 3 or 4 numbers)");
    return {v[0], v[1], v[2], v.size() > 3 ? v[3] : 1.0f};
}

namespace {
Curve readCurveKeys(const Value* keys, ContentReader& reader);
}  // namespace

// Accepts a bare list of keys as a short form of {"keys": [...]}. Both forms end in readCurveKeys,
// and other members of the map form are refused.
Curve readCurve(const Value& value, ContentReader& reader) {
    if (!value.isMap()) {
        return readCurveKeys(&value, reader);
    }
    for (const auto& [key, member] : value.asMap()) {
        if (key != "keys") {
            const auto at = reader.at(key);
            reader.fail("unknown member '" + key + "' of a curve");
        }
    }
    const Value* keys = value.asMap().find("keys");
    if (keys == nullptr) {
        reader.fail("a curve needs \"keys\"");
    }
    // Must stay alive through the call, so that faults inside the list are placed under "keys".
    const auto step = reader.at("keys");
    return readCurveKeys(keys, reader);
}

namespace {
Curve readCurveKeys(const Value* keys, ContentReader& reader) {
    if (!keys->isList()) {
        reader.expected("a list of keys [time, value, inTangent, outTangent]", *keys);
    }
    std::vector<Keyframe> out;
    // An empty list passes and gives a curve without keys.
    for (std::size_t i = 0; i < keys->asList().size(); ++i) {
        const auto at = reader.at(i);
        const Value& key = keys->asList()[i];
        // Tangents come as a pair or not at all, so three parts are refused. A key of two parts
        // keeps the tangents a default-made Keyframe has.
        if (!key.isList() || (key.asList().size() != 2 && key.asList().size() != 4)) {
            reader.expected("a key [time, value] or [time, value, inTangent, outTangent]", key);
        }
        const List& parts = key.asList();
        Keyframe k;
        {
            // Each part's step has its own block, so that it ends before the next begins;
            // otherwise the value at index 1 would be reported as lying inside index 0.
            const auto s0 = reader.at(std::size_t{0});
            k.time = number(parts[0], reader);
        }
        {
            const auto s1 = reader.at(std::size_t{1});
            k.value = number(parts[1], reader);
        }
        if (parts.size() == 4) {
            {
                const auto s2 = reader.at(std::size_t{2});
                k.inTangent = tangent(parts[2], reader);
            }
            const auto s3 = reader.at(std::size_t{3});
            k.outTangent = tangent(parts[3], reader);
        }
        // Equal times are allowed: 0, 1, 1 passes and 0, 1, 0.5 fails at the third key. The part
        // steps have ended by now, so the fault is placed at the key itself.
        if (!out.empty() && k.time < out.back().time) {
            reader.fail("keys must be in time order");
        }
        out.push_back(k);
    }
    return Curve(std::move(out));
}
}  // namespace

// Every member is optional and they may come in any order; a missing list is passed on empty and a
// missing mode means blend. Key times are not checked for order here, unlike a curve's.
Gradient readGradient(const Value& value, ContentReader& reader) {
    if (!value.isMap()) {
        reader.expected("a gradient {\"colours\": [...], \"alphas\": [...]}", value);
    }
    std::vector<Gradient::ColourKey> colours;
    std::vector<Gradient::AlphaKey> alphas;
    Gradient::Mode mode = Gradient::Mode::Blend;
    for (const auto& [key, member] : value.asMap()) {
        const auto step = reader.at(key);
        if (key == "mode") {
            const std::string text = readText(member, reader);
            if (text != "blend" && text != "fixed") {
                reader.fail("expected \"blend\" or \"fixed\", found \"" + text + "\"");
            }
            mode = text == "fixed" ? Gradient::Mode::Fixed : Gradient::Mode::Blend;
            continue;
        }
        if (key != "colours" && key != "alphas") {
            reader.fail("unknown member '" + key + "' of a gradient");
        }
        if (!member.isList()) {
            reader.expected("a list of keys [time, value]", member);
        }
        // One loop serves both lists, as their keys differ only in the second part: a colour or a
        // single number.
        for (std::size_t i = 0; i < member.asList().size(); ++i) {
            const auto at = reader.at(i);
            const Value& entry = member.asList()[i];
            if (!entry.isList() || entry.asList().size() != 2) {
                reader.expected("a key [time, value]", entry);
            }
            float time = 0.0f;
            {
                const auto s0 = reader.at(std::size_t{0});
                time = number(entry.asList()[0], reader);
            }
            const auto s1 = reader.at(std::size_t{1});
            if (key == "colours") {
                colours.push_back({time, readColour(entry.asList()[1], reader)});
            } else {
                alphas.push_back({time, number(entry.asList()[1], reader)});
            }
        }
    }
    return Gradient(std::move(colours), std::move(alphas), mode);
}

namespace {
// The resource a reference names, checked to exist; nullopt for null, and without a library (the
// reference is then checked for its form only).
std::optional<std::string> referencedName(const Value& value, ContentReader& reader, std::string_view what) {
    if (value.isNull()) {
        return std::nullopt;
    }
    // Read before the library is looked at, so a reference of the wrong kind fails even when there
    // is no library to search.
    std::string name = readText(value, reader);
    ContentLibrary* library = reader.library();
    if (library == nullptr) {
        return std::nullopt;
    }
    if (!library->hasResource(name)) {
        reader.fail("no " + std::string(what) + " named '" + name + "'");
    }
    return name;
}
}  // namespace

std::shared_ptr<const Template> readTemplate(const Value& value, ContentReader& reader) {
    const std::optional<std::string> name = referencedName(value, reader, "template");
    // A name is only returned when the reader has a library, so the pointer needs no second test.
    return name ? reader.library()->loadTemplate(*name) : nullptr;
}

std::shared_ptr<const void> readRecord(const Value& value, ContentReader& reader, const TypeInfo& type) {
    const std::optional<std::string> name = referencedName(value, reader, type.name() + " record");
    return name ? reader.library()->loadRecord(*name, type) : nullptr;
}

// The path is not resolved here, as no instance exists yet. It is handed to the reader with the
// component type expected there, and resolveObjectPath looks it up when a setter binds the
// reference.
std::string readObjectPath(const Value& value, ContentReader& reader, std::type_index component,
                           const std::string& componentName) {
    std::string path = readText(value, reader);
    reader.noteObjectPath(path, component, componentName);
    return path;
}

// Returns a reference into names, so the caller's list must outlive the result. The match is
// exact, including case, and the failure message lists the accepted names.
const std::string& readEnumName(const Value& value, ContentReader& reader, const std::string& typeName,
                                const std::vector<std::string>& names) {
    const std::string text = readText(value, reader);
    for (const std::string& name : names) {
        if (name == text) {
            return name;
        }
    }
    std::string known;
    for (const std::string& name : names) {
        known += (known.empty() ? "" : ", ") + name;
    }
    reader.fail("unknown " + typeName + " '" + text + "' (one of " + known + ")");
}

Value writeVector2(glm::vec2 value) {
    return Value(List{static_cast<double>(value.x), static_cast<double>(value.y)});
}

// Always writes three numbers, even when z is 0 and content gave two.
Value writeVector3(glm::vec3 value) {
    return Value(
        List{static_cast<double>(value.x), static_cast<double>(value.y), static_cast<double>(value.z)});
}

// Uses the list form with alpha always present, which keeps components that two hex digits could
// not hold exactly.
Value writeColour(const Colour& colour) {
    return Value(List{static_cast<double>(colour.r), static_cast<double>(colour.g),
                      static_cast<double>(colour.b), static_cast<double>(colour.a)});
}

namespace {
// The inverse of tangent: infinities go out as text, since number would refuse them when read
// back.
Value writeTangent(float t) {
    if (std::isinf(t)) {
        return Value(t > 0 ? "inf" : "-inf");
    }
    return Value(static_cast<double>(t));
}
}  // namespace

// Always writes the map form with four-part keys, so tangents that content left out appear with
// their actual values.
Value writeCurve(const Curve& curve) {
    List keys;
    for (const Keyframe& k : curve.keys()) {
        keys.emplace_back(List{static_cast<double>(k.time), static_cast<double>(k.value),
                               writeTangent(k.inTangent), writeTangent(k.outTangent)});
    }
    return Value(Map{{"keys", Value(std::move(keys))}});
}

// Writes all three members, including the mode when it is the default blend.
Value writeGradient(const Gradient& gradient) {
    List colours;
    for (const auto& key : gradient.colourKeys()) {
        colours.emplace_back(List{static_cast<double>(key.time), writeColour(key.colour)});
    }
    List alphas;
    for (const auto& key : gradient.alphaKeys()) {
        alphas.emplace_back(List{static_cast<double>(key.time), static_cast<double>(key.alpha)});
    }
    return Value(Map{{"colours", Value(std::move(colours))},
                     {"alphas", Value(std::move(alphas))},
                     {"mode", Value(gradient.mode() == Gradient::Mode::Fixed ? "fixed" : "blend")}});
}

Value writeTemplate(const std::shared_ptr<const Template>& value) {
    return value ? Value(value->name()) : Value();
}

// Only the record's address is known here, without its type, so the library is asked for the name.
// It is the global library, as writing has no reader to supply one.
Value writeRecordName(const void* record) {
    if (record == nullptr) {
        return Value();
    }
    return Value(ContentLibrary::global().recordName(record));
}

// Gives nullptr without an instance, which leaves a reference bound outside a template instance
// empty while its path is kept.
GameObject* resolveObjectPath(const InstanceContext* instance, const std::string& path) {
    return instance != nullptr ? instance->find(path) : nullptr;
}

// A std::logic_error, because the fault lies in the program's registrations and not in content.
// The header's callers pass typeid names as the field, so the message may show a mangled type
// name.
void throwUnregistered(std::string_view what, std::string_view field) {
    throw std::logic_error("a field's " + std::string(what) + " is not registered: " + std::string(field));
}

}  // namespace content
}  // namespace engine
