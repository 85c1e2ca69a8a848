#pragma once
// The background's star field: a particle effect whose particles are the stars.
//
// StarFieldRandomizer makes single stars twinkle: every 1 to 5 s a random star grows to a multiple of its
// size and shrinks back over 0.5 to 1 s. Several can twinkle at once; a twinkling star is not picked
// again. The particles are read and written only while some star twinkles.
//
// StarFieldScroller gives the field depth as the shaft climbs: it moves the stars against the camera's
// vertical motion by its factor (1 keeps them still in the world, 0 still on the screen) and wraps a star
// leaving the field's box at one end in at the other, so the field stays full at any height.

#include "engine/Component.h"

#include <glm/vec3.hpp>

#include <unordered_set>
#include <vector>

namespace engine {
class ParticleSystem;
struct Particle;
class TypeRegistry;
}  // namespace engine

namespace game {

class StarFieldRandomizer : public engine::Component {
public:
    float minShineTime = 1.0f;
    float maxShineTime = 5.0f;
    float minShineDuration = 0.5f;
    float maxShineDuration = 1.0f;
    float shineSizeMultiplier = 2.0f;

    struct StarParticle {
        StarParticle(int index, float originalSize, float minShineDuration, float maxShineDuration);
        int Index = 0;
        float OriginalSize = 0.0f;
        float NormDistance = 0.0f;
        float ShineSpeed = 1.0f;
        friend bool operator==(const StarParticle& a, const StarParticle& b) { return a.Index == b.Index; }
    };
    struct StarHash {
        std::size_t operator()(const StarParticle& star) const { return std::hash<int>()(star.Index); }
    };

    [[nodiscard]] std::size_t shiningStarCount() const { return shiningStars_.size(); }
    // Starts a twinkle of star index (nothing when it twinkles already).
    void shine(int index);

    void start() override;
    static void registerType(engine::TypeRegistry& types);

private:
    void shineStep();

    engine::ParticleSystem* ps_ = nullptr;
    std::vector<engine::Particle> particles_;
    std::vector<float> particleStartSizes_;
    std::unordered_set<StarParticle, StarHash> shiningStars_;
};

class StarFieldScroller : public engine::Component {
public:
    float scrollFactor = 0.15f;
    // Half the height of the field's box around its object, in the particles' local units.
    float halfHeight = 8.0f;

    void onEnable() override;
    void onDisable() override;
    static void registerType(engine::TypeRegistry& types);

    // Moves the stars down by dy (up when negative), wrapping them within the box.
    void scrollBy(float dy);

private:
    void onCameraPositionUpdated(bool hasCameraPositionChanged);

    engine::ParticleSystem* ps_ = nullptr;
    std::vector<engine::Particle> particles_;
    glm::vec3 lastCamera_{0.0f};
    bool hasLastCamera_ = false;
};

}  // namespace game
