#pragma once
// TypeRegistry: the component, record and structure types that content can name, with their fields.
// The loader builds objects from this table alone (the way a scene tree's classes bind their
// properties). A type registers once, in one short block next to its class:
//
//     void Spinner::registerType(engine::TypeRegistry& types) {
//         types.component<Spinner>("Spinner")
//             .field("speed", &Spinner::speed)      // default: what a fresh Spinner holds
//             .field("axis", &Spinner::axis)
//             .field("mode", &Spinner::mode);       // an enum registered with types.enumeration
//     }
//
// and a library's list of types (engine/EngineTypes.cpp for the engine's own) calls those blocks.
//
// Field kinds, by the C++ type of the member:
//   bool, int, float, std::string, glm::vec2, glm::vec3, Colour, Curve, Gradient
//   an enum type registered with enumeration                          written by name
//   std::shared_ptr<const Template>                                   a template by name
//   std::shared_ptr<const R>, R a registered record type              a record by name (one shared object)
//   ObjectRef, ComponentRef<C>                                        an object of the same template by path
//   S, a registered structure type                                    an object of S's fields
//   std::vector<X>, std::map<std::string, X> of any of these          a list, a map
// The default of a field is the value a default-made object holds; content lists only what differs.
//
// Registration is main-thread start-up work; reading the table afterwards is safe from any thread.

#include "engine/Colour.h"
#include "engine/ContentReader.h"
#include "engine/Curve.h"
#include "engine/ExecutionOrder.h"
#include "engine/GameObject.h"
#include "engine/Gradient.h"
#include "engine/ObjectRef.h"
#include "engine/Value.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <bit>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

class Component;
class GameObject;
class Template;
class InstanceContext;

enum class FieldKind {
    Bool,
    Int,
    Float,
    Text,
    Vector2,
    Vector3,
    ColourValue,
    CurveValue,
    GradientValue,
    Enum,
    TemplateRef,
    RecordRef,
    ObjectPath,  // also a component reference; the field's typeName then names the component type
    Struct,
    ListOf,
    MapOf,
};
[[nodiscard]] const char* fieldKindName(FieldKind kind);

// Sets one read value on an object of the type. The instance is the template instance being built
// (for object references), nullptr outside one.
using FieldSetter = std::function<void(void* object, const InstanceContext* instance)>;

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Bool;
    // The enum, record, structure or component type for those kinds; for a list or map, its element's.
    std::string typeName;
    // The kind of a list's or map's elements.
    FieldKind elementKind = FieldKind::Bool;
    // The value a default-made object holds, as content would write it.
    std::function<Value()> defaultValue;
    // Reads the content value (throwing LoadError through the reader) into a setter.
    std::function<FieldSetter(const Value&, ContentReader&)> read;
    // Components: a file that adds the component must write the field (a reference its behaviour cannot
    // do without, which left out would name nothing for the check to prove).
    bool required = false;
};

enum class TypeRole { Component, Record, Structure };

class TypeInfo {
public:
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] TypeRole role() const { return role_; }
    [[nodiscard]] std::type_index type() const { return type_; }
    [[nodiscard]] const std::vector<FieldInfo>& fields() const { return fields_; }
    [[nodiscard]] const FieldInfo* field(std::string_view name) const;
    // Components: a method registered by name, called on a component of this type; nullptr if none.
    [[nodiscard]] const std::function<void(Component&)>* method(std::string_view name) const;

    // Components: adds a fresh one to the object and returns it as the registered type (T*). The
    // object should be inactive while its fields are set, so that awake sees them.
    [[nodiscard]] void* addTo(GameObject& object) const { return addTo_(object); }
    // Records and structures: a fresh default-made object (a T).
    [[nodiscard]] std::shared_ptr<void> make() const { return make_(); }

    // Reads every member of a content map into setters for this type's fields; the keys in skip (e.g.
    // "type") are left to the caller. Unknown keys fail.
    [[nodiscard]] std::vector<FieldSetter> readFields(
        const Map& members, ContentReader& reader, std::initializer_list<std::string_view> skip = {}) const;
    // readFields, applied to object at once, then the type's check.
    void readInto(void* object, const Value& value, ContentReader& reader) const;
    // Records and structures: the rules a read value must keep beyond its fields' kinds (a list that
    // must not be empty, a number in a range, a name that must exist), run once all its fields are set;
    // a fault is reported through the reader, which names the file and the place.
    void check(const void* object, ContentReader& reader) const {
        if (check_) {
            check_(object, reader);
        }
    }

