/*
 * Draws lines, trails and textured or coloured meshes and compares single pixels with the expected
 * colours. The view maps world (x, y) to pixel (100 + 20x, 100 - 20y), and expected positions
 * follow from that. Materials are shared with the renderers, so several tests change one between
 * two frames and expect the next frame to show it without touching the renderer. Trails depend on
 * the order of moves and frames, since a position is recorded only when a frame runs while the
 * object is there.
 */
#include "DrawFixture.h"

#include "engine/LineRenderer.h"
#include "engine/MeshRenderer.h"
#include "engine/Time.h"
#include "engine/TrailRenderer.h"
#include "engine/Transform.h"

namespace {

using engine::Colour;
using engine::GameObject;
using engine::LineRenderer;
using engine::Material;
using engine::MeshRenderer;
using engine::TrailRenderer;
using enginetest::Rgba;

class StripTest : public enginetest::DrawFixture {
protected:
    // Red fills the left half of the texture (u below 0.5) and blue the right, so a shift or a
    // repeat along u shows up as a swapped colour.
    std::shared_ptr<Material> halvesMaterial() {
        auto material = std::make_shared<Material>("Halves");
        material->setMainTexture(engine::Art::load(
            writeFile("halves.svg",
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                      "<rect width=\"50\" height=\"100\" fill=\"#ff0000\"/>"
                      "<rect x=\"50\" width=\"50\" height=\"100\" fill=\"#0000ff\"/></svg>")));
        return material;
    }
};

TEST_F(StripTest, LineHasItsWidthAndRunsFromStartToEndColour) {
    auto& line = GameObject::create("Line").addComponent<LineRenderer>();
    line.setPositions({{-4.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}});
    line.setStartWidth(1.0f);
    line.setEndWidth(1.0f);
    line.setStartColor(Colour{1.0f, 0.0f, 0.0f, 1.0f});
    line.setEndColor(Colour{0.0f, 0.0f, 1.0f, 1.0f});
    frame();
    // x -4..4 is pixels 20..180; the width spans pixels 90..110.
    EXPECT_THAT(at(22, 100), Rgba(250, 0, 5, 255));
    EXPECT_THAT(at(100, 100), Rgba(128, 0, 127, 255));
    EXPECT_THAT(at(178, 100), Rgba(5, 0, 250, 255));
    // Eight pixels off the centre line the colour is the same as on it: it changes along the line,
    // not across.
    EXPECT_THAT(at(100, 92), Rgba(128, 0, 127, 255));
    EXPECT_THAT(at(100, 87), Rgba(0, 0, 0, 255));
    EXPECT_THAT(at(100, 113), Rgba(0, 0, 0, 255));
}

TEST_F(StripTest, LocalSpaceLineMovesWithItsObjectAndBendsWithoutGaps) {
    auto& object = GameObject::create("Line");
    auto& line = object.addComponent<LineRenderer>();
    line.setUseWorldSpace(false);
    line.setPositions({{-2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}});
    line.setStartWidth(0.5f);
    line.setEndWidth(0.5f);
    // Moved after the points were set, so local points must be transformed when the line is drawn,
    // not when they are stored.
    object.transform().setPosition({1.0f, -1.0f, 0.0f});
    frame();
    // The corner at local (0, 0) is world (1, -1): pixel (120, 120), filled to the joint's outer corner.
    EXPECT_THAT(at(120, 120), Rgba(255, 255, 255, 255));
    // The legs are 10 pixels wide and both end at (120, 120). This pixel lies past the end of
    // each, so only the joint can fill it; its outer corner is at (125, 125).
    EXPECT_THAT(at(123, 123), Rgba(255, 255, 255, 255));
    EXPECT_THAT(at(90, 120), Rgba(255, 255, 255, 255));
    EXPECT_THAT(at(120, 90), Rgba(255, 255, 255, 255));
    EXPECT_THAT(at(60, 120), Rgba(0, 0, 0, 255)) << "the unmoved line would be here";
}

TEST_F(StripTest, TiledTextureRepeatsAlongTheLineAndScrollsWithTheSharedOffset) {
    auto material = halvesMaterial();
    auto& line = GameObject::create("Beam").addComponent<LineRenderer>();
    line.setPositions({{-4.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}});
    line.setStartWidth(1.0f);
    line.setEndWidth(1.0f);
    line.setTextureMode(LineRenderer::TextureMode::Tile);
    line.setSharedMaterial(material);
    frame();
    // One texture a unit from x = -4 (pixel 20): red on each unit's first half, blue on its second.
    EXPECT_THAT(at(25, 100), Rgba(255, 0, 0, 255));
    EXPECT_THAT(at(35, 100), Rgba(0, 0, 255, 255));
    EXPECT_THAT(at(105, 100), Rgba(255, 0, 0, 255));
    EXPECT_THAT(at(175, 100), Rgba(0, 0, 255, 255));
    material->setMainTextureOffset({0.5f, 0.0f});
    frame();
    // With the offset, 0.25 becomes 0.75 (blue), and 0.75 becomes 1.25, which wraps to 0.25 (red).
    EXPECT_THAT(at(25, 100), Rgba(0, 0, 255, 255));
    EXPECT_THAT(at(35, 100), Rgba(255, 0, 0, 255));
}

TEST_F(StripTest, TrailFollowsItsObjectAndFadesOverItsTime) {
    auto& object = GameObject::create("Ship");
    auto& trail = object.addComponent<TrailRenderer>();
    trail.setTime(0.5f);
    trail.setStartWidth(0.5f);
    trail.setEndWidth(0.5f);
    trail.setStartColor(Colour::white());
    trail.setEndColor(Colour::white());
    trail.setMinVertexDistance(0.1f);
    // Up the screen at 6 units a second for a second: from y -4 to 2.
    object.transform().setPosition({0.0f, -4.0f, 0.0f});
    // The frame comes before the move, so the first one records y -4, and the last position, y 2,
    // needs the extra frame after the loop. At the end the half second of trail reaches back 3
    // units, to about y -1 or row 120.
    for (int i = 0; i < 60; ++i) {
        frame();
        object.transform().setPosition({0.0f, -4.0f + 0.1f * static_cast<float>(i + 1), 0.0f});
    }
    frame();
    EXPECT_GT(trail.positionCount(), 10);
    EXPECT_THAT(at(100, 100), Rgba(255, 255, 255, 255)) << "y 0 was passed a third of a second ago";
    EXPECT_THAT(at(100, 62), Rgba(255, 255, 255, 255)) << "the head";
    EXPECT_THAT(at(100, 140), Rgba(0, 0, 0, 255)) << "y -2 was passed longer than the trail's time ago";
    trail.setEmitting(false);
    // Points already laid keep ageing while emission is off; 0.6 seconds outlasts the trail's 0.5,
    // so none remain.
    driver_.runFor(0.6);
    EXPECT_EQ(trail.positionCount(), 0);
    trail.setEmitting(true);
    frame();
    object.transform().setPosition({3.0f, 0.0f, 0.0f});
    frame();
    // One point from each of the two frames: the jump of about 3.6 units adds no points in
    // between, and nothing survives from before the pause.
    EXPECT_EQ(trail.positionCount(), 2);
    trail.clear();
    EXPECT_EQ(trail.positionCount(), 0);
}

TEST_F(StripTest, TrailWidthCurveNarrowsTowardsTheTail) {
    auto& object = GameObject::create("Ship");
    auto& trail = object.addComponent<TrailRenderer>();
    trail.setTime(1.0f);
    trail.setEndColor(Colour::white());
    // The curve runs from the head (0, width 1) to the tail (1, width 0). At x 3.5 the width is
    // about 0.94, which reaches some 9 pixels from the centre and covers row 93; at x -3.5 it is
    // about 0.06, under one pixel.
    trail.setWidthCurve(engine::Curve::linear(0.0f, 1.0f, 1.0f, 0.0f));
    object.transform().setPosition({-4.0f, 0.0f, 0.0f});
    for (int i = 0; i < 60; ++i) {
        frame();
        object.transform().setPosition({-4.0f + 8.0f * static_cast<float>(i + 1) / 60.0f, 0.0f, 0.0f});
    }
    frame();
    // Near the head (x 3.5) the trail is almost a unit wide; near its tail (x -3.5) almost nothing.
    EXPECT_THAT(at(170, 93), Rgba(255, 255, 255, 255));
    EXPECT_THAT(at(30, 93), Rgba(0, 0, 0, 255));
}

TEST_F(StripTest, MeshVerticesTakeNamedMaterialColours) {
    auto material = std::make_shared<Material>("Gradient");
    material->setColor("_LightColor", Colour{1.0f, 1.0f, 0.0f, 1.0f});
    material->setColor("_DarkColor", Colour{0.0f, 0.0f, 1.0f, 1.0f});
    auto& mesh = GameObject::create("Background").addComponent<MeshRenderer>();
    engine::Mesh quad = engine::Mesh::quad({10.0f, 10.0f});
    // One name a vertex, in the quad's own vertex order: the first two are the bottom corners, the
    // last two the top ones. The names are looked up again for each frame, which is why the later
    // colour change shows without a new setMesh.
    quad.colorProperties = {"_DarkColor", "_DarkColor", "_LightColor", "_LightColor"};
    mesh.setMesh(quad);
    mesh.setSharedMaterial(material);
    frame();
    EXPECT_THAT(at(100, 1), Rgba(255, 255, 0, 255));
    EXPECT_THAT(at(100, 199), Rgba(0, 0, 255, 255));
    material->setColor("_LightColor", Colour{1.0f, 0.0f, 0.0f, 1.0f});
    frame();
    EXPECT_THAT(at(100, 1), Rgba(255, 0, 0, 255));
}

TEST_F(StripTest, QuadMeshRepeatsItsScaledTexture) {
    auto material = halvesMaterial();
    material->setMainTextureScale({2.0f, 1.0f});
    auto& mesh = GameObject::create("Tiles").addComponent<MeshRenderer>();
    mesh.setMesh(engine::Mesh::quad({8.0f, 2.0f}));
    mesh.setSharedMaterial(material);
    frame();
    // x -4..4 (pixels 20..180) shows the texture twice: red, blue, red, blue, 40 pixels each.
    const int xs[] = {30, 70, 110, 150};
    for (int i = 0; i < 4; ++i) {
        EXPECT_THAT(at(xs[i], 100), Rgba(i % 2 == 0 ? 255 : 0, 0, i % 2 == 0 ? 0 : 255, 255)) << xs[i];
    }
}

}  // namespace
