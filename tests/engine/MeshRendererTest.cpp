// What a frame leaves out without changing the picture: the transparent parts of a quad's texture and a
// clear that an opaque quad over the whole view hides.
#include "DrawFixture.h"

#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/TextureCache.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::Colour;
using engine::GameObject;
using engine::Material;
using engine::MeshRenderer;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A 64 x 48 RGBA picture whose texels are painted where paint says.
Surface picture(const std::function<bool(int, int)>& paint) {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_RGBA32));
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<char*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            row[x] = paint(x, y) ? SDL_MapRGBA(s->format, 255, 255, 255, 40)
                                 : SDL_MapRGBA(s->format, 255, 0, 0, 0);
        }
    }
    return s;
}

TEST(DrawnParts, CoverEveryPaintedTexelAndItsNeighboursAndLeaveOutTheRest) {
    struct Case {
        const char* name;
        std::function<bool(int, int)> paint;
        bool whole;         // drawn on nearly all over: no parts
        float mostCovered;  // the parts' share of the picture at most
    };
    const std::vector<Case> cases{
        {"nothing", [](int, int) { return false; }, false, 0.0f},
        {"everything", [](int, int) { return true; }, true, 1.0f},
        // Cut to the texels the lines reach, not to whole cells: the vertical lines 3 texels wide, the
        // row of cells the horizontal line crosses 8 texels high (752 of 3072 texels).
        {"a grid of lines", [](int x, int y) { return x < 2 || y == 30 || x == 40; }, false, 0.245f},
        {"one texel", [](int x, int y) { return x == 17 && y == 9; }, false, 9.0f / 3072.0f},
        {"the last column", [](int x, int) { return x == 63; }, false, 2.0f * 48.0f / 3072.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Surface s = picture(c.paint);
        const std::unique_ptr<engine::DrawnParts> parts = engine::findDrawnParts(*s);
        ASSERT_EQ(parts == nullptr, c.whole);
        if (c.whole) {
            continue;
        }
        const auto inside = [&](float u, float v) {
            for (const SDL_FRect& r : *parts) {
                if (u >= r.x && u <= r.x + r.w && v >= r.y && v <= r.y + r.h) {
                    return true;
                }
            }
            return false;
        };
        float area = 0.0f;
        for (const SDL_FRect& r : *parts) {
            area += r.w * r.h;
        }
        EXPECT_LE(area, c.mostCovered + 1e-4f);
        // Parts that overlapped would blend the texels they share twice.
        for (std::size_t i = 0; i < parts->size(); ++i) {
            for (std::size_t j = i + 1; j < parts->size(); ++j) {
                const SDL_FRect& a = (*parts)[i];
                const SDL_FRect& b = (*parts)[j];
                const float overlapW = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
                const float overlapH = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
                EXPECT_FALSE(overlapW > 1e-6f && overlapH > 1e-6f) << "parts " << i << " and " << j;
            }
        }
        for (int y = 0; y < s->h; ++y) {
            for (int x = 0; x < s->w; ++x) {
                if (!c.paint(x, y)) {
                    continue;
                }
                // The texel and the reach of a filtered read next to it (a texel each way, corners too).
                for (int d = 0; d < 9; ++d) {
                    const int tx = std::clamp(x + d % 3 - 1, 0, s->w - 1);
                    const int ty = std::clamp(y + d / 3 - 1, 0, s->h - 1);
                    EXPECT_TRUE(inside((static_cast<float>(tx) + 0.5f) / 64.0f,
                                       (static_cast<float>(ty) + 0.5f) / 48.0f))
                        << tx << ", " << ty;
                }
            }
        }
    }
}

class LeftOutTest : public enginetest::DrawFixture {
protected:
    // A quad over the whole view in a plain colour.
    MeshRenderer& backdrop(Colour colour) {
        auto& mesh = GameObject::create("Backdrop").addComponent<MeshRenderer>();
        mesh.setMesh(engine::Mesh::quad({12.0f, 12.0f}));
        mesh.setColor(colour);
        mesh.setSortingOrder(-10);
        return mesh;
    }
    // Faint grid lines over a backdrop, repeated 2 x 3 times over 8 x 6 units, added to the picture.
    // faintFill: a fill all over that is not quite transparent, so that no part of the texture is left out.
    std::vector<SDL_Color> gridPicture(const std::string& faintFill) {
        auto material = std::make_shared<Material>("Grid");
        material->setMainTexture(engine::Art::load(
            writeFile("grid" + std::to_string(faintFill.size()) + ".svg",
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"80\" height=\"40\">" + faintFill +
                          "<rect width=\"80\" height=\"3\" fill=\"#ffffff\"/>"
                          "<rect y=\"20\" width=\"80\" height=\"1\" fill=\"#ffffff\" fill-opacity=\"0.5\"/>"
                          "<rect width=\"3\" height=\"40\" fill=\"#ffffff\"/></svg>")));
        material->setMainTextureScale({2.0f, 3.0f});
        backdrop(Colour{0.2f, 0.1f, 0.3f, 1.0f});
        auto& grid = GameObject::create("Grid").addComponent<MeshRenderer>();
        grid.setMesh(engine::Mesh::quad({8.0f, 6.0f}));
        grid.setSharedMaterial(material);
        grid.setColor(Colour{0.4f, 0.6f, 1.0f, 0.5f});
        grid.setBlendMode(engine::BlendMode::Additive);
        frame();
        std::vector<SDL_Color> pixels;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                pixels.push_back(at(x, y));
            }
        }
        vertices_ = target_->graphics().lastFrame().vertices;
        return pixels;
    }
    std::size_t vertices_ = 0;
};