private:
    friend class TypeRegistry;
    friend class FieldRegistrar;
    template <class T>
    friend class TypeBuilder;

    std::string name_;
    TypeRole role_ = TypeRole::Component;
    std::type_index type_ = std::type_index(typeid(void));
    std::vector<FieldInfo> fields_;
    std::map<std::string, std::function<void(Component&)>, std::less<>> methods_;
    std::function<void*(GameObject&)> addTo_;
    std::function<std::shared_ptr<void>()> make_;
    std::function<void(const void*, ContentReader&)> check_;
};

// Enum names, set by TypeRegistry::enumeration.
template <class E>
struct EnumNames {
    static inline std::string typeName;
    static inline std::vector<std::pair<std::string, E>> entries;
};

// How a C++ field type is read from content and written back. The primary template is the structure
// kind (any registered class); the other kinds are specialised below.
template <class T, class = void>
struct FieldTraits;

// One default-made object per type, the source of the fields' defaults. Components made this way have
// no object; registered components must be default-constructible and do nothing in their constructor
// that needs one.
template <class T>
const T& prototypeOf() {
    static const T prototype{};
    return prototype;
}

// The part of registering fields that does not depend on the registered class: one copy of the code that
// reads, writes and sets a field of a given C++ type serves every class with such a field (the type
// registrations are much of the program's code otherwise, each class and field type its own copy).
class FieldRegistrar {
protected:
    FieldRegistrar(TypeRegistry& registry, TypeInfo& info) : registry_(registry), info_(info) {}

    // A field of the content kind of F, checked against those already registered; its name or type
    // faults throw std::logic_error (or LoadError for unregistered types) before anything is added.
    template <class F>
    FieldInfo& add(std::string name);
    FieldInfo& addField(std::string name, FieldKind kind, FieldKind elementKind, bool refersToObjects,
                        std::string (*typeName)(const TypeRegistry&));
    // A field held in the data member at the offset within the objects of the class, whose default-made
    // prototype the function gives.
    template <class F>
    void addMember(std::string name, std::ptrdiff_t offset, const void* (*prototype)());

    TypeRegistry& registry_;
    TypeInfo& info_;
};

template <class T>
class TypeBuilder : private FieldRegistrar {
public:
    explicit TypeBuilder(TypeRegistry& registry, TypeInfo& info) : FieldRegistrar(registry, info) {}
    TypeBuilder(const TypeBuilder&) = default;
    TypeBuilder& operator=(const TypeBuilder&) = delete;
    // The fields are all there once registering ends: the list gives back the room it grew by (thousands
    // of fields are registered, for the life of the process).
    ~TypeBuilder() { info_.fields_.shrink_to_fit(); }

    // A field held in a data member.
    template <class F>
    TypeBuilder& field(std::string name, F T::*member);
    // A field behind a getter and a setter (for members with invariants or side effects). The getter
    // may return by value or by reference, the setter take by value or by reference.
    template <class G, class S>
    TypeBuilder& property(std::string name, G (T::*getter)() const, void (T::*setter)(S));
    // Components: the field added last must be written wherever the component is added (FieldInfo::required).
    TypeBuilder& required() {
        info_.fields_.back().required = true;
        return *this;
    }
    // Components: a method content and code can call by name later (Invoke).
    TypeBuilder& method(std::string name, void (T::*function)());
    // Records and structures: the check of a read value (TypeInfo::check). It reports faults with
    // reader.fail, stepping in with reader.at to name the field.
    TypeBuilder& check(std::function<void(const T&, ContentReader&)> rule) {
        info_.check_ = [rule = std::move(rule)](const void* object, ContentReader& reader) {
            rule(*static_cast<const T*>(object), reader);
        };
        return *this;
    }
    // Components: the type's ExecutionOrder.
    TypeBuilder& executionOrder(int order) {
        ExecutionOrder::set<T>(order);
        return *this;
    }
};

