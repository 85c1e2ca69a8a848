/*
 * Builds the quads of lines and trails. drawPoints() picks the material's texture, selects it in
 * the context and hands the points to drawStrip(). That first works out one edge (two corners, a
 * colour and u) per point, then joins neighbouring edges, so that both segments at a joint read
 * the same corners.
 */
#include "engine/StripRenderer.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The direction turned a quarter to the left, at length 1. Points no more than 1e-6 apart give
// zero, which drawStrip() takes as having no direction.
glm::vec2 normalOf(glm::vec2 from, glm::vec2 to) {
    const glm::vec2 d = to - from;
    const float length = glm::length(d);
    return length > 1e-6f ? glm::vec2(-d.y, d.x) / length : glm::vec2(0.0f);
}

struct Edge {
    glm::vec2 left;
    glm::vec2 right;
    SDL_Color color;
    float u;
};

// The edge at t between a and b, for cuts inside a segment. Channels are rounded: from 10 to 20 at
// 0.25 is 12.5, stored as 13.
Edge mix(const Edge& a, const Edge& b, float t) {
    const auto channel = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(
            std::lround(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t));
    };
    return {a.left + (b.left - a.left) * t, a.right + (b.right - a.right) * t,
            SDL_Color{channel(a.color.r, b.color.r), channel(a.color.g, b.color.g),
                      channel(a.color.b, b.color.b), channel(a.color.a, b.color.a)},
            a.u + (b.u - a.u) * t};
}

// ua and ub replace the edges' own u, which may lie outside 0..1; v is 0 on the left side and 1 on
// the right.
void addPiece(DrawContext& context, const Edge& a, const Edge& b, float ua, float ub) {
    context.addQuad(makeVertex(context.toScreen(glm::vec3(a.left, 0.0f)), a.color, ua, 0.0f),
                    makeVertex(context.toScreen(glm::vec3(b.left, 0.0f)), b.color, ub, 0.0f),
                    makeVertex(context.toScreen(glm::vec3(b.right, 0.0f)), b.color, ub, 1.0f),
                    makeVertex(context.toScreen(glm::vec3(a.right, 0.0f)), a.color, ua, 1.0f));
}

}  // namespace

void drawStrip(DrawContext& context, const std::vector<StripPoint>& points, bool textured) {
    const std::size_t count = points.size();
    if (count < 2) {
        return;
    }
    static std::vector<Edge> edges;  // main thread only; reused between calls
    edges.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const glm::vec2 before =
            i > 0 ? normalOf(points[i - 1].position, points[i].position) : glm::vec2(0.0f);
        const glm::vec2 after =
            i + 1 < count ? normalOf(points[i].position, points[i + 1].position) : glm::vec2(0.0f);
        // An end point has one zero normal, so the sum is the normal of its only segment.
        glm::vec2 normal = before + after;
        const float length = glm::length(normal);
        float stretch = 1.0f;
        if (length > 1e-6f) {
            normal /= length;
            const glm::vec2 reference = glm::length(after) > 0.0f ? after : before;
            // At a right-angled bend the mean normal lies 45 degrees off the segment's, the dot
            // product is about 0.707 and the stretch 1.41. The floor of 0.5 holds sharper bends to
            // 2.
            stretch = std::min(2.0f, 1.0f / std::max(0.5f, glm::dot(normal, reference)));
        } else {
            // The normals cancel where the line turns straight back, and one segment's normal is
            // used. If both are zero, the edge collapses onto the point.
            normal = glm::length(before) > 0.0f ? before : after;
        }
        const glm::vec2 offset = normal * (points[i].width * 0.5f * stretch);
        edges.push_back(
            {points[i].position + offset, points[i].position - offset, toSdl(points[i].color), points[i].u});
    }
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const Edge& a = edges[i];
        const Edge& b = edges[i + 1];
        if (!textured) {
            addPiece(context, a, b, 0.0f, 0.0f);
            continue;
        }
        // Pieces between the whole numbers u crosses, each mapped into 0..1 of the texture.
        const Edge& low = a.u <= b.u ? a : b;
        // With the ends ordered by u, the cells below are walked upwards whichever way u runs.
        const Edge& high = a.u <= b.u ? b : a;
        const float span = high.u - low.u;
        if (!(span < 4096.0f)) {
            continue;  // a runaway coordinate would make millions of pieces
        }
        // Equal u at both ends needs no cutting: one piece with a constant coordinate, brought
        // into 0..1.
        if (span <= 0.0f) {
            const float u = low.u - std::floor(low.u);
            addPiece(context, low, high, u, u);
            continue;
        }
        const float first = std::floor(low.u);
        // A whole number at the upper end opens no new cell: u from 0.5 to 2 gives cells 0 and 1,
        // drawn as 0.5..1 and 0..1.
        const float last = std::max(first, std::ceil(high.u) - 1.0f);
        for (float cell = first; cell <= last; cell += 1.0f) {
            const float t0 = std::max(0.0f, (cell - low.u) / span);
            const float t1 = std::min(1.0f, (cell + 1.0f - low.u) / span);
            if (t1 <= t0) {
                continue;
            }
            // At the segment's ends the stored edge is used unblended, so its corners equal those
            // of the neighbouring segment exactly.
            const Edge e0 = t0 <= 0.0f ? low : mix(low, high, t0);
            const Edge e1 = t1 >= 1.0f ? high : mix(low, high, t1);
            addPiece(context, e0, e1, std::clamp(low.u + span * t0 - cell, 0.0f, 1.0f),
                     std::clamp(low.u + span * t1 - cell, 0.0f, 1.0f));
        }
    }
}

float StripRenderer::widthAt(float t) const {
    if (!widthCurve_.empty()) {
        return widthCurve_.evaluate(t) * widthMultiplier_;
    }
    return (startWidth_ + (endWidth_ - startWidth_) * t) * widthMultiplier_;
}

Colour StripRenderer::colorAt(float t) const {
    return Colour::lerp(startColor_, endColor_, t) * colorGradient_.evaluate(t);  // white without keys
}

float StripRenderer::widest() const {
    // Counts the start and end widths even when a curve replaces them, so the result can exceed
    // the width drawn.
    float widest = std::max(std::abs(startWidth_), std::abs(endWidth_)) * std::abs(widthMultiplier_);
    for (const auto& key : widthCurve_.keys()) {
        widest = std::max(widest, std::abs(key.value * widthMultiplier_));
    }
    return widest;
}

void StripRenderer::drawPoints(DrawContext& context, const std::vector<StripPoint>& points) {
    const std::shared_ptr<Material>& material = sharedMaterial();
    const std::shared_ptr<const Art> art = material ? material->mainTexture() : nullptr;
    TextureRef texture;
    if (art) {
        texture =
            context.texture(art, std::max(widthAt(0.0f), widthAt(1.0f)) / static_cast<float>(art->height()));
    }
    context.use(texture.texture, blendMode());
    // The flag follows the texture and not the art, so art for which no texture came back is drawn
    // as plain colour.
    drawStrip(context, points, static_cast<bool>(texture));
}

}  // namespace engine
