/*
 * Draws each distinct font, size and text once and hands out the stored texture afterwards.
 * beginFrame advances the frame number that get stamps on entries, and dropUnusedTextures works
 * from those stamps.
 */
#include "engine/TextCache.h"

#include "engine/Art.h"
#include "engine/Log.h"

#include <SDL_ttf.h>

namespace engine {

// Destroying a renderer frees its textures too, so the cache must go before its renderer.
TextCache::~TextCache() {
    for (auto& [key, entry] : entries_) {
        SDL_DestroyTexture(entry.ref.texture);
    }
}

void TextCache::beginFrame() {
    dropUnusedTextures(entries_, ++frame_);
}

TextureRef TextCache::get(const Font& font, int pixelSize, std::string_view text) {
    if (text.empty()) {
        return {};
    }
    if (auto found = entries_.find(Lookup{&font, pixelSize, text}); found != entries_.end()) {
        ++hits_;
        found->second.lastUsed = frame_;
        return found->second.ref;
    }
    ++misses_;
    // The key's own string is what gets drawn, since SDL_ttf needs a terminating null that a view
    // may lack; it is moved into the map only afterwards.
    Key key{&font, pixelSize, std::string(text)};
    TextureRef ref;
    if (TTF_Font* ttf = font.at(pixelSize)) {
        SurfacePtr surface(
            TTF_RenderUTF8_Blended(ttf, std::get<2>(key).c_str(), SDL_Color{255, 255, 255, 255}));
        if (surface) {
            if (SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface.get())) {
                SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
                ref = {texture, surface->w, surface->h};
            }
        }
        if (!ref) {
            Log::error("{}: text \"{}\" not drawn at {} px: {}", font.path().string(), text, pixelSize,
                       SDL_GetError());
        }
    }
    // A failure is kept too, so a broken string is reported once, not every frame.
    entries_.emplace(std::move(key), Entry{ref, frame_});
    return ref;
}

}  // namespace engine
