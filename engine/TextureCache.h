#pragma once
// TextureCache: the textures one SDL renderer made from Art, by art and pixel size. A picture is
// rasterised at the size it appears on screen, in steps of a quarter octave so that a window resize or a
// camera zoom makes a few sizes rather than one per frame; a size no longer drawn is dropped after a few
// seconds, sooner once the sizes not drawn for a second hold more than kIdleTextureBytes. A size above the
// renderer's largest texture is made smaller, with a log line.

#include "engine/Art.h"

#include <SDL_render.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace engine {

// The parts of a texture that hold any colour, as rectangles in texture coordinates (0..1, v down) that do
// not overlap: runs of kDrawnCell-texel cells, each cut to the coloured texels in it grown by a texel every
// way, so that filtering at the edges reads the same texels. Drawing a quad's texture only over these
// rectangles leaves the same picture: the rest is transparent, which neither blend mode changes anything
// with.
using DrawnParts = std::vector<SDL_FRect>;
constexpr int kDrawnCell = 8;

struct TextureRef {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    // nullptr: drawn on all over (or nearly, so that cutting a quad up would gain nothing).
    const DrawnParts* drawn = nullptr;
    explicit operator bool() const { return texture != nullptr; }
};

// The drawn parts of 32-bit pixels with an alpha channel; nullptr when they cover most of the picture.
[[nodiscard]] std::unique_ptr<DrawnParts> findDrawnParts(const SDL_Surface& pixels);

// Frames a texture may go undrawn before its cache drops it (about five seconds at 60 frames a second).
constexpr std::int64_t kTextureKeepFrames = 300;
// Frames after which an undrawn texture counts as idle (a second): what an animation draws by turns
// within a second is never idle.
constexpr std::int64_t kTextureIdleFrames = 60;
// The pixel bytes (four a texel) idle textures may hold together; beyond them the longest idle go first.
// A scale animation leaves a size per step behind it and a passing background picture one per step of its
// size; without a bound they would stay the whole keep time, however large.
constexpr std::int64_t kIdleTextureBytes = std::int64_t{256} << 10;

// Once a second (at 60 frames a second), destroys the textures of a cache's entries (each with a TextureRef
// ref and the frame it was lastUsed) that have not been drawn for kTextureKeepFrames, then the longest
// idle ones while the idle ones hold more than kIdleTextureBytes.
template <class Entries>
void dropUnusedTextures(Entries& entries, std::int64_t frame) {
    if (frame % 60 != 0) {
        return;
    }
    const auto bytes = [](const auto& entry) { return std::int64_t{entry.ref.width} * entry.ref.height * 4; };
    std::int64_t idle = 0;
    for (auto it = entries.begin(); it != entries.end();) {
        if (frame - it->second.lastUsed > kTextureKeepFrames) {
            SDL_DestroyTexture(it->second.ref.texture);
            it = entries.erase(it);
            continue;
        }
        if (frame - it->second.lastUsed > kTextureIdleFrames) {
            idle += bytes(it->second);
        }
        ++it;
    }
    while (idle > kIdleTextureBytes) {
        auto oldest = entries.end();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (frame - it->second.lastUsed > kTextureIdleFrames &&
                (oldest == entries.end() || it->second.lastUsed < oldest->second.lastUsed)) {
                oldest = it;
            }
        }
        idle -= bytes(oldest->second);
        SDL_DestroyTexture(oldest->second.ref.texture);
        entries.erase(oldest);
    }
}

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer);
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache();

    // The art as a texture where one art pixel covers screenPixelsPerArtPixel screen pixels.
    // An empty ref (logged) when the art cannot be made into a texture.
    TextureRef get(const std::shared_ptr<const Art>& art, float screenPixelsPerArtPixel);
    // A texture from pixels the caller made (kept until clear or the cache ends).
    TextureRef adopt(SDL_Surface* surface);

    // Caps the texture size below what the renderer allows (0: the renderer's own limit only).
    void setMaxTextureSize(int pixels);

    // Marks the start of a frame; sizes unused for a while are dropped here.
    void beginFrame();
    void clear();

    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    // Textures made so far (rasterisations).
    [[nodiscard]] std::uint64_t misses() const { return misses_; }

private:
    struct Entry {
        std::shared_ptr<const Art> art;
        TextureRef ref;
        std::int64_t lastUsed = 0;
        std::unique_ptr<DrawnParts> drawn;  // what ref.drawn points to
    };
    using Key = std::tuple<const Art*, int, int>;

    SDL_Renderer* renderer_;
    int maxWidth_ = 0;
    int maxHeight_ = 0;
    std::map<Key, Entry> entries_;
    std::set<const Art*> warnedTooLarge_;
    std::set<const Art*> warnedFailed_;
    std::int64_t frame_ = 0;
    std::uint64_t misses_ = 0;
    std::vector<SDL_Texture*> adopted_;
};

}  // namespace engine
