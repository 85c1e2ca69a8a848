/*
 * Reads a template from JSON into a tree of object descs and builds copies of that tree.
 * readObject() goes down the tree and checks components and overrides on the way; references to
 * objects are checked once the tree they are paths in has been read. instantiate() then works in
 * two passes over one pending list: the first creates the objects and components, the second runs
 * the field setters in list order. A template can be placed or copied only after readInto() has
 * finished.
 */
#include "engine/Template.h"

#include "engine/ContentLibrary.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace engine {

namespace {

// The members allowed beside "template". Tag, layer and children are absent because a placement
// takes them from the placed template.
const std::initializer_list<std::string_view> kInstanceKeys = {"template",  "name",       "active",
                                                               "transform", "components", "overrides"};

// Members that are not given keep what desc already holds: its defaults or, for a placement, the
// values copied from the placed root.
void readTransform(const Value& value, ContentReader& reader, Template::ObjectDesc& desc) {
    if (!value.isMap()) {
        reader.expected("an object {\"position\", \"rotation\", \"scale\"}", value);
    }
    for (const auto& [key, member] : value.asMap()) {
        const auto step = reader.at(key);
        if (key == "position") {
            desc.position = content::readVector3(member, reader);
        } else if (key == "rotation") {
            glm::vec3 degrees{0.0f};
            if (member.isList()) {
                degrees = content::readVector3(member, reader);
            } else {
                // A plain number turns about z alone: 90 becomes (0, 0, 90) degrees.
                degrees.z = content::readFloat(member, reader);
            }
            desc.rotation = Transform::fromEulerDegrees(degrees);
        } else if (key == "scale") {
            if (member.isList()) {
                const glm::vec3 scale = content::readVector3(member, reader);
                // Two numbers leave z at 1, so [2, 3] becomes (2, 3, 1), whereas the single number
                // 2 becomes (2, 2, 2).
                desc.scale = {scale.x, scale.y, member.asList().size() > 2 ? scale.z : 1.0f};
            } else {
                desc.scale = glm::vec3(content::readFloat(member, reader));
            }
        } else {
            reader.fail("unknown member '" + key + "' of a transform (position, rotation, scale)");
        }
    }
}

void readComponents(const Value& value, ContentReader& reader, Template::ObjectDesc& desc) {
    if (!value.isList()) {
        reader.expected("a list of components", value);
    }
    for (std::size_t i = 0; i < value.asList().size(); ++i) {
        const auto step = reader.at(i);
        const Value& entry = value.asList()[i];
        if (!entry.isMap()) {
            reader.expected("a component {\"type\": ...}", entry);
        }
        const Value* typeName = entry.asMap().find("type");
        if (typeName == nullptr) {
            reader.fail("a component needs a \"type\"");
        }
        const TypeInfo* type = nullptr;
        {
            const auto at = reader.at("type");
            const std::string name = content::readText(*typeName, reader);
            type = reader.registry().find(name);
            if (type == nullptr || type->role() != TypeRole::Component) {
                reader.fail("unknown component type '" + name + "'");
            }
        }
        // Object paths are allowed only while component fields are read. The reader collects them
        // for a later check, since the objects they name may come further down in the file.
        reader.setObjectPathsAllowed(true);
        desc.components.push_back({type, type->readFields(entry.asMap(), reader, {"type"})});
        reader.setObjectPathsAllowed(false);
        // Required fields are checked here and not in readOverrides(), where naming just the
        // fields to change is enough.
        for (const FieldInfo& field : type->fields()) {
            if (field.required && !entry.asMap().contains(field.name)) {
                reader.fail("missing field '" + field.name + "' of " + type->name());
            }
        }
    }
}

// Every component an object of this desc has, in the order they are added: a placement's come after
// those of the template it places.
void collectComponents(const Template::ObjectDesc& desc, std::vector<const Template::ComponentDesc*>& out) {
    if (desc.instanceOf) {
        collectComponents(desc.instanceOf->root(), out);
    }
    for (const Template::ComponentDesc& component : desc.components) {
        out.push_back(&component);
    }
}

// The object desc a path names, walking into template instances; nullptr when there is none.
const Template::ObjectDesc* findDesc(const Template::ObjectDesc& root, std::string_view path) {
    const Template::ObjectDesc* at = &root;
    // Each turn takes one name off the path: "a/b" finds the child a and leaves "b". An empty path
    // names the root itself.
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const Template::ObjectDesc* next = nullptr;
        // A placement has no children of its own, so basis() is asked for those of the plain tree
        // behind it. Among siblings of the same name the first one wins.
        for (const Template::ObjectDesc& child : at->basis().children) {
            if (child.name == name) {
                next = &child;
                break;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        at = next;
    }
    return at;
}

// Components that come from a placed template count as well. The type must match exactly; a
// derived type is not accepted.
bool hasComponent(const Template::ObjectDesc& desc, std::type_index type) {
    std::vector<const Template::ComponentDesc*> components;
    collectComponents(desc, components);
    return std::any_of(components.begin(), components.end(), [&](const Template::ComponentDesc* component) {
        return component->type->type() == type;
    });
}

// An object reference read in a template's components, checked against the tree it is a path in.
void checkObjectPath(const Template::ObjectDesc& root, const ContentReader::ObjectPath& ref,
                     const std::string& file, const std::string& owner) {
    const Template::ObjectDesc* target = findDesc(root, ref.path);
    if (target == nullptr) {
        throw LoadError(file, ref.pointer, "no object '" + ref.path + "' in template " + owner);
    }
    // A reference to a GameObject needs only the object; one to a component also needs that
    // component on it.
    if (ref.component != std::type_index(typeid(GameObject)) && !hasComponent(*target, ref.component)) {
        throw LoadError(file, ref.pointer,
                        "object '" + ref.path + "' of template " + owner + " has no " + ref.componentName);
    }
}

// A placement's "overrides": {"<path>": {"<component type>": {<fields>}}}, each checked against the
// placed tree as the placed template's own fields were.
void readOverrides(const Value& value, ContentReader& reader, Template::ObjectDesc& desc) {
    if (!desc.instanceOf) {
        reader.fail("only a placement of a template takes overrides");
    }
    const Template& placed = *desc.instanceOf;
    if (!value.isMap()) {
        reader.expected("an object {\"<path>\": {\"<component type>\": {<fields>}}}", value);
    }
    for (const auto& [path, perObject] : value.asMap()) {
        const auto step = reader.at(path);
        const Template::ObjectDesc* target = findDesc(placed.root(), path);
        if (target == nullptr) {
            reader.fail("no object '" + path + "' in template " + placed.name());
        }
        if (!perObject.isMap()) {
            reader.expected("an object {\"<component type>\": {<fields>}}", perObject);
        }
        std::vector<const Template::ComponentDesc*> components;
        // Includes what nested placements add, so an override can reach a component from any level
        // of the chain.
        collectComponents(*target, components);
        const std::string where = path.empty() ? "the root" : "object '" + path + "'";
        for (const auto& [typeName, fields] : perObject.asMap()) {
            const auto at = reader.at(typeName);
            const Template::ComponentDesc* found = nullptr;
            std::size_t count = 0;
            for (const Template::ComponentDesc* component : components) {
                if (component->type->name() == typeName) {
                    // The first match is kept and the others counted, so that two components of
                    // one type end in an error and not in a silent choice.
                    found = found != nullptr ? found : component;
                    ++count;
                }
            }
            if (found == nullptr) {
                reader.fail(where + " of template " + placed.name() + " has no " + typeName);
            }
            if (count > 1) {
                reader.fail(where + " of template " + placed.name() + " has " + std::to_string(count) + " " +
                            typeName + " components, which an override cannot tell apart");
            }
            if (!fields.isMap()) {
                reader.expected("an object of " + typeName + " fields", fields);
            }
            reader.setObjectPathsAllowed(true);
            // The address of the component desc is kept as the target, and buildPlacement() later
            // searches for that same address. It points into the placed template, which instanceOf
            // keeps alive.
            desc.overrides.push_back(
                {path, found, {found->type, found->type->readFields(fields.asMap(), reader)}});
            reader.setObjectPathsAllowed(false);
        }
    }
}

void readObject(const Value& value, ContentReader& reader, Template::ObjectDesc& desc) {
    if (!value.isMap()) {
        reader.expected("an object", value);
    }
    const Map& members = value.asMap();
    // Remembers how many object paths were collected before this object, so that a placement can
    // take out just those read within it.
    const std::size_t firstPath = reader.objectPathCount();
    // Handled ahead of the loop, so that the placed root's values are in place first and the
    // placement's own members replace them, whatever their order in the file.
    if (const Value* instanceName = members.find("template")) {
        const auto step = reader.at("template");
        std::shared_ptr<const Template> nested = content::readTemplate(*instanceName, reader);
        // Without a library an empty result is accepted, and the object is read on as a plain one.
        if (!nested && reader.library() != nullptr) {
            reader.fail("expected a template name");
        }
        // A template that is found but not ready is still being read further up the call chain, so
        // the placements have come round in a circle.
        if (nested && !nested->ready()) {
            reader.fail("template '" + instanceName->asString() + "' contains itself");
        }
        if (nested) {
            // Only the root's own settings are copied. Its components and children stay in the
            // placed template and are reached through instanceOf.
            const Template::ObjectDesc& root = nested->root();
            desc.name = root.name;
            desc.tag = root.tag;
            desc.layer = root.layer;
            desc.active = root.active;
            desc.position = root.position;
            desc.rotation = root.rotation;
            desc.scale = root.scale;
        }
        desc.instanceOf = std::move(nested);
    }
    for (const auto& [key, member] : members) {
        const auto step = reader.at(key);
        if (desc.instanceOf &&
            std::find(kInstanceKeys.begin(), kInstanceKeys.end(), key) == kInstanceKeys.end()) {
            reader.fail(
                "an instance of a template takes only a name, an active flag, a transform, added components "
                "and overrides");
        }
        if (key == "template") {
            continue;
        } else if (key == "name") {
            desc.name = content::readText(member, reader);
        } else if (key == "tag") {
            desc.tag = content::readText(member, reader);
        } else if (key == "layer") {
            desc.layer = content::readInt(member, reader);
            if (desc.layer < 0 || desc.layer > 31) {
                reader.fail("a layer is 0 to 31");
            }
        } else if (key == "active") {
            desc.active = content::readBool(member, reader);
        } else if (key == "transform") {
            readTransform(member, reader, desc);
        } else if (key == "components") {
            readComponents(member, reader, desc);
        } else if (key == "overrides") {
            readOverrides(member, reader, desc);
        } else if (key == "children") {
            if (!member.isList()) {
                reader.expected("a list of objects", member);
            }
            // The list gets its final size first, and each child is then filled in place.
            desc.children.resize(member.asList().size());
            for (std::size_t i = 0; i < member.asList().size(); ++i) {
                const auto at = reader.at(i);
                readObject(member.asList()[i], reader, desc.children[i]);
            }
        } else {
            reader.fail(
                "unknown member '" + key +
                "' of an object (name, tag, layer, active, transform, components, children, template)");
        }
    }
    // Done after all members are read, so a reference may also name a component that this
    // placement adds. Taking the paths out matters: they start at this object, and readInto()
    // would otherwise check them from the root of the outer template.
    if (desc.instanceOf) {
        // What a placement adds and overrides refers to objects of the placed tree.
        for (const ContentReader::ObjectPath& ref : reader.takeObjectPathsFrom(firstPath)) {
            checkObjectPath(desc, ref, reader.file(), desc.instanceOf->name());
        }
    }
}

// A placement counts as its template's whole tree, root included. A root with two plain children
// and a placement of a three-object template gives 1 + 2 + 3 = 6.
std::size_t countObjects(const Template::ObjectDesc& desc) {
    if (desc.instanceOf) {
        return desc.instanceOf->objectCount();
    }
    std::size_t count = 1;
    for (const Template::ObjectDesc& child : desc.children) {
        count += countObjects(child);
    }
    return count;
}

// One component of the copy whose fields are set once every object exists.
struct PendingFields {
    // An untyped pointer that is handed to the setters of desc, so both must belong to the same
    // component type.
    void* component;
    const Template::ComponentDesc* desc;
    GameObject* object;
    // Where the object paths in desc start: the enclosing placement's object, or the root of the
    // copy.
    GameObject* templateRoot;
};

// Declared ahead because buildObject(), buildPlacement() and buildChildren() call one another.
void buildObject(const Template::ObjectDesc& desc, GameObject& object, GameObject& templateRoot,
                 std::vector<PendingFields>& pending);

void addComponents(const Template::ObjectDesc& desc, GameObject& object, GameObject& templateRoot,
                   std::vector<PendingFields>& pending) {
    for (const Template::ComponentDesc& component : desc.components) {
        pending.push_back({component.type->addTo(object), &component, &object, &templateRoot});
    }
}

void buildChildren(const Template::ObjectDesc& desc, Transform& transform, GameObject& templateRoot,
                   std::vector<PendingFields>& pending) {
    for (const Template::ObjectDesc& childDesc : desc.children) {
        GameObject& child = GameObject::create(childDesc.name);
        // The parent is set before buildObject() gives the child its position, rotation and scale,
        // which are local to that parent.
        child.transform().setParent(&transform, false);
        child.setActive(childDesc.active);
        buildObject(childDesc, child, templateRoot, pending);
    }
}

// A placement: the plain tree its chain of templates ends in, then each variant's added components,
// innermost first, then their overrides in the same order, so that the outermost value wins. Every
// object reference in them is a path from this object.
void buildPlacement(const Template::ObjectDesc& placement, GameObject& object,
                    std::vector<PendingFields>& pending) {
    std::vector<const Template::ObjectDesc*> chain;  // innermost first
    for (const Template::ObjectDesc* at = &placement; at->instanceOf; at = &at->instanceOf->root()) {
        // Inserting at the front turns the walk inwards into innermost first: for a placement of
        // B, whose root places a plain A, the chain is B's root, then the placement.
        chain.insert(chain.begin(), at);
    }
    const Template::ObjectDesc& plain = placement.basis();
    // Entries before this index belong to objects built earlier, outside this placement, and are
    // left out of the search for an override's component.
    const std::size_t first = pending.size();
    // The object is passed as its own template root, so that paths within the placed tree start
    // here and not at the root of the whole copy.
    addComponents(plain, object, object, pending);
    for (const Template::ObjectDesc* variant : chain) {
        addComponents(*variant, object, object, pending);
    }
    buildChildren(plain, object.transform(), object, pending);
    // Overrides are matched by looking their paths up in the built objects, so the children have
    // to exist by now.
    const InstanceContext instance(object);
    for (const Template::ObjectDesc* variant : chain) {
        for (const Template::Override& change : variant->overrides) {
            const GameObject* target = instance.find(change.path);
            // Object and desc must both match. Two placements of one template share the same
            // descs, and only the object tells their components apart.
            const auto made = std::find_if(pending.begin() + static_cast<std::ptrdiff_t>(first),
                                           pending.end(), [&](const PendingFields& fields) {
                                               return fields.object == target && fields.desc == change.target;
                                           });
            if (made == pending.end()) {
                throw std::logic_error("override of '" + change.path + "' finds no component");
            }
            // Appended behind the component's first entry, so its setters run later and replace
            // the earlier value. The iterator made is not used again, as growing the list may
            // invalidate it.
            pending.push_back({made->component, &change.fields, &object, &object});
        }
    }
}

void buildObject(const Template::ObjectDesc& desc, GameObject& object, GameObject& templateRoot,
                 std::vector<PendingFields>& pending) {
    // A placement and the root it places become one object. Its desc already holds the placed
    // root's values with the placement's changes, so they are set once here and not again in
    // buildPlacement().
    object.setTag(desc.tag);
    object.setLayer(desc.layer);
    Transform& transform = object.transform();
    transform.setLocalPosition(desc.position);
    transform.setLocalRotation(desc.rotation);
    transform.setLocalScale(desc.scale);
    if (desc.instanceOf) {
        buildPlacement(desc, object, pending);
        return;
    }
    addComponents(desc, object, templateRoot, pending);
    buildChildren(desc, transform, templateRoot, pending);
}

}  // namespace

std::shared_ptr<Template> Template::read(std::string name, const Value& file, ContentReader& reader) {
    std::shared_ptr<Template> made(new Template());
    made->readInto(std::move(name), file, reader);
    return made;
}

void Template::readInto(std::string name, const Value& file, ContentReader& reader) {
    name_ = std::move(name);
    file_ = reader.file();
    root_ = ObjectDesc{};
    // The default name, which a "name" member or the root of a placed template can replace while
    // the object is read.
    root_.name = name_;
    readObject(file, reader, root_);
    // Placements have taken out their own references, so those left are paths from this template's
    // root. They wait until here because they may name objects read later.
    for (const ContentReader::ObjectPath& ref : reader.takeObjectPaths()) {
        checkObjectPath(root_, ref, file_, name_);
    }
    // Set once the whole tree is read and checked. Until then readObject() refuses to place this
    // template and instantiate() throws.
    ready_ = true;
}

std::size_t Template::objectCount() const {
    return countObjects(root_);
}

// The pose is set after the other overload has activated the copy, so code that runs on activation
// sees the pose from the template and the parent.
GameObject& Template::instantiate(glm::vec3 position, glm::quat rotation, Transform* parent) const {
    GameObject& root = instantiate(parent);
    root.transform().setPosition(position);
    root.transform().setRotation(rotation);
    return root;
}

GameObject& Template::instantiate(Transform* parent) const {
    if (!ready_) {
        throw std::logic_error("template " + name_ + " is used while it is being read");
    }
    // Built inactive so that awake and onEnable run once, with every field set.
    GameObject& root = GameObject::create(root_.name);
    root.setActive(false);
    if (parent != nullptr) {
        try {
            root.transform().setParent(parent, false);
        } catch (...) {
            // The new root is not part of any tree yet, so it is destroyed here before the
            // exception goes on to the caller.
            GameObject::destroy(root);
            throw;
        }
    }
    try {
        std::vector<PendingFields> pending;
        pending.reserve(8);
        buildObject(root_, root, root, pending);
        // The order of the list must be kept, since later entries are overrides of earlier ones.
        // Each entry gets a context of its own because its paths start at its own template root.
        for (const PendingFields& fields : pending) {
            const InstanceContext instance(*fields.templateRoot);
            for (const FieldSetter& set : fields.desc->setters) {
                set(fields.component, &instance);
            }
        }
    } catch (...) {
        // A setter that refused its value: no half-built copy is left behind.
        GameObject::destroy(root);
        throw;
    }
    // Comes last, when every setter has run; a template whose root is inactive yields an inactive
    // copy.
    root.setActive(root_.active);
    return root;
}

// An empty path means the root, the same rule as in findDesc(), so a path checked while reading
// means the same in the copy. The result is nullptr when the lookup finds nothing.
GameObject* InstanceContext::find(const std::string& path) const {
    if (path.empty()) {
        return &root_;
    }
    Transform* found = root_.transform().find(path);
    return found != nullptr ? &found->gameObject() : nullptr;
}

}  // namespace engine
