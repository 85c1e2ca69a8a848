/*
 * Watches the event system's selection by polling it once per update and fires an event with the
 * old and new object when it differs. The first controller to awake becomes the shared instance,
 * and only that one clears it when destroyed.
 */
#include "ui/NavigationController.h"

#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"

namespace game {

namespace {

engine::GameObject* currentSelection() {
    const engine::EventSystem* events = engine::EventSystem::current();
    return events != nullptr ? events->selectedObject() : nullptr;
}

}  // namespace

void NavigationController::awake() {
    if (instance_ == nullptr) {
        instance_ = this;
    }
}

void NavigationController::onDestroy() {
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

void NavigationController::start() {
    previousSelectedObject_ = engine::WeakObject(currentSelection());
}

void NavigationController::update() {
    engine::GameObject* now = currentSelection();
    engine::GameObject* before = previousSelectedObject_.get();
    if (now != before) {
        // Stored before the event fires, so a selection changed by a listener is noticed at the
        // next update. Either argument may be null.
        previousSelectedObject_ = engine::WeakObject(now);
        OnSelectedObjectChanged.fire(before, now);
    }
}

void NavigationController::registerType(engine::TypeRegistry& types) {
    types.component<NavigationController>("NavigationController");
}

}  // namespace game
