/*
 * Keeps a queue of dated positions behind a moving object and draws them as a strip. lateUpdate
 * drops aged points and adds a new one once the object has moved far enough; draw then joins the
 * object's present position to the kept points. The queue stays in order of birth, which both the
 * ageing and the drawing rely on.
 */
#include "engine/TrailRenderer.h"

#include "engine/TypeRegistry.h"

#include "engine/DrawContext.h"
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
    // The oldest point is in front, so the loop can stop at the first one young enough. With a
    // time of 0.5, a point born at 10.0 goes once now passes 10.5.
    while (!points_.empty() && now - points_.front().born > static_cast<double>(time_)) {
        points_.pop_front();
    }
}

void TrailRenderer::lateUpdate() {
    const double now = Time::time();
    // Done before the emitting test so that a stopped trail still ages out.
    dropOld(now);
    if (!emitting_) {
        return;
    }
    const glm::vec3 head = transform().position();
    // Distance counts in x and y only. An empty queue takes a point without any movement.
    if (points_.empty() || glm::length(glm::vec2(head - points_.back().position)) >= minVertexDistance_) {
        points_.push_back({head, now});
        if (points_.size() > kMaxPoints) {
            points_.pop_front();
        }
    }
}

std::optional<WorldRect> TrailRenderer::worldBounds() const {
    if (points_.empty()) {
        return std::nullopt;
    }
    // Starts from the object's position because the strip's head is drawn there, ahead of the
    // newest kept point.
    WorldRect bounds = WorldRect::around(glm::vec2(transform().position()));
    for (std::size_t i = 0; i < points_.size(); ++i) {
        bounds.include(glm::vec2(points_[i].position));
    }
    const float margin = widest();
    return WorldRect{bounds.minX - margin, bounds.minY - margin, bounds.maxX + margin, bounds.maxY + margin};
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
        // Age as a share of the trail's time: 0.2 seconds old with a time of 0.5 gives 0.4.
        const float t = std::clamp(static_cast<float>((now - born) / static_cast<double>(time_)), 0.0f, 1.0f);
        strip.push_back({glm::vec2(position), widthAt(t), colorAt(t) * tint, t});
    };
    // Head first: the object's position now, then the kept points from the newest.
    const glm::vec3 head = transform().position();
    // Left out when it coincides with the newest point, which would make a segment of no length.
    if (glm::length(glm::vec2(head - points_.back().position)) > 1e-5f) {
        add(head, now);
    }
    for (std::size_t i = points_.size(); i-- > 0;) {
        add(points_[i].position, points_[i].born);
    }
    drawPoints(context, strip);
}

void TrailRenderer::registerType(TypeRegistry& types) {
    auto type = types.component<TrailRenderer>("TrailRenderer");
    addLookFields(addRendererFields(type))
        .property("time", &TrailRenderer::time, &TrailRenderer::setTime)
        .property("minVertexDistance", &TrailRenderer::minVertexDistance,
                  &TrailRenderer::setMinVertexDistance)
        .property("emitting", &TrailRenderer::emitting, &TrailRenderer::setEmitting);
}

}  // namespace engine