TEST_F(LeftOutTest, AQuadDrawsOnlyTheDrawnPartsOfItsTextureAndLooksTheSame) {
    const std::vector<SDL_Color> trimmed = gridPicture("");
    const std::size_t trimmedVertices = vertices_;
    GameObject::destroy(*GameObject::find("Grid"));
    GameObject::destroy(*GameObject::find("Backdrop"));
    frame();
    // The same lines over a fill of alpha 1/255, which adds at most a level to a channel.
    const std::vector<SDL_Color> whole =
        gridPicture("<rect width=\"80\" height=\"40\" fill=\"#ffffff\" fill-opacity=\"0.006\"/>");
    // Cut into parts, the quad has more corners (the whole one is two pieces by three, four corners each).
    EXPECT_EQ(vertices_, 4u + 6u * 4u);
    EXPECT_GT(trimmedVertices, vertices_);
    int differing = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const auto near = [](std::uint8_t a, std::uint8_t b) { return std::abs(a - b) <= 2; };
        differing +=
            near(whole[i].r, trimmed[i].r) && near(whole[i].g, trimmed[i].g) && near(whole[i].b, trimmed[i].b)
                ? 0
                : 1;
    }
    EXPECT_EQ(differing, 0);
    // The lines show: the top line of the first repetition (y 3, pixel 40) is brighter than the space
    // between.
    EXPECT_GT(trimmed[41 * 200 + 60].b, trimmed[110 * 200 + 70].b);
}

TEST_F(LeftOutTest, TheClearIsLeftOutUnderAnOpaqueQuadOverTheView) {
    struct Case {
        const char* name;
        Colour colour;
        glm::vec2 size;
        float turn;  // degrees
        int clears;
        SDL_Color middle;
    };
    const std::vector<Case> cases{
        {"opaque over the view", Colour{0.0f, 1.0f, 0.0f, 1.0f}, {12.0f, 12.0f}, 0.0f, 0, {0, 255, 0, 255}},
        {"translucent", Colour{0.0f, 1.0f, 0.0f, 0.5f}, {12.0f, 12.0f}, 0.0f, 1, {0, 128, 0, 255}},
        {"smaller than the view", Colour{0.0f, 1.0f, 0.0f, 1.0f}, {9.0f, 12.0f}, 0.0f, 1, {0, 255, 0, 255}},
        {"turned", Colour{0.0f, 1.0f, 0.0f, 1.0f}, {30.0f, 30.0f}, 30.0f, 1, {0, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshRenderer& quad = backdrop(c.colour);
        quad.setMesh(engine::Mesh::quad(c.size));
        quad.transform().setEulerAngles(glm::vec3(0.0f, 0.0f, c.turn));
        frame();
        EXPECT_EQ(target_->graphics().lastFrame().clears, c.clears);
        EXPECT_THAT(at(100, 100), enginetest::Rgba(c.middle.r, c.middle.g, c.middle.b, c.middle.a));
        // The corners show the camera's black where the quad leaves them.
        if (c.clears == 1 && c.size.x < 10.0f) {
            EXPECT_THAT(at(2, 100), enginetest::Rgba(0, 0, 0, 255));
        }
        quad.gameObject().setActive(false);
        GameObject::destroy(quad.gameObject());
    }
}

}  // namespace
