/*
 * Works out a sprite's size: rect() picks the region in art pixels, and worldSize() divides it by
 * the pixels per unit.
 */
#include "engine/Sprite.h"

namespace engine {

Sprite Sprite::load(const std::filesystem::path& path, float pixelsPerUnit, glm::vec2 pivot) {
    Sprite sprite;
    sprite.art = Art::load(path);
    sprite.pixelsPerUnit = pixelsPerUnit;
    sprite.pivot = pivot;
    return sprite;
}

glm::vec4 Sprite::rect() const {
    if (region.z > 0.0f && region.w > 0.0f) {
        return region;
    }
    if (!art) {
        return glm::vec4(0.0f);
    }
    return {0.0f, 0.0f, static_cast<float>(art->width()), static_cast<float>(art->height())};
}

glm::vec2 Sprite::worldSize() const {
    const glm::vec4 r = rect();
    // A zero or negative scale falls back to 100, which keeps the division finite.
    const float ppu = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    return {r.z / ppu, r.w / ppu};
}

}  // namespace engine
