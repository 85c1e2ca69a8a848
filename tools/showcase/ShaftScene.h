#pragma once
// The shaft's scenery as a gameplay scene shows it, built in code for the scenery's showcase and its
// benchmark: the zone palettes from content, the camera's clear colour, the background gradient with its
// flashes, a scrolling grid band, the star field, and a palette-coloured test wall with a ship, on a
// camera that climbs the shaft.

#include "engine/ContentLibrary.h"

namespace game {
class Background;
}

namespace showcase {

struct ShaftScene {
    game::Background* background = nullptr;
};

// Needs the game's types registered and the content's prefabs archive mounted in library. withWall false
// leaves the test wall and ship out (the scenery alone).
ShaftScene buildShaftScene(engine::ContentLibrary& library, bool withWall = true);

}  // namespace showcase
