/*
 * Turns one element's rectangle into textured or plain triangles, and answers whether they hide
 * what lies beneath. The setters store state that draw reads; the geometry is worked out afresh on
 * each draw from the rectangle, the transform and the sprite's region of its art. draw settles the
 * texture first, then collects quads in a shared scratch list, or builds a triangle fan for a
 * partial radial fill, and hands them to the DrawContext. Enabling and disabling mark the layout
 * changed.
 */
#include "engine/CanvasImage.h"

#include "engine/DrawContext.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace engine {

namespace {

// A quad of the rectangle with its texture coordinates, in the element's local units.
struct Patch {
    float x0, y0, x1, y1;  // bottom left, top right
    float u0, v0, u1, v1;  // v0 at y0
};

}  // namespace

// The load runs before anything is assigned, so when it throws the old sprite and path both stay.
// The new sprite replaces the border as well, which is why contentBorder_ is put back on it.
void CanvasImage::setSpritePath(std::string path) {
    sprite_ = path.empty() ? Sprite{} : Sprite::load(path);
    sprite_.border = contentBorder_;
    spritePath_ = std::move(path);
}

SliceBorder CanvasImage::spriteBorder() const {
    const glm::vec4 b = sprite_.border;
    return {b.x, b.y, b.z, b.w};
}

// Negative borders become 0, so they cannot put a slice line outside the rectangle. The value is
// kept twice: on the current sprite for drawing, and in contentBorder_ to outlast the next
// setSpritePath.
void CanvasImage::setSpriteBorder(SliceBorder border) {
    contentBorder_ =
        glm::max(glm::vec4(border.left, border.bottom, border.right, border.top), glm::vec4(0.0f));
    sprite_.border = contentBorder_;
}

void CanvasImage::onEnable() {
    RectTransform::markChanged();
}

void CanvasImage::onDisable() {
    RectTransform::markChanged();
}

