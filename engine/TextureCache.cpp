/*
 * Turns Art into SDL textures sized for the screen and works out which parts of each hold colour.
 * A request is rounded up to a size step, cut to the texture limit, then looked up by art and
 * size; a miss rasterises the art and stores an entry that owns the texture and its drawn parts.
 * Each hit stamps the entry with the frame counter, which beginFrame advances and uses to drop
 * entries left unused. Refs handed out borrow from the entries, so they end when their entry is
 * dropped or clear runs.
 */
#include "engine/TextureCache.h"

#include "engine/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Neighbouring sizes differ by a factor of 2^(1/4), about 1.19, so rounding up costs at most some
// 19% more texels per side.
constexpr float kStepsPerOctave = 4.0f;
// Cutting a quad into the drawn parts pays off only when they leave out a good share of it.
constexpr float kMostlyDrawn = 0.75f;

}  // namespace

// Marks the coloured texels with their neighbours, merges the cells that hold marks into
// rectangles, then trims each rectangle. A picture with no coloured texel gives an empty list, not
// nullptr.
std::unique_ptr<DrawnParts> findDrawnParts(const SDL_Surface& pixels) {
    const SDL_PixelFormat& format = *pixels.format;
    // The loop below reads each texel as one 32-bit word straight from the pixel pointer, so other
    // depths and surfaces that need locking are turned away, as are formats without alpha.
    if (format.BytesPerPixel != 4 || format.Amask == 0 || pixels.w <= 0 || pixels.h <= 0 ||
        SDL_MUSTLOCK(&pixels)) {
        return nullptr;
    }
    const int w = pixels.w;
    const int h = pixels.h;
    // The texels a filtered read of a coloured texel reaches: the texel and its eight neighbours.
    std::vector<std::uint8_t> marked(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    const auto at = [w](int x, int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x;
    };
    for (int y = 0; y < h; ++y) {
        // The pitch is in bytes and may be more than w texels, so rows are stepped through a char
        // pointer.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const char*>(pixels.pixels) + static_cast<std::ptrdiff_t>(y) * pixels.pitch);
        for (int x = 0; x < w; ++x) {
            if ((row[x] & format.Amask) == 0) {
                continue;
            }
            for (int dy = std::max(0, y - 1); dy <= std::min(h - 1, y + 1); ++dy) {
                for (int dx = std::max(0, x - 1); dx <= std::min(w - 1, x + 1); ++dx) {
                    marked[at(dx, dy)] = 1;
                }
            }
        }
    }
    // Rounded up so that a partial cell at the right or bottom edge counts: a width of 20 with
    // cells of 8 gives 3 columns.
    const int columns = (w + kDrawnCell - 1) / kDrawnCell;
    const int rows = (h + kDrawnCell - 1) / kDrawnCell;
    std::vector<std::uint8_t> drawn(static_cast<std::size_t>(columns * rows), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (marked[at(x, y)] != 0) {
                drawn[static_cast<std::size_t>(y / kDrawnCell * columns + x / kDrawnCell)] = 1;
            }
        }
    }
    // Runs of drawn cells per row; a run that continues the same run of the row above lengthens it.
    struct Cells {
        int left, right, top, bottom;  // [left, right) x [top, bottom)
    };
    std::vector<Cells> rects;
    std::vector<std::size_t> above;  // the rectangles that reach the row above
    for (int y = 0; y < rows; ++y) {
        std::vector<std::size_t> reaching;
        for (int x = 0; x < columns;) {
            if (drawn[static_cast<std::size_t>(y * columns + x)] == 0) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < columns && drawn[static_cast<std::size_t>(y * columns + x)] != 0) {
                ++x;
            }
            // Only a run with the same left and right edges lengthens a rectangle. A run over
            // columns 2 to 5 below one over 2 to 4 starts a new one, so each drawn cell belongs to
            // exactly one rectangle.
            const auto same = std::find_if(above.begin(), above.end(), [&](std::size_t i) {
                return rects[i].left == left && rects[i].right == x;
            });
            if (same != above.end()) {
                rects[*same].bottom = y + 1;
                reaching.push_back(*same);
            } else {
                rects.push_back({left, x, y, y + 1});
                reaching.push_back(rects.size() - 1);
            }
        }
        above = std::move(reaching);
    }
    // Each rectangle shrunk to the texels marked inside it: a read outside them takes only clear texels,
    // so the cut edges of a line a few texels wide need not run on to the next cell boundary.
    auto parts = std::make_unique<DrawnParts>();
    long area = 0;
    for (const Cells& c : rects) {
        const int x0 = c.left * kDrawnCell;
        const int x1 = std::min(c.right * kDrawnCell, w);
        const int y0 = c.top * kDrawnCell;
        const int y1 = std::min(c.bottom * kDrawnCell, h);
        // Starts inside out so that the first marked texel sets all four edges. There is at least
        // one, since a cell is drawn only when it holds a marked texel.
        int left = x1, right = x0, top = y1, bottom = y0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (marked[at(x, y)] != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
            }
        }
        area += static_cast<long>(right - left) * (bottom - top);
        parts->push_back({static_cast<float>(left) / static_cast<float>(w),
                          static_cast<float>(top) / static_cast<float>(h),
                          static_cast<float>(right - left) / static_cast<float>(w),
                          static_cast<float>(bottom - top) / static_cast<float>(h)});
    }
    // For a 100x100 picture, more than 7500 texels inside the rectangles gives nullptr; exactly
    // 7500 still gives the parts.
    if (static_cast<float>(area) > kMostlyDrawn * static_cast<float>(w) * static_cast<float>(h)) {
        return nullptr;
    }
    return parts;
}

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    // If the query fails the limits stay 0, which get reads as no limit.
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        maxWidth_ = info.max_texture_width;
        maxHeight_ = info.max_texture_height;
    }
}

