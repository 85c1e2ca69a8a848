#pragma once
// The colours obstacle visuals are drawn in: a main colour (the walls) and a tint (their glowing edges),
// each with a normal entry and a special one for segments of the Special group. The palette sets them when
// it changes; visuals read them through their colour toggle.

#include "engine/Colour.h"

namespace game {

struct ObstacleColors {
    engine::Colour main{0.93f, 0.28f, 0.42f, 1.0f};
    engine::Colour tint{1.0f, 0.78f, 0.52f, 1.0f};
    engine::Colour specialMain{0.42f, 0.86f, 1.0f, 1.0f};
    engine::Colour specialTint{0.92f, 1.0f, 1.0f, 1.0f};

    [[nodiscard]] engine::Colour mainFor(bool special) const { return special ? specialMain : main; }
    [[nodiscard]] engine::Colour tintFor(bool special) const { return special ? specialTint : tint; }

    // The colours in use; the palette writes them.
    static ObstacleColors& current() {
        static ObstacleColors colors;
        return colors;
    }
};

}  // namespace game
