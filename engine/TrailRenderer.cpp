#include "engine/TrailRenderer.h"

#include "engine/TypeRegistry.h"

#include "engine/DrawContext.h"
#include "engine/Strip.h"
#include "engine/Time.h"
#include "engine/Transform.h"

#include <glm/geometric.hpp>

namespace engine {

namespace {
// A trail keeps at most this many points, whatever its time and distance ask for.
constexpr std::size_t kMaxPoints = 4096;
}  // namespace

void TrailRenderer::clear() {
    points_.clear();
}

void TrailRenderer::dropOld(double now) {
    while (!points_.empty() && now - points_.front().born > static_cast<double>(time_)) {
        points_.pop_front();
    }
}

void TrailRenderer::lateUpdate() {
    const double now = Time::time();
    dropOld(now);
    if (!emitting_) {
        return;
    }
    const glm::vec3 head = transform().position();
    if (points_.empty() || glm::length(glm::vec2(head - points_.back().position)) >= minVertexDistance_) {
        points_.push_back({head, now});
        if (points_.size() > kMaxPoints) {
            points_.pop_front();
        }
    }
}

float TrailRenderer::widthAt(float t) const {
    if (!widthCurve_.empty()) {
        return widthCurve_.evaluate(t) * widthMultiplier_;
    }
    return (startWidth_ + (endWidth_ - startWidth_) * t) * widthMultiplier_;
}

Colour TrailRenderer::colorAt(float t) const {
    const Colour base = Colour::lerp(startColor_, endColor_, t);
    return base * colorGradient_.evaluate(t);  // white without keys
}

std::optional<WorldRect> TrailRenderer::worldBounds() const {
    if (points_.empty()) {
        return std::nullopt;
    }
    WorldRect bounds = WorldRect::around(glm::vec2(transform().position()));
    for (const Point& point : points_) {
        bounds.include(glm::vec2(point.position));
    }
    float widest = std::max(std::abs(startWidth_), std::abs(endWidth_)) * std::abs(widthMultiplier_);
    for (const auto& key : widthCurve_.keys()) {
        widest = std::max(widest, std::abs(key.value * widthMultiplier_));
    }
    return WorldRect{bounds.minX - widest, bounds.minY - widest, bounds.maxX + widest, bounds.maxY + widest};
}

void TrailRenderer::draw(DrawContext& context) {
    if (points_.empty() || !(time_ > 0.0f)) {
        return;
    }
    const double now = Time::time();
    static std::vector<StripPoint> strip;  // main thread only; reused between calls
    strip.clear();
    const Colour tint = materialColor();
    const auto add = [&](glm::vec3 position, double born) {
        const float t = std::clamp(static_cast<float>((now - born) / static_cast<double>(time_)), 0.0f, 1.0f);
        strip.push_back({glm::vec2(position), widthAt(t), colorAt(t) * tint, t});
    };
    // Head first: the object's position now, then the kept points from the newest.
    const glm::vec3 head = transform().position();
    if (glm::length(glm::vec2(head - points_.back().position)) > 1e-5f) {
        add(head, now);
    }
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) {
        add(it->position, it->born);
    }
    const std::shared_ptr<Material>& material = sharedMaterial();
    const std::shared_ptr<const Art> art = material ? material->mainTexture() : nullptr;
    TextureRef texture;
    if (art) {
        texture =
            context.texture(art, std::max(widthAt(0.0f), widthAt(1.0f)) / static_cast<float>(art->height()));
    }
    context.use(texture.texture, blendMode());
    drawStrip(context, strip, static_cast<bool>(texture));
}

void TrailRenderer::registerType(TypeRegistry& types) {
    types.component<TrailRenderer>("TrailRenderer")
        .template property<std::string>("sortingLayer", &Renderer::sortingLayer, &Renderer::setSortingLayer)
        .template property<int>("sortingOrder", &Renderer::sortingOrder, &Renderer::setSortingOrder)
        .template property<BlendMode>("blendMode", &Renderer::blendMode, &Renderer::setBlendMode)
        .template property<std::shared_ptr<const Material>>("material", &Renderer::material,
                                                            &Renderer::setMaterial)
        .property("time", &TrailRenderer::time, &TrailRenderer::setTime)
        .property("minVertexDistance", &TrailRenderer::minVertexDistance,
                  &TrailRenderer::setMinVertexDistance)
        .property("emitting", &TrailRenderer::emitting, &TrailRenderer::setEmitting)
        .property("startWidth", &TrailRenderer::startWidth, &TrailRenderer::setStartWidth)
        .property("endWidth", &TrailRenderer::endWidth, &TrailRenderer::setEndWidth)
        .property("widthMultiplier", &TrailRenderer::widthMultiplier, &TrailRenderer::setWidthMultiplier)
        .property("widthCurve", &TrailRenderer::widthCurve, &TrailRenderer::setWidthCurve)
        .property("startColor", &TrailRenderer::startColor, &TrailRenderer::setStartColor)
        .property("endColor", &TrailRenderer::endColor, &TrailRenderer::setEndColor)
        .property("colorGradient", &TrailRenderer::colorGradient, &TrailRenderer::setColorGradient);
}

}  // namespace engine
