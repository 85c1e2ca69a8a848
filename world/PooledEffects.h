#pragma once
// Effects that keep pooled and moving graphics clean:
// - DistanceBasedTrailRenderer: a trail about 2.5 units long at any speed (no trail when standing still);
// - TrailRendererResetter: no trail for a moment after reuse, so none streaks from the previous place;
// - GridEnergyZOrderSetter: depth 0 after reuse, its own depth after the same moment;
// - ParticleSeedRandomizer: a random seed for its particle effect, then plays it;
// - RendererSorter: puts renderers on a sorting layer and order.

#include "engine/Component.h"
#include "engine/RoutineHandle.h"
#include "engine/WeakHandle.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace engine {
class Renderer;
class TrailRenderer;
class TypeRegistry;
}  // namespace engine

namespace game {

class DistanceBasedTrailRenderer : public engine::Component {
public:
    static constexpr float TRAIL_DISTANCE = 2.5f;
    void start() override;
    void lateUpdate() override;
    static void registerType(engine::TypeRegistry& types);

private:
    engine::TrailRenderer* trail_ = nullptr;
    glm::vec3 previousPosition_{0.0f};
};

class TrailRendererResetter : public engine::Component {
public:
    float delay = 0.55f;
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    static void registerType(engine::TypeRegistry& types);

private:
    engine::TrailRenderer* trailRenderer_ = nullptr;
    float trailTime_ = 0.0f;
    engine::RoutineHandle pending_;
};

class GridEnergyZOrderSetter : public engine::Component {
public:
    float zOrder = 5.0f;
    float delay = 0.55f;
    void onEnable() override;
    void onDisable() override;
    static void registerType(engine::TypeRegistry& types);

private:
    void setZ(float z);
    engine::RoutineHandle pending_;
};

class ParticleSeedRandomizer : public engine::Component {
public:
    void awake() override;
    static void registerType(engine::TypeRegistry& types);
};

class RendererSorter : public engine::Component {
public:
    std::string sortingLayer = "Default";
    int orderInLayer = 0;
    std::vector<engine::WeakComponent<engine::Renderer>> renderersToSort;
    void awake() override;
    static void registerType(engine::TypeRegistry& types);
};

}  // namespace game
