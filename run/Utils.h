#pragma once
// Utils: a sprite made from encoded picture bytes (PNG or JPEG that arrived from outside: achievement
// pictures, avatars): the whole picture, pivot at its centre. An invalid sprite when the bytes do not
// decode, or when they or the picture they claim are larger than pictures of people and trophies are.
#include "engine/Sprite.h"

#include <cstddef>
#include <cstdint>

#include <string_view>

namespace engine {
struct Image;
}

namespace game::Utils {

inline constexpr std::size_t MAX_PICTURE_BYTES = std::size_t{1} << 20;
inline constexpr std::int64_t MAX_PICTURE_PIXELS = std::int64_t{1024} * 1024;

[[nodiscard]] engine::Sprite GetSpriteFromBytes(std::string_view bytes);
// The same from pixels already decoded.
[[nodiscard]] engine::Sprite GetSpriteFromImage(const engine::Image& image);

}  // namespace game::Utils