void CanvasImage::setFillAmount(float amount) {
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

void CanvasImage::setNativeSize() {
    if (!sprite_.valid()) {
        return;
    }
    // z and w are the region's width and height: a 120 x 40 region gives a size delta of (120,
    // 40).
    const glm::vec4 r = sprite_.rect();
    if (auto* rect = gameObject().getComponent<RectTransform>()) {
        rect->setSizeDelta({r.z, r.w});
    }
}

void CanvasImage::draw(DrawContext& context, float alpha) const {
    const RectTransform* rect = gameObject().getComponent<RectTransform>();
    if (rect == nullptr || (type_ == Type::Filled && fillAmount_ <= 0.0f)) {
        return;
    }
    Colour c = colour_;
    c.a *= alpha;
    if (c.a <= 0.0f) {
        return;
    }
    const WorldRect area = rect->localRect();
    const float width = area.maxX - area.minX;
    const float height = area.maxY - area.minY;
    // Both sizes are divisors further down, so an empty or inverted rectangle has to stop here.
    if (width <= 0.0f || height <= 0.0f) {
        return;
    }
    const glm::mat4 m = transform().localToWorldMatrix();
    const glm::vec3 scale = transform().lossyScale();

    SDL_Texture* texture = nullptr;
    float uMin = 0.0f, uMax = 1.0f, vTop = 0.0f, vBottom = 1.0f;
    glm::vec4 region{0.0f};
    float artWidth = 1.0f, artHeight = 1.0f;
    if (sprite_.valid()) {
        region = sprite_.rect();
        if (region.z <= 0.0f || region.w <= 0.0f) {
            return;
        }
        // Rasterised at the size it shows: stretched pictures by their larger stretch, sliced ones at
        // one art pixel per unit so their borders stay sharp.
        const float stretch = type_ == Type::Sliced ? 1.0f : std::max(width / region.z, height / region.w);
        // A 200 x 50 rectangle over a 100 x 50 region stretches by 2 and 1, so 2 is taken; a world
        // scale of 0.5 brings the request to 1. The absolute values keep a mirrored element from
        // asking for a negative size, and the floor of 1e-3 covers a scale of 0.
        const float shown = stretch * std::max(std::abs(scale.x), std::abs(scale.y));
        const TextureRef ref = context.texture(sprite_.art, std::max(shown, 1e-3f));
        if (!ref) {
            return;
        }
        texture = ref.texture;
        artWidth = static_cast<float>(sprite_.art->width());
        artHeight = static_cast<float>(sprite_.art->height());
        // Texture coordinates are fractions of the whole art, so they hold at whatever size it was
        // rasterised. Art rows run downwards while local y runs upwards, hence vTop is the smaller
        // v.
        uMin = region.x / artWidth;
        uMax = (region.x + region.z) / artWidth;
        vTop = region.y / artHeight;
        vBottom = (region.y + region.w) / artHeight;
    }

    static std::vector<Patch> patches;  // main thread only
    patches.clear();
    if (type_ == Type::Sliced && sprite_.valid()) {
        const glm::vec4 b = sprite_.border;  // left, bottom, right, top in art pixels = canvas units
        // Borders wider together than the rectangle shrink to fit: 30 and 30 in a width of 40 give
        // sx = 2/3, so each takes 20 and the middle column has no width left. The texture
        // coordinates still span the full border, so it is squeezed, not cropped.
        const float sx = (b.x + b.z) > width && (b.x + b.z) > 0.0f ? width / (b.x + b.z) : 1.0f;
        const float sy = (b.y + b.w) > height && (b.y + b.w) > 0.0f ? height / (b.y + b.w) : 1.0f;
        const float xs[4] = {area.minX, area.minX + b.x * sx, area.maxX - b.z * sx, area.maxX};
        const float ys[4] = {area.minY, area.minY + b.y * sy, area.maxY - b.w * sy, area.maxY};
        const float us[4] = {uMin, (region.x + b.x) / artWidth, (region.x + region.z - b.z) / artWidth, uMax};
        const float vs[4] = {vBottom, (region.y + region.w - b.y) / artHeight, (region.y + b.w) / artHeight,
                             vTop};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                // Columns and rows without size, as with a border of 0, give no quad.
                if (xs[column + 1] > xs[column] && ys[row + 1] > ys[row]) {
                    patches.push_back({xs[column], ys[row], xs[column + 1], ys[row + 1], us[column], vs[row],
                                       us[column + 1], vs[row + 1]});
                }
            }
        }
    } else if (type_ == Type::Filled && fillMethod_ != FillMethod::Radial360 && fillAmount_ < 1.0f) {
        // Position and texture coordinate are cut by the same share, so the picture is revealed
        // and not squashed: at 0.25 a width of 200 keeps its left 50 units and the left quarter of
        // the u range. Reversed fills hold the opposite edge still.
        Patch p{area.minX, area.minY, area.maxX, area.maxY, uMin, vBottom, uMax, vTop};
        const float f = fillAmount_;
        if (fillMethod_ == FillMethod::Horizontal) {
            if (fillReversed_) {
                p.x0 = area.maxX - width * f;
                p.u0 = uMax - (uMax - uMin) * f;
            } else {
                p.x1 = area.minX + width * f;
                p.u1 = uMin + (uMax - uMin) * f;
            }
        } else if (fillReversed_) {
            p.y0 = area.maxY - height * f;
            p.v0 = vTop + (vBottom - vTop) * f;
        } else {
            p.y1 = area.minY + height * f;
            p.v1 = vBottom + (vTop - vBottom) * f;
        }
        patches.push_back(p);
    } else if (type_ != Type::Filled || fillAmount_ >= 1.0f) {
        // Reached by Simple, by Sliced without a sprite and by Filled at 1. A partial radial fill
        // matches no branch and leaves the list empty for the fan below.
        patches.push_back({area.minX, area.minY, area.maxX, area.maxY, uMin, vBottom, uMax, vTop});
    }

    const SDL_Color colour = toSdl(c);
    context.use(texture, BlendMode::Alpha);
    const auto vertex = [&](float x, float y) {
        const float u = uMin + (uMax - uMin) * ((x - area.minX) / width);
        const float v = vBottom + (vTop - vBottom) * ((y - area.minY) / height);
        return makeVertex(context.toScreen(m, {x, y}), colour, u, v);
    };
    if (type_ == Type::Filled && fillMethod_ == FillMethod::Radial360 && fillAmount_ < 1.0f) {
        // A fan from the centre, clockwise from the top (anticlockwise when reversed), each ray cut
        // where it leaves the rectangle.
        const glm::vec2 centre{(area.minX + area.maxX) * 0.5f, (area.minY + area.maxY) * 0.5f};
        // Slices follow the amount: 0.25 takes 16 of the 64 in a full turn, and there are at least
        // 2.
        const int steps = std::max(2, static_cast<int>(std::ceil(64.0f * fillAmount_)));
        std::vector<SDL_Vertex> fan;
        fan.reserve(static_cast<std::size_t>(steps) + 2);
        fan.push_back(vertex(centre.x, centre.y));
        const float sweep = 2.0f * std::numbers::pi_v<float> * fillAmount_;
        for (int i = 0; i <= steps; ++i) {
            const float angle = sweep * static_cast<float>(i) / static_cast<float>(steps);
            const glm::vec2 dir{std::sin(angle) * (fillReversed_ ? -1.0f : 1.0f), std::cos(angle)};
            // t is the distance to whichever edge the ray meets first. In a 100 x 50 rectangle the
            // first ray points straight up: tx becomes 1e30 instead of a division by zero, and ty
            // = 25 wins.
            const float tx = std::abs(dir.x) > 1e-6f ? (width * 0.5f) / std::abs(dir.x) : 1e30f;
            const float ty = std::abs(dir.y) > 1e-6f ? (height * 0.5f) / std::abs(dir.y) : 1e30f;
            const float t = std::min(tx, ty);
            fan.push_back(vertex(centre.x + dir.x * t, centre.y + dir.y * t));
        }
        std::vector<int> indices;
        indices.reserve(static_cast<std::size_t>(steps) * 3);
        for (int i = 1; i <= steps; ++i) {
            // Vertex 0 is the centre and the rim starts at 1, so the slices need one rim point
            // more than their number.
            indices.insert(indices.end(), {0, i, i + 1});
        }
        context.addTriangles(fan.data(), static_cast<int>(fan.size()), indices.data(),
                             static_cast<int>(indices.size()));
        return;
    }
    // The nine patches of a sliced picture meet on whole pixels: the renderer places each rectangle on
    // its own rounded pixels, which would leave a seam between patches that meet inside a pixel.
    const bool snap = type_ == Type::Sliced;
    const auto corner = [&](float x, float y) {
        const SDL_FPoint at = context.toScreen(m, {x, y});
        return snap ? SDL_FPoint{std::round(at.x), std::round(at.y)} : at;
    };
    for (const Patch& p : patches) {
        context.addQuad(makeVertex(corner(p.x0, p.y0), colour, p.u0, p.v0),
                        makeVertex(corner(p.x1, p.y0), colour, p.u1, p.v0),
                        makeVertex(corner(p.x1, p.y1), colour, p.u1, p.v1),
                        makeVertex(corner(p.x0, p.y1), colour, p.u0, p.v1));
    }
}

