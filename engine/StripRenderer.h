#pragma once
// StripRenderer: the base of lines and trails, a strip with a width and a colour that run along it
// (t = 0 at its start, 1 at its end): the width is the curve times the multiplier when a width curve is
// set, else it runs from startWidth to endWidth; the colour runs from startColor to endColor, times the
// gradient. With a material texture the strip is textured (see drawStrip).
//
// drawStrip turns a polyline with a width and colour per point into quads for lines and trails. Joints
// share their corners (the corner lies on the mean of the two segments' normals, stretched to keep the
// width, at most twice), so a bent line has no gaps. With a texture, u runs along the strip and is cut
// into pieces at whole numbers, since SDL takes texture coordinates only within 0..1: that is how a
// texture repeats along a line and how a scrolled offset moves it.

#include "engine/Colour.h"
#include "engine/Curve.h"
#include "engine/DrawContext.h"
#include "engine/Gradient.h"
#include "engine/Renderer.h"

#include <glm/vec2.hpp>

#include <vector>

namespace engine {

struct StripPoint {
    glm::vec2 position;  // world units
    float width = 0.1f;  // world units
    Colour color;
    float u = 0.0f;  // texture coordinate along the strip
};

// Adds the strip's quads to the context's current run (use() must have been called).
void drawStrip(DrawContext& context, const std::vector<StripPoint>& points, bool textured);

class StripRenderer : public Renderer {
public:
    [[nodiscard]] float startWidth() const { return startWidth_; }
    void setStartWidth(float width) { startWidth_ = width; }
    [[nodiscard]] float endWidth() const { return endWidth_; }
    void setEndWidth(float width) { endWidth_ = width; }
    [[nodiscard]] float widthMultiplier() const { return widthMultiplier_; }
    void setWidthMultiplier(float multiplier) { widthMultiplier_ = multiplier; }
    [[nodiscard]] Curve widthCurve() const { return widthCurve_; }
    void setWidthCurve(Curve curve) { widthCurve_ = std::move(curve); }
    [[nodiscard]] Colour startColor() const { return startColor_; }
    void setStartColor(Colour color) { startColor_ = color; }
    [[nodiscard]] Colour endColor() const { return endColor_; }
    void setEndColor(Colour color) { endColor_ = color; }
    [[nodiscard]] Gradient colorGradient() const { return colorGradient_; }
    void setColorGradient(Gradient gradient) { colorGradient_ = std::move(gradient); }

    // Width and colour at t along the strip.
    [[nodiscard]] float widthAt(float t) const;
    [[nodiscard]] Colour colorAt(float t) const;

    // The look's content fields, for the registration blocks of the strips.
    template <class Builder>
    static Builder& addLookFields(Builder& builder) {
        return builder
            .template property<float, float>("startWidth", &StripRenderer::startWidth,
                                             &StripRenderer::setStartWidth)
            .template property<float, float>("endWidth", &StripRenderer::endWidth,
                                             &StripRenderer::setEndWidth)
            .template property<float, float>("widthMultiplier", &StripRenderer::widthMultiplier,
                                             &StripRenderer::setWidthMultiplier)
            .template property<Curve, Curve>("widthCurve", &StripRenderer::widthCurve,
                                             &StripRenderer::setWidthCurve)
            .template property<Colour, Colour>("startColor", &StripRenderer::startColor,
                                               &StripRenderer::setStartColor)
            .template property<Colour, Colour>("endColor", &StripRenderer::endColor,
                                               &StripRenderer::setEndColor)
            .template property<Gradient, Gradient>("colorGradient", &StripRenderer::colorGradient,
                                                   &StripRenderer::setColorGradient);
    }

protected:
    StripRenderer(float startWidth, float endWidth, Colour endColor)
        : startWidth_(startWidth), endWidth_(endWidth), endColor_(endColor) {}

    // The widest the strip gets, for its bounds (a joint may stretch a corner to twice the half width).
    [[nodiscard]] float widest() const;
    // Draws the points through the material's texture (rasterised so that its height covers the widest
    // width on screen), or as plain colour without one.
    void drawPoints(DrawContext& context, const std::vector<StripPoint>& points);

private:
    float startWidth_;
    float endWidth_;
    float widthMultiplier_ = 1.0f;
    Curve widthCurve_;
    Colour startColor_ = Colour::white();
    Colour endColor_;
    Gradient colorGradient_;
};

}  // namespace engine
