#pragma once
// PopupBackgroundColorSetter: tints a popup's background with the active palette: its own colour times
// the palette's grid energy colour, channel by channel (alpha included), each time it is enabled.
#include "engine/Colour.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"

namespace engine {
class CanvasImage;
class TypeRegistry;
}  // namespace engine

namespace game {

class PopupBackgroundColorSetter : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    /* CONTENT */
    engine::Colour ownColor = engine::Colour::white();
    engine::ComponentRef<engine::CanvasImage> backgroundImage;

    void onEnable() override;
};

}  // namespace game