// Answers false whenever cover is not certain. A valid sprite gives false because its pixels may
// be transparent, and alpha is tested after conversion to a byte, the form in which draw uses it.
bool CanvasImage::coversOpaque(float alpha, const WorldRect& area) const {
    const RectTransform* rect = gameObject().getComponent<RectTransform>();
    Colour c = colour_;
    c.a *= alpha;
    if (rect == nullptr || sprite_.valid() || (type_ == Type::Filled && fillAmount_ < 1.0f) ||
        toSdl(c).a != 255) {
        return false;
    }
    const WorldRect own = rect->localRect();
    const glm::mat4 m = transform().localToWorldMatrix();
    const auto corner = [&](float x, float y) { return glm::vec2(m * glm::vec4(x, y, 0.0f, 1.0f)); };
    const glm::vec2 p[4] = {corner(own.minX, own.minY), corner(own.maxX, own.minY),
                            corner(own.maxX, own.maxY), corner(own.minX, own.maxY)};
    // Corners 0-1 and 3-2 run along x, 0-3 and 1-2 along y (an element turned or sheared is left alone).
    if (p[0].y != p[1].y || p[3].y != p[2].y || p[0].x != p[3].x || p[1].x != p[2].x) {
        return false;
    }
    // min and max allow for a mirrored element, whose corner 0 may lie on the right or at the top.
    return std::min(p[0].x, p[1].x) <= area.minX && std::max(p[0].x, p[1].x) >= area.maxX &&
           std::min(p[0].y, p[3].y) <= area.minY && std::max(p[0].y, p[3].y) >= area.maxY;
}

// The properties go through the setters, so content values get the same clamping as values set
// from code.
void CanvasImage::registerType(TypeRegistry& types) {
    types.enumeration<Type>("ImageType",
                            {{"Simple", Type::Simple}, {"Sliced", Type::Sliced}, {"Filled", Type::Filled}});
    types.enumeration<FillMethod>("ImageFillMethod", {{"Horizontal", FillMethod::Horizontal},
                                                      {"Vertical", FillMethod::Vertical},
                                                      {"Radial360", FillMethod::Radial360}});
    types.structure<SliceBorder>("SliceBorder")
        .field("left", &SliceBorder::left)
        .field("bottom", &SliceBorder::bottom)
        .field("right", &SliceBorder::right)
        .field("top", &SliceBorder::top);
    types.component<CanvasImage>("CanvasImage")
        .property<std::string, std::string>("sprite", &CanvasImage::spritePath, &CanvasImage::setSpritePath)
        .property<Colour, Colour>("colour", &CanvasImage::colour, &CanvasImage::setColour)
        .property<Type, Type>("imageType", &CanvasImage::type, &CanvasImage::setType)
        .property<FillMethod, FillMethod>("fillMethod", &CanvasImage::fillMethod, &CanvasImage::setFillMethod)
        .property<float, float>("fillAmount", &CanvasImage::fillAmount, &CanvasImage::setFillAmount)
        .property<bool, bool>("fillReversed", &CanvasImage::fillReversed, &CanvasImage::setFillReversed)
        .property<bool, bool>("raycastTarget", &CanvasImage::raycastTarget, &CanvasImage::setRaycastTarget)
        .property<SliceBorder, SliceBorder>("spriteBorder", &CanvasImage::spriteBorder,
                                            &CanvasImage::setSpriteBorder);
}

}  // namespace engine