class TypeRegistry {
public:
    TypeRegistry() = default;
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    // The game's registry, made on first use with the engine's own types (registerEngineTypes).
    static TypeRegistry& global();

    // A component type: content adds it to objects by name. Throws std::logic_error for a name or type
    // registered twice.
    template <class T>
    TypeBuilder<T> component(std::string name);
    // A record type: loaded by name from its own file, shared by everything that references it.
    template <class T>
    TypeBuilder<T> record(std::string name);
    // A structure type: a value of fields inside another type's field (a zone of a level, a key of a
    // table).
    template <class T>
    TypeBuilder<T> structure(std::string name);
    // An enum type, written by name in content.
    template <class E>
    void enumeration(std::string name, std::vector<std::pair<std::string, E>> entries);

    [[nodiscard]] const TypeInfo* find(std::string_view name) const;
    [[nodiscard]] const TypeInfo* find(std::type_index type) const;
    template <class T>
    [[nodiscard]] const TypeInfo& require() const;
    [[nodiscard]] std::vector<const TypeInfo*> types() const;

private:
    TypeInfo& add(std::string name, TypeRole role, std::type_index type);

    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::string, TypeInfo*, std::less<>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
    std::map<std::string, std::type_index, std::less<>> enums_;
};

/* READERS AND WRITERS of the plain kinds (TypeRegistry.cpp) */
namespace content {
bool readBool(const Value& value, ContentReader& reader);
int readInt(const Value& value, ContentReader& reader);
float readFloat(const Value& value, ContentReader& reader);
std::string readText(const Value& value, ContentReader& reader);
glm::vec2 readVector2(const Value& value, ContentReader& reader);
glm::vec3 readVector3(const Value& value, ContentReader& reader);
Colour readColour(const Value& value, ContentReader& reader);
Curve readCurve(const Value& value, ContentReader& reader);
Gradient readGradient(const Value& value, ContentReader& reader);
std::shared_ptr<const Template> readTemplate(const Value& value, ContentReader& reader);
// The record named by value, checked to be of the registered record type.
std::shared_ptr<const void> readRecord(const Value& value, ContentReader& reader, const TypeInfo& type);
std::string readObjectPath(const Value& value, ContentReader& reader, std::type_index component,
                           const std::string& componentName);
const std::string& readEnumName(const Value& value, ContentReader& reader, const std::string& typeName,
                                const std::vector<std::string>& names);
Value writeVector2(glm::vec2 value);
Value writeVector3(glm::vec3 value);
Value writeColour(const Colour& colour);
Value writeCurve(const Curve& curve);
Value writeGradient(const Gradient& gradient);
Value writeTemplate(const std::shared_ptr<const Template>& value);
Value writeRecordName(const void* record);
// The object a path names in the instance being built; nullptr outside one.
GameObject* resolveObjectPath(const InstanceContext* instance, const std::string& path);
[[noreturn]] void throwUnregistered(std::string_view what, std::string_view field);
}  // namespace content

// Any other class type: a registered structure.
template <class S, class>
struct FieldTraits {
    static constexpr FieldKind kind = FieldKind::Struct;
    static std::string typeName(const TypeRegistry& registry) {
        const TypeInfo* info = registry.find(std::type_index(typeid(S)));
        if (info == nullptr || info->role() != TypeRole::Structure) {
            content::throwUnregistered("structure type", typeid(S).name());
        }
        return info->name();
    }
    static S read(const Value& v, ContentReader& r) {
        S out{};
        r.registry().template require<S>().readInto(&out, v, r);
        return out;
    }
    static Value write(const S& v);
};

