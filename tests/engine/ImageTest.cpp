// Decoding pictures that arrive as outside data: PNG and JPEG decode to RGBA pixels, anything else fails
// with a reason.
#include "engine/Image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace {

using engine::Image;

// Bmp is here for the refusal test: a well-formed picture of a kind the decoder must not accept.
enum class Format { Png, Jpeg, Bmp };

// A small picture with known pixels, encoded by SDL_image the way any producer would.
std::string encode(Format format, bool withAlpha) {
    // RGBA32 means the bytes lie in the order R, G, B, A on either endianness, so the loop below
    // can write a channel by its index.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    EXPECT_NE(surface, nullptr);
    const std::array<std::array<Uint8, 4>, 6> colours = {{{255, 0, 0, 255},
                                                          {0, 255, 0, 255},
                                                          {0, 0, 255, 255},
                                                          {255, 255, 255, 128},
                                                          {0, 0, 0, 0},
                                                          {10, 20, 30, 255}}};
    for (int i = 0; i < 6; ++i) {
        // Rows start pitch bytes apart, which may be more than the 12 bytes of three pixels. For i
        // = 4 this gives row 1, column 1: pitch + 4 bytes in.
        auto* row = static_cast<Uint8*>(surface->pixels) + (i / 3) * surface->pitch;
        Uint8* px = row + (i % 3) * 4;
        for (int c = 0; c < 4; ++c) {
            // Without alpha the colours stay and the fourth channel becomes 255, so the fully
            // transparent pixel turns into opaque black.
            px[c] = (c == 3 && !withAlpha)
                        ? 255
                        : colours[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
        }
    }
    // The memory stream cannot grow, so the buffer is made far larger than six pixels need.
    std::vector<char> buffer(1 << 16);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    int result = -1;
    // The 0 passed to the savers keeps the stream open, because its position is still needed
    // below.
    switch (format) {
        case Format::Png:
            result = IMG_SavePNG_RW(surface, rw, 0);
            break;
        case Format::Jpeg:
            result = IMG_SaveJPG_RW(surface, rw, 0, 95);
            break;
        case Format::Bmp:
            result = SDL_SaveBMP_RW(surface, rw, 0);
            break;
    }
    EXPECT_EQ(result, 0) << SDL_GetError();
    // The position after saving is the encoded length; it must be read before the stream is
    // closed.
    const auto size = static_cast<std::size_t>(SDL_RWtell(rw));
    SDL_RWclose(rw);
    SDL_FreeSurface(surface);
    return std::string(buffer.data(), size);
}

TEST(Image, PngDecodesToExactRgbaPixels) {
    std::string error;
    const auto image = Image::decode(encode(Format::Png, true), &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    const std::vector<std::uint8_t> expected = {255, 0,   0,   255, 0, 255, 0, 255, 0,  0,  255, 255,
                                                255, 255, 255, 128, 0, 0,   0, 0,   10, 20, 30,  255};
    // PNG is lossless, so bytes are compared exactly. White at alpha 128 must stay 255, 255, 255,
    // which rules out premultiplied colours.
    EXPECT_EQ(image->pixels, expected);
}

TEST(Image, JpegDecodesToOpaquePixels) {
    std::string error;
    const auto image = Image::decode(encode(Format::Jpeg, false), &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    // JPEG is lossy, so only the size, 3 * 2 * 4 = 24 bytes, and the alpha bytes at 3, 7 and so on
    // up to 23 are checked.
    ASSERT_EQ(image->pixels.size(), 24U);
    for (std::size_t i = 3; i < image->pixels.size(); i += 4) {
        EXPECT_EQ(image->pixels[i], 255);
    }
}

TEST(Image, AnythingElseFailsWithAReason) {
    const std::string png = encode(Format::Png, false);
    std::string corrupt = png;
    // A PNG ends with a 12-byte IEND chunk, so the 20th byte from the end lies in the chunk before
    // it. XOR with a non-zero value is certain to change it.
    corrupt[corrupt.size() - 20] = static_cast<char>(corrupt[corrupt.size() - 20] ^ 0x5A);
    struct Bad {
        std::string name;
        std::string bytes;
    };
    const std::vector<Bad> cases = {
        {"empty", ""},
        {"text", "hello, I am not a picture"},
        {"gif header", "GIF89a\x01\x00\x01\x00"},
        {"bitmap", encode(Format::Bmp, false)},
        {"png signature only", png.substr(0, 8)},
        {"truncated png", png.substr(0, png.size() / 2)},
        {"png with a damaged chunk", corrupt},
        {"jpeg start only", encode(Format::Jpeg, false).substr(0, 4)},
    };
    for (const Bad& bad : cases) {
        std::string error;
        EXPECT_FALSE(Image::decode(bad.bytes, &error)) << bad.name;
        EXPECT_FALSE(error.empty()) << bad.name;
        // The error pointer is optional, so a failure without one must also just return empty.
        EXPECT_FALSE(Image::decode(bad.bytes)) << bad.name;
    }
}

TEST(Image, DecodesOnSeveralThreadsAtOnce) {
    const std::string png = encode(Format::Png, true);
    const std::string jpeg = encode(Format::Jpeg, false);
    std::vector<int> decoded(8, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < decoded.size(); ++t) {
        // t is captured by value because the loop goes on changing it. Each thread writes its own
        // slot of a vector that is not resized, so no lock is needed.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                if (Image::decode(t % 2 == 0 ? png : jpeg)) {
                    ++decoded[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Read after the joins, when the counts are final: 20 successes on each of the 8 threads.
    EXPECT_EQ(decoded, std::vector<int>(8, 20));
}

}  // namespace
