/*
 * Draws sprites and checks the picture by reading single pixels, or checks the draw statistics and
 * the texture counters. With the fixture's camera the world origin falls on pixel (100, 100) and a
 * unit is 20 pixels; world y goes up while pixel y goes down. Most tests place art with square(),
 * draw with frame() and then compare colours at points chosen just inside or outside the expected
 * edges. The texture tests run the driver for many frames instead, because textures are kept and
 * dropped over time.
 */
#include "DrawFixture.h"

#include "support/LogCapture.h"

#include "engine/LoadError.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"

#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using engine::BlendMode;
using engine::Colour;
using engine::GameObject;
using engine::Sprite;
using engine::SpriteRenderer;
using enginetest::Rgba;

class SpriteRendererTest : public enginetest::DrawFixture {
protected:
    // A 1 x 1 unit sprite (100 px at 100 px a unit) of one colour at a world position.
    SpriteRenderer& square(const std::string& fill, glm::vec3 position, const std::string& name = "Square") {
        auto& object = GameObject::create(name);
        object.transform().setPosition(position);
        auto& renderer = object.addComponent<SpriteRenderer>();
        // The name goes into the art's file name as well, so tests with squares of several colours
        // give each its own name.
        renderer.setSprite(Sprite::load(squareSvg(name + ".svg", fill)));
        return renderer;
    }
};

TEST_F(SpriteRendererTest, DrawsTheSpriteWhereTheCameraPutsIt) {
    square("#ff0000", {2.0f, 1.0f, 0.0f});
    frame();
    // Centre (2, 1) is pixel (140, 80); the unit square spans pixels 130..150 and 70..90.
    EXPECT_THAT(at(140, 80), Rgba(255, 0, 0, 255));
    EXPECT_THAT(at(131, 71), Rgba(255, 0, 0, 255));
    EXPECT_THAT(at(149, 89), Rgba(255, 0, 0, 255));
    // The probes above lie 1 pixel inside the edges, these two 3 pixels outside. The last one
    // shows that nothing was drawn at the world origin.
    EXPECT_THAT(at(127, 80), Rgba(0, 0, 0, 255));
    EXPECT_THAT(at(140, 93), Rgba(0, 0, 0, 255));
    EXPECT_THAT(at(100, 100), Rgba(0, 0, 0, 255));
}

TEST_F(SpriteRendererTest, CameraMovesAndZoomsThePicture) {
    square("#ff0000", {2.0f, 1.0f, 0.0f});
    // The camera now looks at the square's centre, which moves it to pixel (100, 100). At 40
    // pixels a unit it spans 80..120, so 81 is inside and 77 outside. The point half a unit right
    // and up lands 20 pixels right and up, at (120, 80).
    camera_->transform().setPosition({2.0f, 1.0f, -10.0f});
    camera_->setOrthographicSize(2.5f);  // 40 px a unit
    frame();
    EXPECT_THAT(at(100, 100), Rgba(255, 0, 0, 255));
    EXPECT_THAT(at(81, 81), Rgba(255, 0, 0, 255));
    EXPECT_THAT(at(77, 100), Rgba(0, 0, 0, 255));
    EXPECT_EQ(camera_->worldToScreenPoint({2.5f, 1.5f, 0.0f}), glm::vec3(120.0f, 80.0f, 0.0f));
    EXPECT_EQ(camera_->screenToWorldPoint({120.0f, 80.0f, 0.0f}), glm::vec3(2.5f, 1.5f, 0.0f));
}

TEST_F(SpriteRendererTest, TintAndPivotAndRotation) {
    auto& renderer = square("#ffffff", {0.0f, 0.0f, 0.0f});
    renderer.setColor(Colour{0.0f, 1.0f, 0.0f, 1.0f});
    // A copy: the changed pivot takes effect when the sprite is set again.
    Sprite sprite = renderer.sprite();
    sprite.pivot = {0.0f, 0.0f};  // the object's origin at the bottom left corner
    renderer.setSprite(sprite);
    renderer.transform().setEulerAngles({0.0f, 0.0f, 90.0f});  // turned a quarter anticlockwise
    frame();
    // Turned about its bottom left corner at the origin, the square now lies left of it: x -1..0, y 0..1.
    EXPECT_THAT(at(90, 90), Rgba(0, 255, 0, 255));
    // Without the turn the square would cover pixels 100..120 by 80..100 and this point would be
    // green.
    EXPECT_THAT(at(110, 90), Rgba(0, 0, 0, 255));
}