template <>
struct FieldTraits<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static std::string typeName(const TypeRegistry&) { return {}; }
    static bool read(const Value& v, ContentReader& r) { return content::readBool(v, r); }
    static Value write(bool v) { return Value(v); }
};
template <>
struct FieldTraits<int> {
    static constexpr FieldKind kind = FieldKind::Int;
    static std::string typeName(const TypeRegistry&) { return {}; }
    static int read(const Value& v, ContentReader& r) { return content::readInt(v, r); }
    static Value write(int v) { return Value(static_cast<std::int64_t>(v)); }
};
template <>
struct FieldTraits<float> {
    static constexpr FieldKind kind = FieldKind::Float;
    static std::string typeName(const TypeRegistry&) { return {}; }
    static float read(const Value& v, ContentReader& r) { return content::readFloat(v, r); }
    static Value write(float v) { return Value(static_cast<double>(v)); }
};
template <>
struct FieldTraits<std::string> {
    static constexpr FieldKind kind = FieldKind::Text;
    static std::string typeName(const TypeRegistry&) { return {}; }
    static std::string read(const Value& v, ContentReader& r) { return content::readText(v, r); }
    static Value write(const std::string& v) { return Value(v); }
};
template <>
struct FieldTraits<glm::vec2> {
    static constexpr FieldKind kind = FieldKind::Vector2;
    static std::string typeName(const TypeRegistry&) { return {}; }
    static glm::vec2 read(const Value& v, ContentReader& r) { return content::readVector2(v, r); }
    static Value write(glm::vec2 v) { return content::writeVector2(v); }
};
template <>
struct FieldTraits<glm::vec3> {
    static constexpr FieldKind kind = FieldKind::Vector3;
    static std::string typeName(const TypeRegistry&) { return {}; }
    static glm::vec3 read(const Value& v, ContentReader& r) { return content::readVector3(v, r); }
    static Value write(glm::vec3 v) { return content::writeVector3(v); }
};
template <>
struct FieldTraits<Colour> {
    static constexpr FieldKind kind = FieldKind::ColourValue;
    static std::string typeName(const TypeRegistry&) { return {}; }
    static Colour read(const Value& v, ContentReader& r) { return content::readColour(v, r); }
    static Value write(const Colour& v) { return content::writeColour(v); }
};
template <>
struct FieldTraits<Curve> {
    static constexpr FieldKind kind = FieldKind::CurveValue;
    static std::string typeName(const TypeRegistry&) { return {}; }
    static Curve read(const Value& v, ContentReader& r) { return content::readCurve(v, r); }
    static Value write(const Curve& v) { return content::writeCurve(v); }
};
template <>
struct FieldTraits<Gradient> {
    static constexpr FieldKind kind = FieldKind::GradientValue;
    static std::string typeName(const TypeRegistry&) { return {}; }
    static Gradient read(const Value& v, ContentReader& r) { return content::readGradient(v, r); }
    static Value write(const Gradient& v) { return content::writeGradient(v); }
};
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr FieldKind kind = FieldKind::Enum;
    static std::string typeName(const TypeRegistry&) {
        if (EnumNames<E>::typeName.empty()) {
            content::throwUnregistered("enum", typeid(E).name());
        }
        return EnumNames<E>::typeName;
    }
    static E read(const Value& v, ContentReader& r) {
        std::vector<std::string> names;
        for (const auto& [name, value] : EnumNames<E>::entries) {
            names.push_back(name);
        }
        const std::string& name = content::readEnumName(v, r, EnumNames<E>::typeName, names);
        for (const auto& [entry, value] : EnumNames<E>::entries) {
            if (entry == name) {
                return value;
            }
        }
        return E{};
    }
    static Value write(E v) {
        for (const auto& [name, value] : EnumNames<E>::entries) {
            if (value == v) {
                return Value(name);
            }
        }
        return Value(static_cast<std::int64_t>(v));
    }
};
template <>
struct FieldTraits<std::shared_ptr<const Template>> {
    static constexpr FieldKind kind = FieldKind::TemplateRef;
    static std::string typeName(const TypeRegistry&) { return {}; }
    static std::shared_ptr<const Template> read(const Value& v, ContentReader& r) {
        return content::readTemplate(v, r);
    }
    static Value write(const std::shared_ptr<const Template>& v) { return content::writeTemplate(v); }
};
template <class R>
struct FieldTraits<std::shared_ptr<const R>> {
    static constexpr FieldKind kind = FieldKind::RecordRef;
    static std::string typeName(const TypeRegistry& registry) {
        const TypeInfo* info = registry.find(std::type_index(typeid(R)));
        if (info == nullptr || info->role() != TypeRole::Record) {
            content::throwUnregistered("record type", typeid(R).name());
        }
        return info->name();
    }
    static std::shared_ptr<const R> read(const Value& v, ContentReader& r) {
        return std::static_pointer_cast<const R>(
            content::readRecord(v, r, r.registry().template require<R>()));
    }
    static Value write(const std::shared_ptr<const R>& v) { return content::writeRecordName(v.get()); }
};
template <>
struct FieldTraits<ObjectRef> {
    static constexpr FieldKind kind = FieldKind::ObjectPath;
    static std::string typeName(const TypeRegistry&) { return {}; }
    static ObjectRef read(const Value& v, ContentReader& r) {
        return {content::readObjectPath(v, r, std::type_index(typeid(GameObject)), {}), {}};
    }
    static Value write(const ObjectRef& v) { return Value(v.path); }
    static void bind(ObjectRef& ref, const InstanceContext* instance) {
        ref.object = WeakObject(content::resolveObjectPath(instance, ref.path));
    }
};
template <class C>
struct FieldTraits<ComponentRef<C>> {
    static constexpr FieldKind kind = FieldKind::ObjectPath;
    static std::string typeName(const TypeRegistry& registry) {
        const TypeInfo* info = registry.find(std::type_index(typeid(C)));
        if (info == nullptr || info->role() != TypeRole::Component) {
            content::throwUnregistered("component type", typeid(C).name());
        }
        return info->name();
    }
    static ComponentRef<C> read(const Value& v, ContentReader& r) {
        return {content::readObjectPath(v, r, std::type_index(typeid(C)), typeName(r.registry())), {}};
    }
    static Value write(const ComponentRef<C>& v) { return Value(v.path); }
    static void bind(ComponentRef<C>& ref, const InstanceContext* instance);
};
template <class X>
struct FieldTraits<std::vector<X>> {
    static constexpr FieldKind kind = FieldKind::ListOf;
    static constexpr bool bindsToInstance = requires(X & x) { FieldTraits<X>::bind(x, nullptr); };
    static std::string typeName(const TypeRegistry& registry) { return FieldTraits<X>::typeName(registry); }
    static std::vector<X> read(const Value& v, ContentReader& r) {
        if (!v.isList()) {
            r.expected("a list", v);
        }
        std::vector<X> out;
        out.reserve(v.asList().size());
        for (std::size_t i = 0; i < v.asList().size(); ++i) {
            const auto step = r.at(i);
            out.push_back(FieldTraits<X>::read(v.asList()[i], r));
        }
        return out;
    }
    static Value write(const std::vector<X>& v) {
        List out;
        for (const X& x : v) {
            out.push_back(FieldTraits<X>::write(x));
        }
        return Value(std::move(out));
    }
    static void bind(std::vector<X>& list, const InstanceContext* instance) requires bindsToInstance {
        for (X& x : list) {
            FieldTraits<X>::bind(x, instance);
        }
    }
};
template <class X, class Compare>
struct FieldTraits<std::map<std::string, X, Compare>> {
    static constexpr FieldKind kind = FieldKind::MapOf;
    static constexpr bool bindsToInstance = requires(X & x) { FieldTraits<X>::bind(x, nullptr); };
    static std::string typeName(const TypeRegistry& registry) { return FieldTraits<X>::typeName(registry); }
    static std::map<std::string, X, Compare> read(const Value& v, ContentReader& r) {
        if (!v.isMap()) {
            r.expected("an object", v);
        }
        std::map<std::string, X, Compare> out;
        for (const auto& [key, element] : v.asMap()) {
            const auto step = r.at(key);
            out.emplace(key, FieldTraits<X>::read(element, r));
        }
        return out;
    }
    static Value write(const std::map<std::string, X, Compare>& v) {
        engine::Map out;
        for (const auto& [key, x] : v) {
            out.set(key, FieldTraits<X>::write(x));
        }
        return Value(std::move(out));
    }
    static void bind(std::map<std::string, X>& map,
                     const InstanceContext* instance) requires bindsToInstance {
        for (auto& [key, x] : map) {
            FieldTraits<X>::bind(x, instance);
        }
    }
};
// The element kind of a list or map field type.
template <class F>
struct ElementKind {
    static constexpr FieldKind kind = FieldKind::Bool;
};
template <class X>
struct ElementKind<std::vector<X>> {
    static constexpr FieldKind kind = FieldTraits<X>::kind;
};
template <class X, class Compare>
struct ElementKind<std::map<std::string, X, Compare>> {
    static constexpr FieldKind kind = FieldTraits<X>::kind;
};

