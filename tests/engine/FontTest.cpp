#include "engine/Files.h"
#include "engine/Font.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface draw(TTF_Font* font) {
    return Surface(TTF_RenderUTF8_Blended(font, "Orbs 1,234 x2 Välkommen", SDL_Color{255, 255, 255, 255}));
}

bool samePixels(const SDL_Surface& a, const SDL_Surface& b) {
    if (a.w != b.w || a.h != b.h || a.format->format != b.format->format) {
        return false;
    }
    const auto row = static_cast<std::size_t>(a.w) * a.format->BytesPerPixel;
    for (int y = 0; y < a.h; ++y) {
        if (std::memcmp(static_cast<const char*>(a.pixels) + static_cast<std::ptrdiff_t>(y) * a.pitch,
                        static_cast<const char*>(b.pixels) + static_cast<std::ptrdiff_t>(y) * b.pitch,
                        row) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Only a few sizes stay open; a size asked for beyond them takes over an open font. Text at such a size
// measures and draws exactly as with the font file opened afresh at that size, also for a size that was
// open before, given up, and asked for again.
TEST(FontSizes, ASizeTakenOverFromAnotherDrawsAsTheFileOpenedAtThatSize) {
    const std::shared_ptr<const engine::Font> font = engine::Font::defaultFont();
    const std::optional<std::string> bytes = engine::files::readWhole(font->path());
    ASSERT_TRUE(bytes);
    const int sizes = static_cast<int>(engine::Font::kOpenSizes) + 3;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < sizes; ++i) {
            const int pixelSize = 12 + 7 * i;
            SCOPED_TRACE(testing::Message() << "round " << round << ", " << pixelSize << " px");
            TTF_Font* reused = font->at(pixelSize);
            ASSERT_NE(reused, nullptr);
            const engine::Font fresh(font->path(), *bytes);
            TTF_Font* opened = fresh.at(pixelSize);
            ASSERT_NE(opened, nullptr);
            EXPECT_EQ(TTF_FontHeight(reused), TTF_FontHeight(opened));
            EXPECT_EQ(TTF_FontAscent(reused), TTF_FontAscent(opened));
            EXPECT_EQ(TTF_FontLineSkip(reused), TTF_FontLineSkip(opened));
            int reusedWidth = 0;
            int openedWidth = 0;
            TTF_SizeUTF8(reused, "AV Wave 0123", &reusedWidth, nullptr);
            TTF_SizeUTF8(opened, "AV Wave 0123", &openedWidth, nullptr);
            EXPECT_EQ(reusedWidth, openedWidth);
            const Surface a = draw(reused);
            const Surface b = draw(opened);
            ASSERT_TRUE(a && b);
            EXPECT_TRUE(samePixels(*a, *b));
        }
    }
}
