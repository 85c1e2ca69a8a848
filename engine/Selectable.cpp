/*
 * Keeps one SelectionState per control and turns changes of it into a tint of an image. The
 * pointer, selection and canvas group callbacks update their flag, if they have one, and go
 * through evaluateAndTransition, which derives the state afresh and calls doStateTransition when
 * it differs. Enabled controls also sit in one shared list, which automatic navigation scans for a
 * neighbour. onEnable puts a control there, and onDisable takes it out and resets its flags.
 */
#include "engine/Selectable.h"

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/CanvasImage.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace engine {

namespace {

// Built on the first call, so it does not depend on the order in which static objects are
// initialised. The pointers do not own their controls, so a control must leave through onDisable
// before it is destroyed.
std::vector<Selectable*>& registry() {
    static std::vector<Selectable*> selectables;
    return selectables;
}

// Vertical directions count y upwards. Right leaves the switch and shares the final return, so a
// value outside the enumeration also gives a unit vector.
glm::vec2 unit(MoveDirection d) {
    switch (d) {
        case MoveDirection::Up:
            return {0.0f, 1.0f};
        case MoveDirection::Down:
            return {0.0f, -1.0f};
        case MoveDirection::Left:
            return {-1.0f, 0.0f};
        case MoveDirection::Right:
            break;
    }
    return {1.0f, 0.0f};
}

Colour colourFor(const ColourBlock& block, SelectionState state) {
    Colour c = block.normalColour;
    switch (state) {
        case SelectionState::Normal:
            break;
        case SelectionState::Highlighted:
            c = block.highlightedColour;
            break;
        case SelectionState::Pressed:
            c = block.pressedColour;
            break;
        case SelectionState::Selected:
            c = block.selectedColour;
            break;
        case SelectionState::Disabled:
            c = block.disabledColour;
            break;
    }
    // The multiplier scales alpha too, and nothing is clamped here: an alpha of 0.5 with a
    // multiplier of 2 becomes 1.
    return Colour{c.r * block.colourMultiplier, c.g * block.colourMultiplier, c.b * block.colourMultiplier,
                  c.a * block.colourMultiplier};
}

}  // namespace

const std::vector<Selectable*>& Selectable::all() {
    return registry();
}

void Selectable::onEnable() {
    if (!registered_) {
        registry().push_back(this);
        registered_ = true;
    }
    // Instant forces the transition even when the state equals the stored one, so the image gets
    // its colour on enabling and not at the first later change.
    evaluateAndTransition(true);
}

void Selectable::onDisable() {
    if (registered_) {
        std::erase(registry(), this);
        registered_ = false;
    }
    if (EventSystem* events = EventSystem::current(); events != nullptr) {
        events->forget(*this);
    }
    instantClearState();
}

void Selectable::setInteractable(bool interactable) {
    if (interactable_ == interactable) {
        return;
    }
    // Stored before the selection is given up, so that a state worked out during that call already
    // comes out as Disabled.
    interactable_ = interactable;
    if (!interactable_ && selected_) {
        if (EventSystem* events = EventSystem::current();
            events != nullptr && events->selectedObject() == &gameObject()) {
            events->setSelectedObject(nullptr);
        }
    }
    evaluateAndTransition();
}

bool Selectable::isInteractable() const {
    return interactable_ && gameObject().activeInHierarchy() && CanvasGroup::interactableOf(gameObject());
}

SelectionState Selectable::computeState() const {
    if (!isInteractable()) {
        return SelectionState::Disabled;
    }
    // A press counts while the pointer is still over the control. Dragging off with the button
    // held shows Selected or Normal, and dragging back shows Pressed again, because pointerDown_
    // stays set until onPointerUp.
    if (pointerDown_ && pointerInside_) {
        return SelectionState::Pressed;
    }
    if (selected_) {
        return SelectionState::Selected;
    }
    if (pointerInside_) {
        return SelectionState::Highlighted;
    }
    return SelectionState::Normal;
}

void Selectable::evaluateAndTransition(bool instant) {
    const SelectionState next = computeState();
    if (next == state_ && !instant) {
        return;
    }
    state_ = next;
    doStateTransition(state_, instant);
}

void Selectable::doStateTransition(SelectionState state, bool instant) {
    CanvasImage* image = targetGraphic.get();
    if (image == nullptr) {
        image = gameObject().getComponent<CanvasImage>();
    }
    if (image == nullptr) {
        return;
    }
    // The running fade is stopped before any new colour is applied; otherwise two tweens, or a
    // tween and a direct setColour, would write to the same image.
    if (tint_) {
        tint_->kill();
        tint_.reset();
    }
    const Colour to = colourFor(colours, state);
    if (instant || colours.fadeDuration <= 0.0f || !gameObject().activeInHierarchy()) {
        image->setColour(to);
        return;
    }
    tint_ = tween::colour(*image, to, colours.fadeDuration);
    tint_->setEase(Ease::Linear).setUnscaled();
}

void Selectable::instantClearState() {
    pointerInside_ = false;
    pointerDown_ = false;
    selected_ = false;
    // Written directly and not through evaluateAndTransition, since the flags have just been
    // cleared and only these two states remain possible.
    state_ = isInteractable() ? SelectionState::Normal : SelectionState::Disabled;
    if (gameObject().activeInHierarchy()) {
        doStateTransition(state_, true);
    }
}

void Selectable::onPointerEnter() {
    pointerInside_ = true;
    evaluateAndTransition();
}

void Selectable::onPointerExit() {
    pointerInside_ = false;
    evaluateAndTransition();
}

void Selectable::onPointerDown() {
    pointerDown_ = true;
    // Selection is requested before the state is worked out. While the press is held inside,
    // Pressed outranks Selected, so the selected colour appears after release.
    if (EventSystem* events = EventSystem::current(); events != nullptr && isInteractable()) {
        events->setSelectedObject(&gameObject());
    }
    evaluateAndTransition();
}

void Selectable::onPointerUp() {
    pointerDown_ = false;
    evaluateAndTransition();
}

void Selectable::onSelect() {
    selected_ = true;
    evaluateAndTransition();
}

void Selectable::onDeselect() {
    selected_ = false;
    evaluateAndTransition();
}

void Selectable::onCanvasGroupChanged() {
    evaluateAndTransition();
}

glm::vec2 Selectable::centre() const {
    if (const auto* rect = gameObject().getComponent<RectTransform>()) {
        const WorldRect r = rect->canvasRect();
        return {(r.minX + r.maxX) * 0.5f, (r.minY + r.maxY) * 0.5f};
    }
    const glm::vec3 p = transform().position();
    return {p.x, p.y};
}

Selectable* Selectable::findSelectable(MoveDirection direction) const {
    if (navigation == NavigationMode::None) {
        return nullptr;
    }
    if (navigation == NavigationMode::Explicit) {
        switch (direction) {
            case MoveDirection::Up:
                return selectOnUp.get();
            case MoveDirection::Down:
                return selectOnDown.get();
            case MoveDirection::Left:
                return selectOnLeft.get();
            case MoveDirection::Right:
                return selectOnRight.get();
        }
        return nullptr;
    }
    // centre() reads canvas rectangles, so layouts are brought up to date before positions are
    // compared.
    Canvas::ensureAllLayouts();
    // The best is far along the direction and near its line: the projection over the squared distance.
    const glm::vec2 from = centre();
    const glm::vec2 dir = unit(direction);
    Selectable* best = nullptr;
    float bestScore = 0.0f;
    for (Selectable* other : registry()) {
        if (other == this || !other->isInteractable() || other->navigation == NavigationMode::None) {
            continue;
        }
        const glm::vec2 to = other->centre() - from;
        const float along = glm::dot(dir, to);
        // Skips controls behind or exactly beside this one. It also drops those with the same
        // centre, which keeps the division below from dividing by zero.
        if (along <= 0.0f) {
            continue;
        }
        // Moving right, a control at offset (100, 0) scores 100 / 10000 = 0.01, and one at (100,
        // 100) scores 100 / 20000 = 0.005, so the aligned one wins. An offset of (50, 50) also
        // scores 0.01; on such a tie the control registered earlier stays.
        const float score = along / glm::dot(to, to);
        if (score > bestScore) {
            bestScore = score;
            best = other;
        }
    }
    return best;
}

void Selectable::registerType(TypeRegistry& types) {
    types.structure<ColourBlock>("ColourBlock")
        .field("normalColour", &ColourBlock::normalColour)
        .field("highlightedColour", &ColourBlock::highlightedColour)
        .field("pressedColour", &ColourBlock::pressedColour)
        .field("selectedColour", &ColourBlock::selectedColour)
        .field("disabledColour", &ColourBlock::disabledColour)
        .field("colourMultiplier", &ColourBlock::colourMultiplier)
        .field("fadeDuration", &ColourBlock::fadeDuration);
    types.enumeration<NavigationMode>("NavigationMode", {{"None", NavigationMode::None},
                                                         {"Automatic", NavigationMode::Automatic},
                                                         {"Explicit", NavigationMode::Explicit}});
    auto builder = types.component<Selectable>("Selectable");
    addSelectableFields(builder);
}

}  // namespace engine
