#pragma once
// CanvasGroup: one alpha and two flags for everything below an object of a canvas. Alphas multiply down
// the tree; a group that is not interactable makes every selectable below it non-interactable; one that
// does not block the pointer lets pointer hits fall through its elements. ignoreParentGroups stops the
// groups above it from counting.
#include "engine/Component.h"

namespace engine {

class GameObject;
class TypeRegistry;

class CanvasGroup : public Component {
public:
    static void registerType(TypeRegistry& types);

    [[nodiscard]] float alpha() const { return alpha_; }
    void setAlpha(float alpha) { alpha_ = alpha; }
    [[nodiscard]] bool interactable() const { return interactable_; }
    // Tells the selectables below it (Selectable::onCanvasGroupChanged) when the flag changes.
    void setInteractable(bool interactable);
    [[nodiscard]] bool blocksRaycasts() const { return blocksRaycasts_; }
    void setBlocksRaycasts(bool blocks) { blocksRaycasts_ = blocks; }
    [[nodiscard]] bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void setIgnoreParentGroups(bool ignore) { ignoreParentGroups_ = ignore; }

    // What the groups of an object and its ancestors make of it.
    [[nodiscard]] static float alphaOf(const GameObject& object);
    [[nodiscard]] static bool interactableOf(const GameObject& object);
    [[nodiscard]] static bool blocksRaycastsOf(const GameObject& object);

private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace engine
