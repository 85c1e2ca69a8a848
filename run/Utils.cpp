#include "run/Utils.h"

#include "engine/Image.h"
#include "engine/Log.h"

namespace game::Utils {

engine::Sprite GetSpriteFromBytes(std::string_view bytes) {
    std::string error;
    const std::optional<engine::Image> image = engine::Image::decode(bytes, &error);
    if (!image) {
        engine::Log::warning("A picture could not be read: {}", error);
        return {};
    }
    engine::Sprite sprite;
    sprite.art = engine::Art::fromImage(*image, "picture");
    return sprite;
}

}  // namespace game::Utils