// Asks the renderer again instead of lowering the stored limits, so a later call can raise an
// earlier cap. Entries may be larger than the new limit, so all textures go, adopted ones too.
void TextureCache::setMaxTextureSize(int pixels) {
    SDL_RendererInfo info{};
    const bool known = SDL_GetRendererInfo(renderer_, &info) == 0;
    // A limit of 0 means none is known, so a positive request then stands: 2048 against 0 or 8192
    // gives 2048, against 1024 gives 1024.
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

// Refs from get and adopt dangle after this. The warning sets and the miss count stay as they are.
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
    // The negated comparison refuses NaN as well as 0 and negative values.
    if (!art || !(screenPixelsPerArtPixel > 0.0f) || !std::isfinite(screenPixelsPerArtPixel)) {
        return {};
    }
    // Rounds up to the next quarter octave, so 1.5 becomes 2^0.75, about 1.68, and the texture is
    // not smaller than its place on screen unless a cap below applies.
    float scale =
        std::exp2(std::ceil(std::log2(screenPixelsPerArtPixel) * kStepsPerOctave) / kStepsPerOctave);
    if (art->kind() == Art::Kind::Png) {
        scale = std::min(scale, 1.0f);
    }
    int width = std::max(1, static_cast<int>(std::ceil(static_cast<float>(art->width()) * scale)));
    int height = std::max(1, static_cast<int>(std::ceil(static_cast<float>(art->height()) * scale)));
    if ((maxWidth_ > 0 && width > maxWidth_) || (maxHeight_ > 0 && height > maxHeight_)) {
        // One factor for both sides keeps the proportions: 8192x1000 under a limit of 4096 becomes
        // 4096x500.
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
    // Made after the cap, so scales that end at the same size share one entry.
    const Key key{art.get(), width, height};
    if (auto found = entries_.find(key); found != entries_.end()) {
        found->second.lastUsed = frame_;
        return found->second.ref;
    }
    ++misses_;
    SurfacePtr pixels = art->rasterise(width, height);
    SDL_Texture* texture = pixels ? SDL_CreateTextureFromSurface(renderer_, pixels.get()) : nullptr;
    // A failure stores no entry, so the next request for this size tries again; only the log line
    // is held to one per art.
    if (texture == nullptr) {
        if (warnedFailed_.insert(art.get()).second) {
            Log::error("{}: no texture at {}x{}: {}", art->path().string(), width, height, SDL_GetError());
        }
        return {};
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    // The entry holds the art too, so the raw pointer in the key stays valid as long as the entry.
    // Moving the entry into the map leaves the parts at the same address, so ref.drawn still
    // points to them.
    Entry entry{art, TextureRef{texture, pixels->w, pixels->h}, frame_, findDrawnParts(*pixels)};
    entry.ref.drawn = entry.drawn.get();
    const TextureRef ref = entry.ref;
    entries_.emplace(key, std::move(entry));
    return ref;
}

// The surface stays the caller's to free. No drawn parts are worked out, so the ref's drawn is
// nullptr.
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
