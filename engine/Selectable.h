#pragma once
// Selectable: a control of a canvas that the pointer and the event system's selection reach. Its state
// follows its interactability (its own flag and the canvas groups above it), the pointer over it or
// pressed on it, and the selection: Disabled, Pressed, Selected, Highlighted, Normal, in that priority.
// Each change of state runs doStateTransition, which by default tints the target image with the colour
// block (faded over fadeDuration on unscaled time). Navigation finds the next control up, down, left or
// right: Explicit takes the named ones, Automatic the nearest interactable control in that direction.
#include "engine/Colour.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Tween.h"

#include <glm/vec2.hpp>

#include <vector>

namespace engine {

class CanvasImage;
class TypeRegistry;

struct ColourBlock {
    Colour normalColour = Colour::white();
    Colour highlightedColour = Colour::fromRgb(0xf5f5f5);
    Colour pressedColour = Colour::fromRgb(0xc8c8c8);
    Colour selectedColour = Colour::fromRgb(0xf5f5f5);
    Colour disabledColour = Colour::fromRgb(0xc8c8c8, 0.5f);
    float colourMultiplier = 1.0f;
    float fadeDuration = 0.1f;
};

enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

enum class MoveDirection { Up, Down, Left, Right };

class Selectable : public Component {
public:
    static void registerType(TypeRegistry& types);
    // The fields every selectable has, for the registration blocks of the selectables.
    template <class Builder>
    static Builder& addSelectableFields(Builder& builder);

    enum class NavigationMode { None, Automatic, Explicit };

    ColourBlock colours;
    ComponentRef<CanvasImage> targetGraphic;
    NavigationMode navigation = NavigationMode::Automatic;
    ComponentRef<Selectable> selectOnUp;
    ComponentRef<Selectable> selectOnDown;
    ComponentRef<Selectable> selectOnLeft;
    ComponentRef<Selectable> selectOnRight;

    [[nodiscard]] bool interactable() const { return interactable_; }
    void setInteractable(bool interactable);
    // Its own flag, the canvas groups above it, and its object active.
    [[nodiscard]] bool isInteractable() const;
    [[nodiscard]] SelectionState currentState() const { return state_; }
    [[nodiscard]] bool isPointerInside() const { return pointerInside_; }

    // The control navigation moves to from here; nullptr for none.
    [[nodiscard]] Selectable* findSelectable(MoveDirection direction) const;
    // Where it sits (its rectangle's centre, canvas units), for automatic navigation.
    [[nodiscard]] glm::vec2 centre() const;

    /* EVENTS (the event system calls them) */
    virtual void onPointerEnter();
    virtual void onPointerExit();
    virtual void onPointerDown();
    virtual void onPointerUp();
    virtual void onPointerClick() {}
    virtual void onSelect();
    virtual void onDeselect();
    virtual void onSubmit() {}
    virtual void onCancel() {}
    // A canvas group above it changed its interactable flag.
    virtual void onCanvasGroupChanged();

    // Enabled selectables on active objects.
    [[nodiscard]] static const std::vector<Selectable*>& all();
    void onEnable() override;
    void onDisable() override;

protected:
    // Shows a state; instant skips the fade.
    virtual void doStateTransition(SelectionState state, bool instant);
    // Drops pointer and press and shows Normal at once (when disabled).
    virtual void instantClearState();
    // Works out the state again and shows it when it changed.
    void evaluateAndTransition(bool instant = false);
    [[nodiscard]] bool hasSelection() const { return selected_; }

private:
    [[nodiscard]] SelectionState computeState() const;

    bool interactable_ = true;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool selected_ = false;
    bool registered_ = false;
    SelectionState state_ = SelectionState::Normal;
    TweenPtr tint_;
};

template <class Builder>
Builder& Selectable::addSelectableFields(Builder& builder) {
    return builder.template field<ColourBlock>("colours", &Selectable::colours)
        .template field<ComponentRef<CanvasImage>>("targetGraphic", &Selectable::targetGraphic)
        .template field<NavigationMode>("navigation", &Selectable::navigation)
        .template field<ComponentRef<Selectable>>("selectOnUp", &Selectable::selectOnUp)
        .template field<ComponentRef<Selectable>>("selectOnDown", &Selectable::selectOnDown)
        .template field<ComponentRef<Selectable>>("selectOnLeft", &Selectable::selectOnLeft)
        .template field<ComponentRef<Selectable>>("selectOnRight", &Selectable::selectOnRight)
        .template property<bool, bool>("interactable", &Selectable::interactable,
                                       &Selectable::setInteractable);
}

}  // namespace engine
