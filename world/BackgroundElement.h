#pragma once
// The decorative graphics that drift past behind the course with parallax.
//
// A BackgroundElement is an object whose first child is its graphic. It remembers its own and its
// graphic's local placement when it is created and puts both back every time it is enabled, so an element
// taken again from the pool starts from its template placement, not from where it was put away.
//
// A scrolling element (BackgroundScrollingElementBase) moves its graphic on the camera's position event:
// along its own direction at its own speed, and against the camera's climb by scrollFactor. Under the
// Background, which rides on the camera, a factor of 1 keeps a graphic still in the world and 0 keeps it
// still on the screen; values between give depth.
// - BackgroundScrollingStandaloneElement: spawned at random above the view by the BackgroundElementSpawner,
//   turned and mirrored at random, and back to the pool once wholly below the view.
// - BackgroundScrollingTileElement: one tile of a BackgroundTileScroller's column; the scroller puts it
//   away.

#include "engine/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {
class Template;
class Transform;
class TypeRegistry;
}  // namespace engine

namespace game {

// A transform's local placement, kept aside.
struct TransformInfo {
    TransformInfo() = default;
    explicit TransformInfo(const engine::Transform& transform);
    void UpdateTransform(engine::Transform& transform) const;

    glm::vec3 LocalPosition{0.0f};
    glm::quat LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 LocalScale{1.0f};
};

// The view's edges and the camera's speed, as the camera controller last published them; a view of
// nothing (all 0) without one.
struct CameraView {
    static float Top();
    static float Bottom();
    static glm::vec3 Velocity();
};

// True when the root of original (or of the template it is an instance of) carries a component of one of
// the named types: the content check of the templates the spawner and the tile scroller take.
[[nodiscard]] bool templateRootHas(const engine::Template& original,
                                   std::initializer_list<std::string_view> types);

class BackgroundElement : public engine::Component {
public:
    // Half the graphic's height at scale 1.
    float halfHeight = 0.0f;

    // halfHeight in world units (times the graphic's world vertical scale).
    [[nodiscard]] virtual float HalfHeight() const;
    [[nodiscard]] float ElementTop() const;
    [[nodiscard]] float ElementBottom() const;
    // Wholly below the view.
    [[nodiscard]] virtual bool IsBelowScreenBottom() const;
    // Its top has come into the view, so there is room above it.
    [[nodiscard]] virtual bool IsBelowScreenTop() const;

    // The graphic: the first child (the element itself when it has none).
    [[nodiscard]] engine::Transform& gfx() const;

    void awake() override;
    void onEnable() override;

    static void registerType(engine::TypeRegistry& types);

protected:
    engine::Transform* gfxTransform_ = nullptr;
    TransformInfo transformInfo_;
    TransformInfo gfxTransformInfo_;
};

enum class ScrollSpace : std::int32_t { Self = 0, World = 1 };

class BackgroundScrollingElementBase : public BackgroundElement {
public:
    float scrollFactor = 0.0f;
    float selfScrollSpeed = 0.0f;  // units per second
    glm::vec3 selfScrollDirection{0.0f, 1.0f, 0.0f};
    ScrollSpace scrollSpace = ScrollSpace::Self;
    // Playback speed of an animator among its children.
    float animationSpeed = 1.0f;

    [[nodiscard]] float SelfScrollSpeed() const { return selfScrollSpeed; }

    // One movement step (the camera position event's listener).
    virtual void Scroll(bool hasCameraPositionChanged);

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    static void registerType(engine::TypeRegistry& types);

protected:
    glm::vec3 selfScrollDirectionNormalized_{0.0f, 1.0f, 0.0f};
};

class BackgroundScrollingStandaloneElement : public BackgroundScrollingElementBase {
public:
    float minRotation = 0.0f;  // degrees
    float maxRotation = 0.0f;
    bool randomFlipOnX = false;
    bool randomFlipOnY = false;
    float minOffsetPositionX = 0.0f;
    float maxOffsetPositionX = 0.0f;

    // The graphic's world y (x and z kept).
    void SetGfxInitialPositionY(float positionY);
    // The graphic's local x.
    void SetGfxInitialLocalPositionX(float localPositionX);
    // A random horizontal offset in [minOffsetPositionX, maxOffsetPositionX].
    [[nodiscard]] float GetGfxOffsetPositionX() const;
    // A random turn about the graphic's forward axis, then a mirroring on each axis allowed, at even odds.
    virtual void RandomizeRotation();

    void Scroll(bool hasCameraPositionChanged) override;
    void onEnable() override;

    static void registerType(engine::TypeRegistry& types);
};

class BackgroundScrollingTileElement : public BackgroundScrollingElementBase {
public:
    void awake() override;
    void onEnable() override;

    static void registerType(engine::TypeRegistry& types);

private:
    glm::vec3 initialLocalPosition_{0.0f};
};

}  // namespace game