TEST_F(SpriteRendererTest, SortingLayerThenOrderDecideWhatIsOnTop) {
    // Layers are listed from the bottom up, so Background lies under Default and Foreground above
    // it.
    engine::SortingLayers::define({"Background", "Default", "Foreground"});
    auto& red = square("#ff0000", {0.0f, 0.0f, 0.0f}, "Red");
    auto& green = square("#00ff00", {0.0f, 0.0f, 0.0f}, "Green");
    auto& blue = square("#0000ff", {0.0f, 0.0f, 0.0f}, "Blue");
    red.setSortingOrder(5);
    green.setSortingOrder(1);
    frame();
    EXPECT_THAT(at(100, 100), Rgba(255, 0, 0, 255)) << "the higher order wins inside a layer";
    blue.setSortingLayer("Foreground");
    blue.setSortingOrder(-100);
    frame();
    EXPECT_THAT(at(100, 100), Rgba(0, 0, 255, 255)) << "a later layer wins whatever the order";
    // Green is now alone in Default, so its order of 1 beats red's 5 in the lower layer.
    red.setSortingLayer("Background");
    blue.setSortingLayer("Background");
    frame();
    EXPECT_THAT(at(100, 100), Rgba(0, 255, 0, 255));
    // The list is set on the class and not on this fixture, so it is put back to one layer for the
    // tests that follow.
    engine::SortingLayers::define({"Default"});
}

TEST_F(SpriteRendererTest, AdditiveBlendingAddsAndAlphaBlendingMixes) {
    auto& red = square("#ff0000", {0.0f, 0.0f, 0.0f}, "Red");
    auto& green = square("#00ff00", {0.0f, 0.0f, 0.0f}, "Green");
    // Green has to be drawn after red, since both blend modes work on what is already there.
    // Adding gives (255, 255, 0); at half alpha each keeps 127.5 of its 255, which rounds to 128.
    green.setSortingOrder(1);
    green.setBlendMode(BlendMode::Additive);
    frame();
    EXPECT_THAT(at(100, 100), Rgba(255, 255, 0, 255));
    green.setBlendMode(BlendMode::Alpha);
    green.setColor(Colour{1.0f, 1.0f, 1.0f, 0.5f});
    frame();
    EXPECT_THAT(at(100, 100), Rgba(128, 128, 0, 255));
    (void)red;
}

TEST_F(SpriteRendererTest, SharedMaterialColourTintsEveryUser) {
    auto material = std::make_shared<engine::Material>("Shared");
    auto& left = square("#ffffff", {-2.0f, 0.0f, 0.0f}, "Left");
    auto& right = square("#ffffff", {2.0f, 0.0f, 0.0f}, "Right");
    left.setSharedMaterial(material);
    right.setSharedMaterial(material);
    // Set once, after both renderers took the material, so the colour has to reach them through
    // the shared object.
    material->setColor(Colour{0.0f, 0.0f, 1.0f, 1.0f});
    frame();
    EXPECT_THAT(at(60, 100), Rgba(0, 0, 255, 255));
    EXPECT_THAT(at(140, 100), Rgba(0, 0, 255, 255));
}

TEST_F(SpriteRendererTest, OffScreenSpritesAreCulledAndSameTextureSpritesShareOneCall) {
    // Ten unit tiles with centres from -4.5 to 4.5 fill pixels 0..200 of the row. The extra square
    // at y 50 would lie 1000 pixels above the centre, so it counts as culled, and the tiles'
    // common art lets them go out in a single draw call.
    for (int i = 0; i < 10; ++i) {
        auto& object = GameObject::create("Tile");
        object.transform().setPosition({static_cast<float>(i) - 4.5f, 0.0f, 0.0f});
        object.addComponent<SpriteRenderer>().setSprite(Sprite::load(squareSvg("tile.svg", "#ffffff")));
    }
    square("#ffffff", {0.0f, 50.0f, 0.0f}, "Far");
    frame();
    const auto& stats = target_->graphics().lastFrame();
    EXPECT_EQ(stats.renderersDrawn, 10);
    EXPECT_EQ(stats.renderersCulled, 1);
    EXPECT_EQ(stats.drawCalls, 1);
}

TEST_F(SpriteRendererTest, FlipMirrorsAboutThePivot) {
    auto& renderer = square("#ffffff", {0.0f, 0.0f, 0.0f});
    renderer.setSprite(
        Sprite::load(writeFile("half.svg",
                               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                               "<rect width=\"50\" height=\"100\" fill=\"#ff0000\"/>"
                               "<rect x=\"50\" width=\"50\" height=\"100\" fill=\"#0000ff\"/></svg>")));
    frame();
    EXPECT_THAT(at(95, 100), Rgba(255, 0, 0, 255));
    EXPECT_THAT(at(105, 100), Rgba(0, 0, 255, 255));
    renderer.setFlipX(true);
    // The pivot is at the centre, so the square stays in place and just its halves change sides.
    frame();
    EXPECT_THAT(at(95, 100), Rgba(0, 0, 255, 255));
    EXPECT_THAT(at(105, 100), Rgba(255, 0, 0, 255));
}

