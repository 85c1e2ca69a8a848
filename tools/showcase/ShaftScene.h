#pragma once
// The shaft's scenery as a gameplay scene shows it, for the scenery's showcase and its benchmark: the
// content's background ("scenery/background": zone palettes, gradient with its flashes, side columns,
// drifting elements, grid band, star field) on the run's camera, which follows a ship climbing in dashes,
// with palette-coloured test walls (a plain and a Special one) held in view.

#include "engine/ContentLibrary.h"

namespace game {
class Background;
class CameraController;
}  // namespace game

namespace showcase {

struct ShaftScene {
    game::Background* background = nullptr;
    game::CameraController* camera = nullptr;
};

// Needs the game's types registered and the content's prefabs archive mounted in library. withWall false
// leaves the test walls and the ship's sprite out (the scenery alone).
ShaftScene buildShaftScene(engine::ContentLibrary& library, bool withWall = true);

}  // namespace showcase
