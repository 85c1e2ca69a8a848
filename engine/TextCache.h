#pragma once
// TextCache: rasterised glyph strings of one SDL renderer, by font, pixel size and text. Text is drawn
// white and tinted by vertex colour, so a colour change costs nothing; a label whose text, size and font
// stay the same reuses its textures every frame. Strings not drawn for a few seconds are dropped, sooner
// while those not drawn for a second hold more than kIdleTextureBytes.

#include "engine/Font.h"
#include "engine/TextureCache.h"

#include <SDL_render.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

namespace engine {

class TextCache {
public:
    explicit TextCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;
    ~TextCache();

    // The string as a texture; empty when the text is empty or cannot be drawn (logged).
    TextureRef get(const Font& font, int pixelSize, std::string_view text);
    void beginFrame();

    [[nodiscard]] std::uint64_t misses() const { return misses_; }
    [[nodiscard]] std::uint64_t hits() const { return hits_; }
    [[nodiscard]] std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        TextureRef ref;
        std::int64_t lastUsed = 0;
    };
    using Key = std::tuple<const Font*, int, std::string>;
    // Looked up by a view of the text: a hit allocates nothing.
    using Lookup = std::tuple<const Font*, int, std::string_view>;
    struct KeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            if (std::get<0>(a) != std::get<0>(b)) {
                return std::less<const Font*>()(std::get<0>(a), std::get<0>(b));
            }
            if (std::get<1>(a) != std::get<1>(b)) {
                return std::get<1>(a) < std::get<1>(b);
            }
            return std::string_view(std::get<2>(a)) < std::string_view(std::get<2>(b));
        }
    };

    SDL_Renderer* renderer_;
    std::map<Key, Entry, KeyLess> entries_;
    std::int64_t frame_ = 0;
    std::uint64_t misses_ = 0;
    std::uint64_t hits_ = 0;
};

}  // namespace engine
