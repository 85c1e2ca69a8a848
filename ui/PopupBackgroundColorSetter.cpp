/*
 * Recolours the referenced image in onEnable alone, so a palette that changes while the popup is
 * open shows at its next enabling.
 */
#include "ui/PopupBackgroundColorSetter.h"

#include "engine/CanvasImage.h"
#include "engine/TypeRegistry.h"
#include "world/Background.h"

namespace game {

void PopupBackgroundColorSetter::onEnable() {
    engine::CanvasImage* image = backgroundImage.get();
    const Background* background = Background::Instance();
    if (image == nullptr || background == nullptr) {
        return;
    }
    const engine::Colour& palette = background->ColorSet().PlayerGridEnergyColor();
    // The channels multiply: a white ownColor takes the palette colour unchanged, and a red of 0.5
    // over a palette red of 0.8 gives 0.4.
    image->setColour(
        {ownColor.r * palette.r, ownColor.g * palette.g, ownColor.b * palette.b, ownColor.a * palette.a});
}

void PopupBackgroundColorSetter::registerType(engine::TypeRegistry& types) {
    types.component<PopupBackgroundColorSetter>("PopupBackgroundColorSetter")
        .field("ownColor", &PopupBackgroundColorSetter::ownColor)
        .field("backgroundImage", &PopupBackgroundColorSetter::backgroundImage);
}

}  // namespace game
