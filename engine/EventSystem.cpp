/*
 * Turns one frame's input into callbacks on selectable controls. The pointer is handled before
 * navigation, so a selection changed by a pointer callback is the one the navigation actions work
 * on in the same frame. The pointer step compares a canvas raycast with the remembered hovered and
 * pressed controls and reports only changes; navigation starts from the selected object, which is
 * held weakly. The hovered and pressed controls are raw pointers, so forget() must be called
 * before such a control goes away.
 */
#include "engine/EventSystem.h"

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Selectable.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <SDL_mouse.h>

namespace engine {

// Climbs from the object through its parents, so a hit on a child graphic reaches the control
// around it. A disabled selectable is passed over and the climb goes on; a null object gives null.
Selectable* selectableOf(GameObject* object) {
    for (Transform* t = object != nullptr ? &object->transform() : nullptr; t != nullptr; t = t->parent()) {
        if (Selectable* s = t->gameObject().getComponent<Selectable>(); s != nullptr && s->enabled()) {
            return s;
        }
    }
    return nullptr;
}

EventSystem* EventSystem::current() {
    return current_;
}

void EventSystem::onEnable() {
    if (current_ == nullptr) {
        current_ = this;
    }
}

// Only the system holding the slot empties it, so disabling a second one leaves current() as it
// was.
void EventSystem::onDisable() {
    if (current_ == this) {
        current_ = nullptr;
    }
}

Selectable* EventSystem::hovered() const {
    return hovered_;
}

bool EventSystem::isPointerOverGameObject(std::int64_t pointerId) const {
    const Input& input = Engine::current().input();
    if (pointerId == MOUSE_POINTER_ID) {
        return Canvas::raycast(input.mousePosition()) != nullptr;
    }
    for (const Touch& touch : input.touches()) {
        if (touch.fingerId == pointerId) {
            return Canvas::raycast(touch.position) != nullptr;
        }
    }
    return false;
}

// A control dropped while held gets neither onPointerUp nor a click when the button is released
// later. The selection is not touched here.
void EventSystem::forget(const Selectable& selectable) {
    if (hovered_ == &selectable) {
        hovered_ = nullptr;
    }
    if (pressed_ == &selectable) {
        pressed_ = nullptr;
    }
}

void EventSystem::setSelectedObject(GameObject* object) {
    GameObject* old = selected_.get();
    if (old == object || selecting_) {
        return;
    }
    // A deselect handler that selects something else would recurse; the first change wins.
    selecting_ = true;
    // Stored before the callbacks, so a handler that asks for selectedObject() already gets the
    // new object.
    selected_ = WeakObject(object);
    if (Selectable* s = old != nullptr ? old->getComponent<Selectable>() : nullptr) {
        s->onDeselect();
    }
    if (Selectable* s = object != nullptr ? object->getComponent<Selectable>() : nullptr) {
        s->onSelect();
    }
    selecting_ = false;
}

void EventSystem::process() {
    processPointer();
    processNavigation();
}

void EventSystem::processPointer() {
    const Input& input = Engine::current().input();
    glm::vec2 position = input.mousePosition();
    bool down = input.mouseButtonHeld(SDL_BUTTON_LEFT);
    bool present = input.lastDevice() == DeviceKind::Mouse;
    if (!input.touches().empty()) {
        const Touch& first = input.touches().front();
        position = first.position;
        // An ended touch counts as released but still gives a position, so the raycast below can
        // find the control under the lifting finger and the click happens in this frame.
        down = first.phase != Touch::Phase::Ended;
        present = true;
    } else if (input.lastDevice() == DeviceKind::Touch) {
        present = false;  // the finger has gone: nothing is under it
    }
    Selectable* under = nullptr;
    if (present) {
        Selectable* candidate = selectableOf(Canvas::raycast(position));
        // A control that is not interactable counts as nothing under the pointer; its parents are
        // not searched for another one.
        under = candidate != nullptr && candidate->isInteractable() ? candidate : nullptr;
    }
    if (under != hovered_) {
        Selectable* left = hovered_;
        // Changed before the callbacks, so hovered() already names the new control inside
        // onPointerExit.
        hovered_ = under;
        if (left != nullptr) {
            left->onPointerExit();
        }
        if (under != nullptr) {
            under->onPointerEnter();
        }
    }
    if (down && !pointerWasDown_) {
        // Reads hovered_ rather than under, because an enter or exit handler may have caused
        // forget() to clear it. Only the frame in which the button goes down gets here, so sliding
        // onto a control with the button held does not press it.
        pressed_ = hovered_;
        if (pressed_ != nullptr) {
            pressed_->onPointerDown();
        }
    } else if (!down && pointerWasDown_) {
        Selectable* released = pressed_;
        pressed_ = nullptr;
        if (released != nullptr) {
            released->onPointerUp();
            // Pressing A, dragging to B and releasing leaves released at A and hovered_ at B: A
            // gets onPointerUp but no click. Both conditions are tested after onPointerUp, since
            // that handler may disable the control or have it forgotten.
            if (released == hovered_ && released->isInteractable()) {
                released->onPointerClick();
            }
        }
    }
    pointerWasDown_ = down;
}

void EventSystem::processNavigation() {
    const Input& input = Engine::current().input();
    GameObject* object = selected_.get();
    Selectable* selected = object != nullptr ? object->getComponent<Selectable>() : nullptr;
    if (selected == nullptr || !selected->isInteractable()) {
        return;
    }
    // A submit ends the step, so a cancel or move pressed in the same frame is ignored; a cancel
    // lets a move follow.
    if (input.pressed("UISubmit")) {
        selected->onSubmit();
        return;
    }
    if (input.pressed("UICancel")) {
        selected->onCancel();
    }
    static constexpr std::pair<const char*, MoveDirection> kMoves[] = {{"UIUp", MoveDirection::Up},
                                                                       {"UIDown", MoveDirection::Down},
                                                                       {"UILeft", MoveDirection::Left},
                                                                       {"UIRight", MoveDirection::Right}};
    // The first pressed action in table order wins. With up and right pressed together only up is
    // tried, even when it finds no neighbour.
    for (const auto& [action, direction] : kMoves) {
        if (input.pressed(action)) {
            if (Selectable* next = selected->findSelectable(direction)) {
                setSelectedObject(&next->gameObject());
            }
            return;
        }
    }
}

void EventSystem::registerType(TypeRegistry& types) {
    types.component<EventSystem>("EventSystem");
}

}  // namespace engine
