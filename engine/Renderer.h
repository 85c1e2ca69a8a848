#pragma once
// Renderer: the base of every component that draws (sprites, meshes, lines, trails, particles, labels).
// Each has a sorting layer and an order inside it, a blend mode and an optional shared material. Once a
// frame the drawing pass takes the enabled renderers on active objects, keeps those a camera sees (their
// object's layer in its culling mask, their bounds overlapping its view), sorts them once (layer, order,
// then the order they were enabled in) and lets each add its triangles to the frame's batches.

#include "engine/Camera.h"
#include "engine/Colour.h"
#include "engine/Component.h"
#include "engine/Material.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DrawContext;
class TypeRegistry;

enum class BlendMode { Alpha, Additive };

// The named sorting layers, back to front. "Default" always exists.
class SortingLayers {
public:
    // Replaces the list; "Default" is added at the front when missing.
    static void define(std::vector<std::string> backToFront);
    // The layer's place in the list; an unknown name sorts as "Default", with a warning once per name.
    [[nodiscard]] static int rank(std::string_view name);
    [[nodiscard]] static const std::vector<std::string>& names();
};

class Renderer : public Component {
public:
    ~Renderer() override;

    [[nodiscard]] std::string sortingLayer() const { return sortingLayer_; }
    void setSortingLayer(std::string name);
    [[nodiscard]] int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }
    [[nodiscard]] BlendMode blendMode() const { return blendMode_; }
    void setBlendMode(BlendMode mode) { blendMode_ = mode; }
    // Shared: a change to the material reaches every renderer holding it.
    [[nodiscard]] const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
    void setSharedMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }
    // The same, as content names it: a Material record is one object shared by every renderer naming it.
    [[nodiscard]] std::shared_ptr<const Material> material() const { return material_; }
    void setMaterial(std::shared_ptr<const Material> material) {
        material_ = std::const_pointer_cast<Material>(std::move(material));
    }
    // The material's main colour, white without one.
    [[nodiscard]] Colour materialColor() const { return material_ ? material_->color() : Colour::white(); }

    // The fields every renderer has, for the registration blocks of the renderers.
    template <class Builder>
    static Builder& addRendererFields(Builder& builder) {
        return builder
            .template property<std::string, std::string>("sortingLayer", &Renderer::sortingLayer,
                                                         &Renderer::setSortingLayer)
            .template property<int, int>("sortingOrder", &Renderer::sortingOrder, &Renderer::setSortingOrder)
            .template property<BlendMode, BlendMode>("blendMode", &Renderer::blendMode,
                                                     &Renderer::setBlendMode)
            .template property<std::shared_ptr<const Material>, std::shared_ptr<const Material>>(
                "material", &Renderer::material, &Renderer::setMaterial);
    }

    // Where it draws, in world units; nullopt when it draws nothing now.
    [[nodiscard]] virtual std::optional<WorldRect> worldBounds() const = 0;
    // Adds this frame's triangles for the camera the context draws for.
    virtual void draw(DrawContext& context) = 0;
    // True when what it draws is opaque all over the view, so nothing drawn before it shows.
    [[nodiscard]] virtual bool coversOpaque(const WorldRect& view) const {
        static_cast<void>(view);
        return false;
    }

    // Enabled renderers on active objects, in the order they were enabled.
    [[nodiscard]] static const std::vector<Renderer*>& all();

    void onEnable() override;
    void onDisable() override;

    // The sorting layer's place in SortingLayers (kept up to date when the list is redefined).
    [[nodiscard]] int sortingRank() const;
    [[nodiscard]] std::uint64_t sequence() const { return sequence_; }
    // A renderer inside a canvas is drawn by the canvas, in its order, not by the cameras.
    [[nodiscard]] bool drawnByCanvas() const { return drawnByCanvas_; }
    void setDrawnByCanvas(bool byCanvas) { drawnByCanvas_ = byCanvas; }

private:
    std::string sortingLayer_ = "Default";
    mutable int sortingRank_ = 0;
    mutable std::uint64_t rankGeneration_ = 0;  // the SortingLayers list sortingRank_ was taken from
    int sortingOrder_ = 0;
    BlendMode blendMode_ = BlendMode::Alpha;
    std::shared_ptr<Material> material_;
    std::uint64_t sequence_ = 0;
    bool registered_ = false;
    bool drawnByCanvas_ = false;
};

}  // namespace engine