TEST_F(SpriteRendererTest, SlicedKeepsCornersAndTiledRepeats) {
    // A 100 px frame with a 10 px red border around a green middle, stretched to 4 x 2 units.
    auto& renderer = square("#ffffff", {0.0f, 0.0f, 0.0f});
    Sprite sprite = Sprite::load(
        writeFile("frame.svg",
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                  "<rect width=\"100\" height=\"100\" fill=\"#ff0000\"/>"
                  "<rect x=\"10\" y=\"10\" width=\"80\" height=\"80\" fill=\"#00ff00\"/></svg>"));
    sprite.border = {10.0f, 10.0f, 10.0f, 10.0f};
    renderer.setSprite(sprite);
    renderer.setDrawMode(SpriteRenderer::DrawMode::Sliced);
    renderer.setSize({4.0f, 2.0f});
    frame();
    // x -2..2, y -1..1: pixels 60..140, 80..120; the border is 0.1 unit = 2 px.
    EXPECT_THAT(at(61, 100), Rgba(255, 0, 0, 255));
    EXPECT_THAT(at(70, 100), Rgba(0, 255, 0, 255));
    EXPECT_THAT(at(100, 81), Rgba(255, 0, 0, 255));
    EXPECT_THAT(at(130, 100), Rgba(0, 255, 0, 255));

    renderer.setSprite(
        Sprite::load(writeFile("halves.svg",
                               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                               "<rect width=\"50\" height=\"100\" fill=\"#ff0000\"/>"
                               "<rect x=\"50\" width=\"50\" height=\"100\" fill=\"#0000ff\"/></svg>")));
    renderer.setDrawMode(SpriteRenderer::DrawMode::Tiled);
    renderer.setSize({2.5f, 1.0f});
    frame();
    // Tiles of a red and a blue half from the bottom left (-1.25, -0.5): pixels 75, 95, 115; the last is cut
    // at 125 after its red half.
    const int xs[] = {80, 90, 100, 110, 120, 128};
    // 2.5 units are 50 pixels, or two and a half tiles. The first tile is red over 75..85 and blue
    // over 85..95, so 80 reads red and 90 blue; 120 falls in the last red half and 128 lies past
    // the cut, on the black background.
    const std::uint8_t reds[] = {255, 0, 255, 0, 255, 0};
    const std::uint8_t blues[] = {0, 255, 0, 255, 0, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_THAT(at(xs[i], 100), Rgba(reds[i], 0, blues[i], 255)) << "x " << xs[i];
    }
}

TEST_F(SpriteRendererTest, BrokenArtIsALoadErrorNamingTheFile) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Text that is no SVG, an SVG of zero size that is also left open, a PNG signature followed by
    // junk, and a GIF that has nothing but its header.
    const Case cases[] = {
        {"broken.svg", "this is not a picture"},
        {"truncated.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"0\">"},
        {"broken.png", "\x89PNG\r\n\x1a\nnot really"},
        {"picture.gif", "GIF89a"},
    };
    for (const Case& c : cases) {
        const auto path = writeFile(c.name, c.text);
        try {
            (void)Sprite::load(path);
            // Reached if the load did not throw. It records a failure without leaving the loop, so
            // the remaining cases still run.
            ADD_FAILURE() << c.name << " loaded";
        } catch (const engine::LoadError& e) {
            EXPECT_EQ(e.file(), path.lexically_normal().string()) << c.name;
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW((void)Sprite::load(folder_ / "missing.svg"), engine::LoadError);
}

TEST_F(SpriteRendererTest, ArtLargerThanTheRendererTakesIsDrawnSmallerWithOneLogLine) {
    testing_support::LogCapture log;
    // The square needs 80 pixels but a texture may have 8, so the small texture is stretched over
    // pixels 60..140. The second frame is there to show that the warning is not repeated.
    target_->graphics().textures().setMaxTextureSize(8);
    auto& renderer = square("#ff0000", {0.0f, 0.0f, 0.0f});
    renderer.transform().setLocalScale({4.0f, 4.0f, 1.0f});  // 80 pixels on screen
    frame();
    frame();
    EXPECT_THAT(at(100, 100), Rgba(255, 0, 0, 255));
    EXPECT_THAT(at(75, 75), Rgba(255, 0, 0, 255));
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "larger than the renderer's textures"), 1);
}

