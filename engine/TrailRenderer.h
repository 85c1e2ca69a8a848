#pragma once
// TrailRenderer: a strip behind its moving object. While emitting, each step after the updates that
// moves the object at least minVertexDistance from the last kept point keeps a new point; points older
// than time seconds (game time) go. The head always sits on the object. StripRenderer's width and colour
// run over the age: t = 0 at the head, 1 at time seconds old.

#include "engine/RingQueue.h"
#include "engine/StripRenderer.h"

#include <glm/vec3.hpp>

namespace engine {

class TypeRegistry;

class TrailRenderer : public StripRenderer {
public:
    // The content fields (one registration block, in the .cpp).
    static void registerType(TypeRegistry& types);

    TrailRenderer() : StripRenderer(0.2f, 0.0f, Colour::white().withAlpha(0.0f)) {}

    [[nodiscard]] float time() const { return time_; }
    void setTime(float seconds) { time_ = seconds; }
    [[nodiscard]] float minVertexDistance() const { return minVertexDistance_; }
    void setMinVertexDistance(float distance) { minVertexDistance_ = distance; }
    // A trail that stops emitting keeps its points until they age out.
    [[nodiscard]] bool emitting() const { return emitting_; }
    void setEmitting(bool emitting) { emitting_ = emitting; }
    // Drops every point (an object that jumps, or comes back from a pool, starts a new trail).
    void clear();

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

    RingQueue<Point> points_;
    float time_ = 0.5f;
    float minVertexDistance_ = 0.05f;
    bool emitting_ = true;
};

}  // namespace engine
