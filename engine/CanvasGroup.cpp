/*
 * Works out an object's effective alpha, interactability and pointer blocking by walking up
 * through the enabled groups at or above it. Alpha multiplies along the way, while the two flags
 * stop at the first group that says no. Nothing is cached, so a change counts from the next query
 * on; setInteractable also notifies the selectables below.
 */
#include "engine/CanvasGroup.h"

#include "engine/GameObject.h"
#include "engine/Selectable.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

namespace engine {

namespace {

// Walks the enabled groups from the object up, stopping after one that ignores its parents.
template <class F>
void eachGroup(const GameObject& object, F&& visit) {
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        if (const CanvasGroup* group = t->gameObject().getComponent<CanvasGroup>();
            group != nullptr && group->enabled()) {
            // visit runs before the test, so a group that ignores its parents still counts itself.
            if (!visit(*group) || group->ignoreParentGroups()) {
                return;
            }
        }
    }
}

void notifySelectables(Transform& t) {
    for (Selectable* s : t.gameObject().getComponents<Selectable>()) {
        s->onCanvasGroupChanged();
    }
    for (Transform* child : t.children()) {
        notifySelectables(*child);
    }
}

}  // namespace

void CanvasGroup::setInteractable(bool interactable) {
    if (interactable_ == interactable) {
        return;
    }
    // Stored before the walk, so that a selectable asking interactableOf during the notice gets
    // the new value.
    interactable_ = interactable;
    notifySelectables(transform());
}

float CanvasGroup::alphaOf(const GameObject& object) {
    float alpha = 1.0f;
    eachGroup(object, [&](const CanvasGroup& g) {
        // A group at 0.5 inside another at 0.5 gives 0.25; with no group the result stays 1.
        alpha *= g.alpha();
        return true;
    });
    return alpha;
}

bool CanvasGroup::interactableOf(const GameObject& object) {
    bool yes = true;
    eachGroup(object, [&](const CanvasGroup& g) {
        // Plain assignment is enough: the walk goes on only while the answer is true, so a false
        // is not overwritten.
        yes = g.interactable();
        return yes;
    });
    return yes;
}

bool CanvasGroup::blocksRaycastsOf(const GameObject& object) {
    bool yes = true;
    eachGroup(object, [&](const CanvasGroup& g) {
        yes = g.blocksRaycasts();
        return yes;
    });
    return yes;
}

void CanvasGroup::registerType(TypeRegistry& types) {
    types.component<CanvasGroup>("CanvasGroup")
        .property<float, float>("alpha", &CanvasGroup::alpha, &CanvasGroup::setAlpha)
        .property<bool, bool>("interactable", &CanvasGroup::interactable, &CanvasGroup::setInteractable)
        .property<bool, bool>("blocksRaycasts", &CanvasGroup::blocksRaycasts, &CanvasGroup::setBlocksRaycasts)
        .property<bool, bool>("ignoreParentGroups", &CanvasGroup::ignoreParentGroups,
                              &CanvasGroup::setIgnoreParentGroups);
}

}  // namespace engine