TEST_F(SpriteRendererTest, TexturesAreMadeOncePerSizeAndDroppedWhenNoLongerDrawn) {
    auto& renderer = square("#ff0000", {0.0f, 0.0f, 0.0f});
    auto& textures = target_->graphics().textures();
    driver_.step(10);
    // The first of the ten frames makes the texture and the other nine reuse it.
    EXPECT_EQ(textures.misses(), 1u);
    camera_->setOrthographicSize(2.5f);  // twice the pixels: a new size
    driver_.step(10);
    EXPECT_EQ(textures.misses(), 2u);
    // The texture of the old size is still kept although it is no longer drawn.
    EXPECT_EQ(textures.size(), 2u);
    renderer.setEnabled(false);
    driver_.runFor(6.0);
    EXPECT_EQ(textures.size(), 0u);
}

// Sizes not drawn for a second may hold only so much together: beyond it the longest idle go at once, not
// after the whole keep time; what is drawn every frame or went idle last stays and is not made again.
TEST_F(SpriteRendererTest, IdleTexturesBeyondTheirBoundGoLongestIdleFirst) {
    auto& textures = target_->graphics().textures();
    const auto big = [&](const std::string& name) -> SpriteRenderer& {
        auto& renderer = square("#00ff00", {0.0f, 0.0f, 0.0f}, name);
        renderer.transform().setLocalScale({8.0f, 8.0f, 1.0f});  // 160 px: a 169 x 169 texture
        return renderer;
    };
    big("Kept");
    std::vector<SpriteRenderer*> hidden{&big("A"), &big("B"), &big("C"), &big("D")};
    driver_.step(2);
    ASSERT_EQ(textures.misses(), 5u);
    constexpr std::int64_t kBytes = 169 * 169 * 4;
    // The numbers below depend on this: the bound holds two of these textures, 228488 bytes, but
    // not three, 342732 bytes.
    static_assert(2 * kBytes <= engine::kIdleTextureBytes && 3 * kBytes > engine::kIdleTextureBytes);
    for (SpriteRenderer* renderer : hidden) {
        renderer->setEnabled(false);  // A first, D last
        // The frames between the hidings give each texture a different time of last use, which
        // makes the order of removal definite.
        driver_.step(10);
    }
    driver_.runFor(2.0);
    EXPECT_EQ(textures.size(), 3u) << "the two idle longest went, the two idle last and the drawn one stay";
    hidden[2]->setEnabled(true);
    hidden[3]->setEnabled(true);
    // C and D come back without a new miss, so their textures were kept. A went first, and showing
    // it again below costs the sixth.
    driver_.step(2);
    EXPECT_EQ(textures.misses(), 5u);
    hidden[0]->setEnabled(true);
    driver_.step(2);
    EXPECT_EQ(textures.misses(), 6u);
    EXPECT_THAT(at(100, 100), Rgba(0, 255, 0, 255));
}

TEST_F(SpriteRendererTest, PngArtDraws) {
    // A 2 x 2 PNG: red, green / blue, white; at 2 px a unit each pixel is half a unit.
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    const std::uint32_t colours[4] = {0xff0000ffu, 0xff00ff00u, 0xffff0000u, 0xffffffffu};  // ABGR in memory
    for (int i = 0; i < 4; ++i) {
        // Rows are addressed through the pitch, as a surface may pad them: i = 3 goes to the
        // second row, 4 bytes in.
        std::memcpy(static_cast<char*>(pixels->pixels) + (i / 2) * pixels->pitch + (i % 2) * 4, &colours[i],
                    4);
    }
    // This test saves its file without writeFile, so it sees to the folder itself.
    if (folder_.empty()) {
        folder_ = testing_support::freshTestFolder("draw");
    }
    ASSERT_EQ(IMG_SavePNG(pixels, (folder_ / "four.png").c_str()), 0);
    SDL_FreeSurface(pixels);
    auto& object = GameObject::create("Png");
    auto& renderer = object.addComponent<SpriteRenderer>();
    renderer.setSprite(Sprite::load(folder_ / "four.png", 0.5f));  // 4 x 4 units
    frame();
    // The picture covers pixels 60..140, 40 for each pixel of the art, with the first row on top.
    // The probes stay 30 pixels away from the seams at 100, where neighbouring colours could mix.
    EXPECT_THAT(at(70, 70), Rgba(255, 0, 0, 255));
    EXPECT_THAT(at(130, 70), Rgba(0, 255, 0, 255));
    EXPECT_THAT(at(70, 130), Rgba(0, 0, 255, 255));
    EXPECT_THAT(at(130, 130), Rgba(255, 255, 255, 255));
}

}  // namespace
