/*
 * Writes small SVG pictures to disk, each giving its root's size in another way, and compares what
 * engine::Art makes of them with SDL_image's own rendering of the same text. The reference surface
 * is read from memory and the Art from the file, so both see identical bytes. Each Art is then
 * drawn at twice its size to check the scaled result.
 */
#include "support/TestFolder.h"

#include "engine/Art.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Whatever way an SVG's root gives its size, a loaded Art has the size the SVG reader draws it at, and a
// picture drawn at a size keeps its aspect.
TEST(Art, AnSvgHasTheSizeTheReaderDrawsItAt) {
    const std::string body = "><rect x=\"1\" y=\"1\" width=\"8\" height=\"6\" fill=\"#ff0000\"/></svg>";
    const std::string roots[] = {
        "width=\"200\" height=\"240\" viewBox=\"0 0 200 240\"",
        "height='30px' width='12px'",
        "width=\"10.5\" height=\"7.25\"",
        "width=\"1in\" height=\"2cm\"",
        "viewBox=\"0 0 64 16\"",
        "width=\"50%\" height=\"50%\" viewBox=\"0 0 40 20\"",
        "stroke-width=\"3\" width=\"33\" height=\"44\"",
    };
    const std::filesystem::path folder = testing_support::freshTestFolder("art");
    int index = 0;
    for (const std::string& root : roots) {
        SCOPED_TRACE(root);
        const std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root + body;
        const std::filesystem::path file = folder / ("picture" + std::to_string(index++) + ".svg");
        // The unnamed stream closes at the end of this statement, so the whole text is on disk
        // before Art::load reads it.
        std::ofstream(file, std::ios::binary) << text;
        SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
        const engine::SurfacePtr reference(IMG_LoadSVG_RW(rw));
        // IMG_LoadSVG_RW leaves the stream open, so it is closed here.
        SDL_RWclose(rw);
        ASSERT_NE(reference, nullptr);
        const std::shared_ptr<const engine::Art> art = engine::Art::load(file);
        EXPECT_EQ(art->width(), reference->w);
        EXPECT_EQ(art->height(), reference->h);
        const engine::SurfacePtr drawn = art->rasterise(art->width() * 2, art->height() * 2);
        ASSERT_NE(drawn, nullptr);
        EXPECT_NEAR(drawn->w, art->width() * 2, 1);
        EXPECT_NEAR(drawn->h, art->height() * 2, 1);
    }
    engine::Art::clearCache();
}

}  // namespace