// True for the field types that hold object references, set anew for each template instance.
template <class F>
constexpr bool kBindsToInstance = requires(F& f) {
    FieldTraits<F>::bind(f, nullptr);
};

/* TEMPLATE DEFINITIONS */

// The default of a structure field: written field by field from a default-made S.
template <class S, class E>
Value FieldTraits<S, E>::write(const S& v) {
    const TypeInfo* info = TypeRegistry::global().find(std::type_index(typeid(S)));
    engine::Map out;
    if (info == nullptr) {
        return Value(std::move(out));
    }
    (void)v;
    for (const FieldInfo& f : info->fields()) {
        out.set(f.name, f.defaultValue ? f.defaultValue() : Value());
    }
    return Value(std::move(out));
}

// A data member's place in the objects of its class: its offset in bytes, which is what a pointer to a data
// member holds in the ABIs the game is built for (a member of a virtual base cannot be named this way).
template <class T, class F>
std::ptrdiff_t memberOffset(F T::*member) {
    static_assert(sizeof(member) == sizeof(std::ptrdiff_t), "a pointer to a data member is its offset");
    return std::bit_cast<std::ptrdiff_t>(member);
}
template <class F>
F& memberAt(void* object, std::ptrdiff_t offset) {
    return *std::launder(reinterpret_cast<F*>(static_cast<std::byte*>(object) + offset));
}
template <class F>
const F& memberAt(const void* object, std::ptrdiff_t offset) {
    return *std::launder(reinterpret_cast<const F*>(static_cast<const std::byte*>(object) + offset));
}
template <class T>
const void* prototypeAddress() {
    return &prototypeOf<T>();
}

