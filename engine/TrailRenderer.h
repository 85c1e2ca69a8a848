#pragma once
// TrailRenderer: a strip behind its moving object. While emitting, each step after the updates that
// moves the object at least minVertexDistance from the last kept point keeps a new point; points older
// than time seconds (game time) go. The head always sits on the object. Width and colour run over the
// age: t = 0 at the head, 1 at time seconds old; the width is the curve times the multiplier (or
// startWidth to endWidth), the colour startColor to endColor times the gradient.

#include "engine/Curve.h"
#include "engine/Gradient.h"
#include "engine/Renderer.h"

#include <glm/vec3.hpp>

#include <deque>

namespace engine {

class TypeRegistry;

class TrailRenderer : public Renderer {
public:
    // The content fields (one registration block, in the .cpp).
    static void registerType(TypeRegistry& types);

    [[nodiscard]] float time() const { return time_; }
    void setTime(float seconds) { time_ = seconds; }
    [[nodiscard]] float minVertexDistance() const { return minVertexDistance_; }
    void setMinVertexDistance(float distance) { minVertexDistance_ = distance; }
    // A trail that stops emitting keeps its points until they age out.
    [[nodiscard]] bool emitting() const { return emitting_; }
    void setEmitting(bool emitting) { emitting_ = emitting; }
    // Drops every point (an object that jumps, or comes back from a pool, starts a new trail).
    void clear();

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

    // Kept points, oldest first (the head is not among them).
    [[nodiscard]] int positionCount() const { return static_cast<int>(points_.size()); }
    [[nodiscard]] glm::vec3 getPosition(int index) const {
        return points_.at(static_cast<std::size_t>(index)).position;
    }

    void lateUpdate() override;
    [[nodiscard]] std::optional<WorldRect> worldBounds() const override;
    void draw(DrawContext& context) override;

private:
    struct Point {
        glm::vec3 position;
        double born;
    };
    void dropOld(double now);
    [[nodiscard]] float widthAt(float t) const;
    [[nodiscard]] Colour colorAt(float t) const;

    std::deque<Point> points_;
    float time_ = 0.5f;
    float minVertexDistance_ = 0.05f;
    bool emitting_ = true;
    float startWidth_ = 0.2f;
    float endWidth_ = 0.0f;
    float widthMultiplier_ = 1.0f;
    Curve widthCurve_;
    Colour startColor_ = Colour::white();
    Colour endColor_ = Colour::white().withAlpha(0.0f);
    Gradient colorGradient_;
};

}  // namespace engine
