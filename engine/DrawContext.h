#pragma once
// DrawContext: what a renderer gets while the frame is drawn: the camera's mapping from world units to
// screen pixels, textures for art, and the frame's batches. Triangles are collected into one vertex and
// index list per run of equal texture and blend mode; a run ends, and goes to SDL_RenderGeometry in one
// call, when the next renderer needs another texture or blend mode, or at the end of the camera's pass.

#include "engine/Camera.h"
#include "engine/Colour.h"
#include "engine/Renderer.h"
#include "engine/TextureCache.h"

#include <SDL_render.h>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {

class TextCache;

class DrawContext {
public:
    DrawContext(SDL_Renderer* renderer, TextureCache& textures, TextCache& texts,
                SDL_Texture* particleTexture);

    // Sets the camera the next renderers draw for.
    void setCamera(const Camera& camera);
    // Screen-space drawing (canvases): world units are canvas units, pixelsPerUnit pixels each, from the
    // screen's bottom left, y up. camera() must not be asked for while it holds.
    void setScreenSpace(float pixelsPerUnit);
    // Cuts what is drawn next to the rectangle (screen pixels); nullptr draws everywhere again.
    void setClip(const SDL_Rect* rect);
    [[nodiscard]] const Camera& camera() const { return *camera_; }
    // Screen pixels per world unit of the current camera.
    [[nodiscard]] float pixelsPerUnit() const { return pixelsPerUnit_; }
    [[nodiscard]] SDL_FPoint toScreen(glm::vec3 world) const {
        return {(world.x - centre_.x) * pixelsPerUnit_ + halfWidth_,
                halfHeight_ - (world.y - centre_.y) * pixelsPerUnit_};
    }
    [[nodiscard]] SDL_FPoint toScreen(const glm::mat4& localToWorld, glm::vec2 local) const {
        const glm::vec4 world = localToWorld * glm::vec4(local, 0.0f, 1.0f);
        return toScreen(glm::vec3(world));
    }

    /* TEXTURES */
    [[nodiscard]] TextureCache& textures() { return textures_; }
    [[nodiscard]] TextCache& texts() { return texts_; }
    // A texture of the art for drawing it worldUnitsPerArtPixel large (1 / the sprite's pixels per unit).
    TextureRef texture(const std::shared_ptr<const Art>& art, float worldUnitsPerArtPixel);
    // The soft round dot particles use when their material has no texture.
    [[nodiscard]] SDL_Texture* particleTexture() const { return particleTexture_; }

    /* BATCHES */
    // Starts (or continues) the run for this texture (nullptr: plain colour) and blend mode.
    void use(SDL_Texture* texture, BlendMode blend);
    // Vertices in screen pixels; indices count from the first vertex of this call.
    void addTriangles(const SDL_Vertex* vertices, int vertexCount, const int* indices, int indexCount);
    // Corners in order around the quad (two triangles 0-1-2 and 0-2-3).
    void addQuad(const SDL_Vertex& v0, const SDL_Vertex& v1, const SDL_Vertex& v2, const SDL_Vertex& v3);
    // Sends the current run to SDL.
    void flush();

    [[nodiscard]] int drawCalls() const { return drawCalls_; }
    [[nodiscard]] std::size_t verticesDrawn() const { return verticesDrawn_; }
    void resetCounters();

private:
    SDL_Renderer* renderer_;
    TextureCache& textures_;
    TextCache& texts_;
    SDL_Texture* particleTexture_;
    const Camera* camera_ = nullptr;
    glm::vec3 centre_{0.0f};
    float pixelsPerUnit_ = 1.0f;
    float halfWidth_ = 0.0f;
    float halfHeight_ = 0.0f;

    SDL_Texture* texture_ = nullptr;
    BlendMode blend_ = BlendMode::Alpha;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    int drawCalls_ = 0;
    std::size_t verticesDrawn_ = 0;
};

// Clamped and rounded to 8-bit channels.
inline SDL_Color toSdl(const Colour& c) {
    const auto channel = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// An SDL vertex from a screen point, a colour and a texture coordinate.
inline SDL_Vertex makeVertex(SDL_FPoint position, SDL_Color color, float u = 0.0f, float v = 0.0f) {
    return SDL_Vertex{position, color, SDL_FPoint{u, v}};
}

}  // namespace engine