template <class F>
FieldInfo& FieldRegistrar::add(std::string name) {
    return addField(std::move(name), FieldTraits<F>::kind, ElementKind<F>::kind, kBindsToInstance<F>,
                    &FieldTraits<F>::typeName);
}

template <class F>
void FieldRegistrar::addMember(std::string name, std::ptrdiff_t offset, const void* (*prototype)()) {
    FieldInfo& f = add<F>(std::move(name));
    f.defaultValue = [offset, prototype] { return FieldTraits<F>::write(memberAt<F>(prototype(), offset)); };
    f.read = [offset](const Value& value, ContentReader& reader) -> FieldSetter {
        F read = FieldTraits<F>::read(value, reader);
        if constexpr (kBindsToInstance<F>) {
            return [offset, read = std::move(read)](void* object, const InstanceContext* instance) {
                F& target = memberAt<F>(object, offset);
                target = read;
                FieldTraits<F>::bind(target, instance);
            };
        } else {
            return [offset, read = std::move(read)](void* object, const InstanceContext*) {
                memberAt<F>(object, offset) = read;
            };
        }
    };
}

template <class T>
template <class F>
TypeBuilder<T>& TypeBuilder<T>::field(std::string name, F T::*member) {
    addMember<F>(std::move(name), memberOffset(member), &prototypeAddress<T>);
    return *this;
}

