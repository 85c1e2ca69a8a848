#include "engine/TextureCache.h"

#include "engine/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kStepsPerOctave = 4.0f;

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        maxWidth_ = info.max_texture_width;
        maxHeight_ = info.max_texture_height;
    }
}

void TextureCache::setMaxTextureSize(int pixels) {
    SDL_RendererInfo info{};
    const bool known = SDL_GetRendererInfo(renderer_, &info) == 0;
    const auto cap = [pixels](int limit) {
        return pixels > 0 && (limit <= 0 || pixels < limit) ? pixels : limit;
    };
    maxWidth_ = cap(known ? info.max_texture_width : 0);
    maxHeight_ = cap(known ? info.max_texture_height : 0);
    clear();
}

TextureCache::~TextureCache() {
    clear();
}

void TextureCache::clear() {
    for (auto& [key, entry] : entries_) {
        SDL_DestroyTexture(entry.ref.texture);
    }
    entries_.clear();
    for (SDL_Texture* texture : adopted_) {
        SDL_DestroyTexture(texture);
    }
    adopted_.clear();
}

void TextureCache::beginFrame() {
    dropUnusedTextures(entries_, ++frame_);
}

TextureRef TextureCache::get(const std::shared_ptr<const Art>& art, float screenPixelsPerArtPixel) {
    if (!art || !(screenPixelsPerArtPixel > 0.0f) || !std::isfinite(screenPixelsPerArtPixel)) {
        return {};
    }
    float scale =
        std::exp2(std::ceil(std::log2(screenPixelsPerArtPixel) * kStepsPerOctave) / kStepsPerOctave);
    if (art->kind() == Art::Kind::Png) {
        scale = std::min(scale, 1.0f);
    }
    int width = std::max(1, static_cast<int>(std::ceil(static_cast<float>(art->width()) * scale)));
    int height = std::max(1, static_cast<int>(std::ceil(static_cast<float>(art->height()) * scale)));
    if ((maxWidth_ > 0 && width > maxWidth_) || (maxHeight_ > 0 && height > maxHeight_)) {
        const float fit =
            std::min(maxWidth_ > 0 ? static_cast<float>(maxWidth_) / static_cast<float>(width) : 1.0f,
                     maxHeight_ > 0 ? static_cast<float>(maxHeight_) / static_cast<float>(height) : 1.0f);
        const int fittedWidth = std::max(1, static_cast<int>(static_cast<float>(width) * fit));
        const int fittedHeight = std::max(1, static_cast<int>(static_cast<float>(height) * fit));
        if (warnedTooLarge_.insert(art.get()).second) {
            Log::warning("{}: {}x{} is larger than the renderer's textures ({}x{}); drawn at {}x{}",
                         art->path().string(), width, height, maxWidth_, maxHeight_, fittedWidth,
                         fittedHeight);
        }
        width = fittedWidth;
        height = fittedHeight;
    }
    const Key key{art.get(), width, height};
    if (auto found = entries_.find(key); found != entries_.end()) {
        found->second.lastUsed = frame_;
        return found->second.ref;
    }
    ++misses_;
    SurfacePtr pixels = art->rasterise(width, height);
    SDL_Texture* texture = pixels ? SDL_CreateTextureFromSurface(renderer_, pixels.get()) : nullptr;
    if (texture == nullptr) {
        if (warnedFailed_.insert(art.get()).second) {
            Log::error("{}: no texture at {}x{}: {}", art->path().string(), width, height, SDL_GetError());
        }
        return {};
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    Entry entry{art, TextureRef{texture, pixels->w, pixels->h}, frame_};
    const TextureRef ref = entry.ref;
    entries_.emplace(key, std::move(entry));
    return ref;
}

TextureRef TextureCache::adopt(SDL_Surface* surface) {
    SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
    if (texture == nullptr) {
        return {};
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    adopted_.push_back(texture);
    return {texture, surface->w, surface->h};
}

}  // namespace engine
