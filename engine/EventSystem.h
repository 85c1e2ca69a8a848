#pragma once
// EventSystem: routes the user's input to the controls of the canvases, once a frame. The pointer (the
// mouse, or the first touch) enters and leaves controls, presses them and clicks them on release over
// the same control; what a pointer hit finds first (Canvas::raycast: the top canvas, the last-drawn
// element) takes it, so an overlay image blocks the controls under it. The actions "UIUp", "UIDown",
// "UILeft" and "UIRight" move the selection along the selected control's navigation; "UISubmit"
// submits it and "UICancel" tells it of a cancel. One selected object at a time; the first event
// system enabled is current().
#include "engine/Component.h"
#include "engine/WeakHandle.h"

#include <glm/vec2.hpp>

#include <cstdint>

namespace engine {

class GameObject;
class Selectable;
class TypeRegistry;

class EventSystem : public Component {
public:
    static void registerType(TypeRegistry& types);

    [[nodiscard]] static EventSystem* current();

    [[nodiscard]] GameObject* selectedObject() const { return selected_.get(); }
    // Deselects the old selection and selects the new one (nullptr clears).
    void setSelectedObject(GameObject* object);
    // The control under the pointer, if any.
    [[nodiscard]] Selectable* hovered() const;
    // Whether a pointer is over an element that takes pointer hits (a control, or an image that blocks
    // what lies below it): the mouse for pointerId -1, else the touch with that finger id (false when
    // that finger is not on the screen).
    [[nodiscard]] bool isPointerOverGameObject(std::int64_t pointerId = MOUSE_POINTER_ID) const;
    static constexpr std::int64_t MOUSE_POINTER_ID = -1;

    // Drops a control leaving the tree (its object deactivated or destroyed).
    void forget(const Selectable& selectable);

    // The pointer and navigation of one frame (update calls it; tests may call it directly).
    void process();

    void onEnable() override;
    void onDisable() override;
    void update() override { process(); }

private:
    void processPointer();
    void processNavigation();

    WeakObject selected_;
    Selectable* hovered_ = nullptr;
    Selectable* pressed_ = nullptr;
    bool pointerWasDown_ = false;
    bool selecting_ = false;
    static inline EventSystem* current_ = nullptr;
};

// The selectable an object is, or the nearest above it; nullptr for none.
Selectable* selectableOf(GameObject* object);

}  // namespace engine