template <class T>
template <class G, class S>
TypeBuilder<T>& TypeBuilder<T>::property(std::string name, G (T::*getter)() const, void (T::*setter)(S)) {
    using Plain = std::remove_cvref_t<G>;
    static_assert(std::is_same_v<Plain, std::remove_cvref_t<S>>, "the getter and the setter take one type");
    FieldInfo& f = add<Plain>(std::move(name));
    f.defaultValue = [getter] { return FieldTraits<Plain>::write((prototypeOf<T>().*getter)()); };
    f.read = [setter](const Value& value, ContentReader& reader) -> FieldSetter {
        Plain read = FieldTraits<Plain>::read(value, reader);
        if constexpr (kBindsToInstance<Plain>) {
            return [setter, read = std::move(read)](void* object, const InstanceContext* instance) {
                Plain bound = read;
                FieldTraits<Plain>::bind(bound, instance);
                (static_cast<T*>(object)->*setter)(std::move(bound));
            };
        } else {
            return [setter, read = std::move(read)](void* object, const InstanceContext*) {
                (static_cast<T*>(object)->*setter)(read);
            };
        }
    };
    return *this;
}

template <class T>
TypeBuilder<T>& TypeBuilder<T>::method(std::string name, void (T::*function)()) {
    if constexpr (std::is_base_of_v<Component, T>) {
        if (!info_.methods_.emplace(name, [function](Component& c) { (static_cast<T&>(c).*function)(); })
                 .second) {
            throw std::logic_error("method '" + name + "' of " + info_.name() + " is registered twice");
        }
    } else {
        throw std::logic_error("method '" + name + "' of " + info_.name() + ": only components have methods");
    }
    return *this;
}

template <class C>
void FieldTraits<ComponentRef<C>>::bind(ComponentRef<C>& ref, const InstanceContext* instance) {
    GameObject* object = content::resolveObjectPath(instance, ref.path);
    ref.component = WeakComponent<C>(object != nullptr ? object->getComponent<C>() : nullptr);
}

template <class T>
TypeBuilder<T> TypeRegistry::component(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "a component type derives from Component");
    TypeInfo& info = add(std::move(name), TypeRole::Component, std::type_index(typeid(T)));
    info.addTo_ = [](GameObject& object) -> void* { return &object.addComponent<T>(); };
    return TypeBuilder<T>(*this, info);
}

template <class T>
TypeBuilder<T> TypeRegistry::record(std::string name) {
    TypeInfo& info = add(std::move(name), TypeRole::Record, std::type_index(typeid(T)));
    info.make_ = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
    return TypeBuilder<T>(*this, info);
}

template <class T>
TypeBuilder<T> TypeRegistry::structure(std::string name) {
    TypeInfo& info = add(std::move(name), TypeRole::Structure, std::type_index(typeid(T)));
    info.make_ = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
    return TypeBuilder<T>(*this, info);
}

template <class T>
const TypeInfo& TypeRegistry::require() const {
    const TypeInfo* info = find(std::type_index(typeid(T)));
    if (info == nullptr) {
        content::throwUnregistered("type", typeid(T).name());
    }
    return *info;
}

template <class E>
void TypeRegistry::enumeration(std::string name, std::vector<std::pair<std::string, E>> entries) {
    // The names live with the enum type, so a second registry (a test's) may register it again under
    // the same name; two names for one enum, or one name for two enums, are faults.
    const auto known = enums_.find(name);
    if ((known != enums_.end() && known->second != std::type_index(typeid(E))) ||
        (!EnumNames<E>::typeName.empty() && EnumNames<E>::typeName != name)) {
        throw std::logic_error("enum " + name + " is registered twice");
    }
    enums_.emplace(name, std::type_index(typeid(E)));
    EnumNames<E>::typeName = std::move(name);
    EnumNames<E>::entries = std::move(entries);
}

}  // namespace engine
