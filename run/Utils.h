#pragma once
// Utils: a sprite made from encoded picture bytes (PNG or JPEG that arrived from outside: achievement
// pictures, avatars): the whole picture, pivot at its centre. An invalid sprite when the bytes do not
// decode.
#include "engine/Sprite.h"

#include <string_view>

namespace game::Utils {

[[nodiscard]] engine::Sprite GetSpriteFromBytes(std::string_view bytes);

}  // namespace game::Utils
