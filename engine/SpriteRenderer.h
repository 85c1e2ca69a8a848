#pragma once
// SpriteRenderer: draws a Sprite on its object's transform, tinted by a colour, optionally flipped.
// Simple draws the sprite at its own size; Sliced stretches it to size keeping the border corners;
// Tiled repeats it to fill size, cutting the last row and column.

#include "engine/Renderer.h"
#include "engine/Sprite.h"

#include <glm/vec2.hpp>

namespace engine {

class TypeRegistry;

class SpriteRenderer : public Renderer {
public:
    // The content fields (one registration block, in the .cpp).
    static void registerType(TypeRegistry& types);

    enum class DrawMode { Simple, Sliced, Tiled };

    [[nodiscard]] const Sprite& sprite() const { return sprite_; }
    void setSprite(Sprite sprite) { sprite_ = std::move(sprite); }
    // The sprite's art by path (content): loads it (throws LoadError) keeping pivot and pixels per unit.
    [[nodiscard]] std::string spritePath() const;
    void setSpritePath(std::string path);
    [[nodiscard]] float pixelsPerUnit() const { return sprite_.pixelsPerUnit; }
    void setPixelsPerUnit(float pixelsPerUnit) { sprite_.pixelsPerUnit = pixelsPerUnit; }
    [[nodiscard]] glm::vec2 pivot() const { return sprite_.pivot; }
    void setPivot(glm::vec2 pivot) { sprite_.pivot = pivot; }
    [[nodiscard]] Colour color() const { return color_; }
    void setColor(Colour color) { color_ = color; }
    [[nodiscard]] bool flipX() const { return flipX_; }
    void setFlipX(bool flip) { flipX_ = flip; }
    [[nodiscard]] bool flipY() const { return flipY_; }
    void setFlipY(bool flip) { flipY_ = flip; }
    [[nodiscard]] DrawMode drawMode() const { return drawMode_; }
    void setDrawMode(DrawMode mode) { drawMode_ = mode; }
    // The drawn size in world units for Sliced and Tiled (Simple uses the sprite's own size).
    [[nodiscard]] glm::vec2 size() const { return size_; }
    void setSize(glm::vec2 size) { size_ = size; }

    [[nodiscard]] std::optional<WorldRect> worldBounds() const override;
    void draw(DrawContext& context) override;

private:
    [[nodiscard]] glm::vec2 drawnSize() const;

    Sprite sprite_;
    Colour color_ = Colour::white();
    bool flipX_ = false;
    bool flipY_ = false;
    DrawMode drawMode_ = DrawMode::Simple;
    glm::vec2 size_{1.0f};
};

}  // namespace engine
