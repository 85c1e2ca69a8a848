#pragma once
// Template: an object tree read from content: each object's name, tag, layer,
// active flag, local transform, components with their field values, and children; an object may also
// be an instance of another template. instantiate builds a fresh copy that is the same as building the
// objects in code: the tree is made inactive, every component is added and its fields set, object
// references are bound to the copy's own objects, and only then is the root activated, so awake and
// onEnable see the content's values.
//
// A template file (one per template, named for it):
//   {
//     "name": "Spear", "tag": "Obstacle", "layer": 3, "active": true,
//     "transform": {"position": [0, 1], "rotation": 90, "scale": [1, 2]},
//     "components": [{"type": "Spinner", "speed": 45}],
//     "children": [{"name": "Tip", ...}, {"template": "spark", "name": "Spark"}]
//   }
// position and scale take two or three numbers (scale also one); rotation is degrees about z, or three
// Euler angles in degrees. Every key is optional; the name defaults to the template's name.
//
// A placement ({"template": ...}, also as a file's root, which makes the file a variant) takes a name,
// an active flag and a transform, components added to the placed root after its own, and overrides:
// field values for components of the placed tree, by the object's path from the placed root ("" is the
// root) and the component's type:
//   {"template": "ships/ship", "name": "Ship fb01",
//    "components": [{"type": "Spinner", "speed": 90}],
//    "overrides": {"Visual/Trail": {"TrailRenderer": {"startColor": "#B39DFF"}}}}
// Object references in both are paths from the placed root. Overrides are set after the placed
// template's own values, an outer variant's after an inner one's.

#include "engine/TypeRegistry.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine {

class ContentLibrary;
class Transform;

class Template {
public:
    struct ComponentDesc {
        const TypeInfo* type = nullptr;
        std::vector<FieldSetter> setters;
    };
    // Field values a placement sets on one component of the tree it places.
    struct Override {
        std::string path;                       // from the placed root; "" is the root
        const ComponentDesc* target = nullptr;  // in the placed template (immutable once read)
        ComponentDesc fields;
    };
    struct ObjectDesc {
        std::string name;
        std::string tag;
        int layer = 0;
        bool active = true;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        // A placement's: the components it adds to the placed root.
        std::vector<ComponentDesc> components;
        std::vector<ObjectDesc> children;
        // An instance of this template (its root takes the name, transform and active flag above).
        std::shared_ptr<const Template> instanceOf;
        std::vector<Override> overrides;

        // The plain object this builds from: itself, or the root a placement's chain of templates ends
        // in (whose children and first components every instance has).
        [[nodiscard]] const ObjectDesc& basis() const {
            return instanceOf ? instanceOf->root().basis() : *this;
        }
    };

    // Reads a template from its parsed file. References to other templates and records are resolved
    // through the reader's library. Throws LoadError.
    static std::shared_ptr<Template> read(std::string name, const Value& file, ContentReader& reader);

    [[nodiscard]] const std::string& name() const { return name_; }
    // The content file it came from ("segments/standard_a.json").
    [[nodiscard]] const std::string& file() const { return file_; }
    [[nodiscard]] const ObjectDesc& root() const { return root_; }
    // False while its file is being read (seen only through a reference cycle).
    [[nodiscard]] bool ready() const { return ready_; }
    // Objects one instance makes (nested templates included).
    [[nodiscard]] std::size_t objectCount() const;

    // A fresh copy at a world position and rotation, a child of parent when one is given (its scale
    // stays the template's local scale). Main thread only.
    GameObject& instantiate(glm::vec3 position, glm::quat rotation, Transform* parent = nullptr) const;
    // A fresh copy at the template's own local transform under parent (or as a root).
    GameObject& instantiate(Transform* parent = nullptr) const;

private:
    friend class ContentLibrary;
    friend class SceneManager;
    Template() = default;
    void readInto(std::string name, const Value& file, ContentReader& reader);

    std::string name_;
    std::string file_;
    ObjectDesc root_;
    bool ready_ = false;  // false while its file is being read (a reference cycle sees it so)
};

// The engine-wide spelling: instantiate(template, position, rotation, parent).
inline GameObject& instantiate(const Template& original, glm::vec3 position, glm::quat rotation,
                               Transform* parent = nullptr) {
    return original.instantiate(position, rotation, parent);
}

// The copy being built, for object references: resolves a path of child names from its root.
class InstanceContext {
public:
    explicit InstanceContext(GameObject& root) : root_(root) {}
    [[nodiscard]] GameObject* find(const std::string& path) const;

private:
    GameObject& root_;
};

}  // namespace engine
