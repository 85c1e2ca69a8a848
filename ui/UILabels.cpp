/*
 * Collects the labels whose object bears a given name, walking the tree depth first from the root,
 * so a parent comes before its children and repeated names are all kept.
 */
#include "ui/UILabels.h"

#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/Transform.h"

namespace game {

namespace {

void collect(const engine::GameObject& object, std::string_view name, bool includeInactive,
             std::vector<engine::Label*>& out) {
    // The whole branch can be skipped, since nothing below an inactive object is active in the
    // hierarchy.
    if (!includeInactive && !object.activeInHierarchy()) {
        return;
    }
    if (object.name() == name) {
        if (engine::Label* label = object.getComponent<engine::Label>()) {
            out.push_back(label);
        }
    }
    for (const engine::Transform* child : object.transform().children()) {
        collect(child->gameObject(), name, includeInactive, out);
    }
}

}  // namespace

std::vector<engine::Label*> FindLabelsNamed(const engine::GameObject& root, std::string_view name,
                                            bool includeInactive) {
    std::vector<engine::Label*> out;
    collect(root, name, includeInactive, out);
    return out;
}

}  // namespace game
