/*
 * Overrides single directions of a selectable's navigation while keeping the others. Both link
 * functions first freeze the present navigation into explicit targets and then replace the ones
 * they own, so that order matters.
 */
#include "ui/ListNavigation.h"

#include "engine/Selectable.h"

namespace game {

namespace {

engine::ComponentRef<engine::Selectable> refTo(engine::Selectable* selectable) {
    engine::ComponentRef<engine::Selectable> ref;
    if (selectable != nullptr) {
        ref.component = engine::WeakComponent<engine::Selectable>(*selectable);
    }
    return ref;
}

// Turns automatic navigation into explicit targets without changing where it leads.
void makeExplicit(engine::Selectable& selectable) {
    if (selectable.navigation == engine::Selectable::NavigationMode::Explicit) {
        // Targets that are already explicit are kept, so linking the same item again does not lose
        // earlier links.
        return;
    }
    const bool automatic = selectable.navigation == engine::Selectable::NavigationMode::Automatic;
    // Automatic targets are looked up while the mode is still automatic, as they stand at this
    // moment; later layout changes do not move them. In the remaining modes all four directions
    // become empty.
    selectable.selectOnUp = refTo(automatic ? selectable.findSelectable(engine::MoveDirection::Up) : nullptr);
    selectable.selectOnDown =
        refTo(automatic ? selectable.findSelectable(engine::MoveDirection::Down) : nullptr);
    selectable.selectOnLeft =
        refTo(automatic ? selectable.findSelectable(engine::MoveDirection::Left) : nullptr);
    selectable.selectOnRight =
        refTo(automatic ? selectable.findSelectable(engine::MoveDirection::Right) : nullptr);
    selectable.navigation = engine::Selectable::NavigationMode::Explicit;
}

}  // namespace

void LinkFirstListItem(engine::Selectable& first, engine::Selectable* second, engine::Selectable* back) {
    makeExplicit(first);
    if (back != nullptr) {
        first.selectOnUp = refTo(back);
        first.selectOnLeft = refTo(back);
    }
    // For a list of one item, right keeps the target it had.
    if (second != nullptr) {
        first.selectOnRight = refTo(second);
    }
}

void LinkBackButton(engine::Selectable& back, engine::Selectable& item) {
    makeExplicit(back);
    back.selectOnDown = refTo(&item);
    back.selectOnRight = refTo(&item);
}

}  // namespace game
