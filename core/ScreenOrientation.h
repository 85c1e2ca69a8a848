#pragma once
// ScreenOrientation: the game's own two-valued orientation, derived from the picture's pixel size alone
// (never a sensor): Landscape exactly when it is wider than high, so a square screen is Portrait.

namespace core {

enum class ScreenOrientation { Portrait = 0, Landscape = 1 };

}  // namespace core
