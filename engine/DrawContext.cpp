#include "engine/DrawContext.h"

#include "engine/Screen.h"
#include "engine/Transform.h"

namespace engine {

namespace {

SDL_BlendMode toSdl(BlendMode blend) {
    return blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

}  // namespace

DrawContext::DrawContext(SDL_Renderer* renderer, TextureCache& textures, TextCache& texts,
                         SDL_Texture* particleTexture)
    : renderer_(renderer), textures_(textures), texts_(texts), particleTexture_(particleTexture) {}

void DrawContext::setCamera(const Camera& camera) {
    flush();
    camera_ = &camera;
    centre_ = camera.transform().position();
    pixelsPerUnit_ = camera.pixelsPerUnit();
    halfWidth_ = static_cast<float>(Screen::width()) * 0.5f;
    halfHeight_ = static_cast<float>(Screen::height()) * 0.5f;
}

void DrawContext::setScreenSpace(float pixelsPerUnit) {
    flush();
    camera_ = nullptr;
    pixelsPerUnit_ = pixelsPerUnit;
    halfWidth_ = static_cast<float>(Screen::width()) * 0.5f;
    halfHeight_ = static_cast<float>(Screen::height()) * 0.5f;
    centre_ = glm::vec3(halfWidth_ / pixelsPerUnit, halfHeight_ / pixelsPerUnit, 0.0f);
}

void DrawContext::setClip(const SDL_Rect* rect) {
    flush();
    SDL_RenderSetClipRect(renderer_, rect);
}

TextureRef DrawContext::texture(const std::shared_ptr<const Art>& art, float worldUnitsPerArtPixel) {
    return textures_.get(art, worldUnitsPerArtPixel * pixelsPerUnit_);
}

void DrawContext::use(SDL_Texture* texture, BlendMode blend) {
    if (texture != texture_ || blend != blend_) {
        flush();
        texture_ = texture;
        blend_ = blend;
    }
}

void DrawContext::addTriangles(const SDL_Vertex* vertices, int vertexCount, const int* indices,
                               int indexCount) {
    const int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    for (int i = 0; i < indexCount; ++i) {
        indices_.push_back(base + indices[i]);
    }
}

void DrawContext::addQuad(const SDL_Vertex& v0, const SDL_Vertex& v1, const SDL_Vertex& v2,
                          const SDL_Vertex& v3) {
    const int base = static_cast<int>(vertices_.size());
    vertices_.push_back(v0);
    vertices_.push_back(v1);
    vertices_.push_back(v2);
    vertices_.push_back(v3);
    // SDL's software renderer draws a rectangle split along its top-right to bottom-left diagonal with
    // the texture of one corner only; split such quads along the other diagonal (same triangles' area).
    if ((v0.position.x - v2.position.x) * (v0.position.y - v2.position.y) < 0.0f) {
        const int quad[6] = {base + 1, base + 2, base + 3, base + 1, base + 3, base};
        indices_.insert(indices_.end(), quad, quad + 6);
    } else {
        const int quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
        indices_.insert(indices_.end(), quad, quad + 6);
    }
}

void DrawContext::flush() {
    if (indices_.empty()) {
        vertices_.clear();
        return;
    }
    // The blend mode goes with the texture (or the renderer for plain colour) and is taken when the call
    // is queued, so one texture can be drawn both ways in a frame.
    if (texture_ != nullptr) {
        SDL_SetTextureBlendMode(texture_, toSdl(blend_));
    } else {
        // Opaque plain colour blended over the picture gives the colour itself: written without reading
        // what lies below (a software rasteriser fills such a run several times faster).
        const bool opaque =
            blend_ == BlendMode::Alpha && std::all_of(vertices_.begin(), vertices_.end(),
                                                      [](const SDL_Vertex& v) { return v.color.a == 255; });
        SDL_SetRenderDrawBlendMode(renderer_, opaque ? SDL_BLENDMODE_NONE : toSdl(blend_));
    }
    SDL_RenderGeometry(renderer_, texture_, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
    ++drawCalls_;
    verticesDrawn_ += vertices_.size();
    vertices_.clear();
    indices_.clear();
}

void DrawContext::resetCounters() {
    drawCalls_ = 0;
    verticesDrawn_ = 0;
}

}  // namespace engine
