#pragma once
// LineRenderer: a strip through a list of points, in world space or in its object's local space, with a
// width and a colour that run from the start to the end of the line (t = 0 at the first point, 1 at the
// last, by length). The width is the curve times the multiplier when a width curve is set, else it runs
// from startWidth to endWidth; the colour runs from startColor to endColor, times the gradient. With a
// material texture, Stretch lays the texture once along the line and Tile repeats it every world unit; both
// take the material's main texture scale and offset (a scrolled offset moves it).

#include "engine/Curve.h"
#include "engine/Gradient.h"
#include "engine/Renderer.h"

#include <glm/vec3.hpp>

#include <vector>

namespace engine {

class TypeRegistry;

class LineRenderer : public Renderer {
public:
    // The content fields (one registration block, in the .cpp).
    static void registerType(TypeRegistry& types);

    enum class TextureMode { Stretch, Tile };

    /* POINTS */
    [[nodiscard]] int positionCount() const { return static_cast<int>(positions_.size()); }
    // New points are at the origin; fewer drops the last ones.
    void setPositionCount(int count);
    [[nodiscard]] glm::vec3 getPosition(int index) const;  // throws std::out_of_range
    void setPosition(int index, glm::vec3 position);       // throws std::out_of_range
    [[nodiscard]] const std::vector<glm::vec3>& positions() const { return positions_; }
    void setPositions(std::vector<glm::vec3> positions) { positions_ = std::move(positions); }
    [[nodiscard]] std::vector<glm::vec3> positionList() const { return positions_; }
    [[nodiscard]] bool useWorldSpace() const { return useWorldSpace_; }
    void setUseWorldSpace(bool world) { useWorldSpace_ = world; }

    /* LOOK */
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
    [[nodiscard]] TextureMode textureMode() const { return textureMode_; }
    void setTextureMode(TextureMode mode) { textureMode_ = mode; }

    // Width and colour at t along the line.
    [[nodiscard]] float widthAt(float t) const;
    [[nodiscard]] Colour colorAt(float t) const;

    [[nodiscard]] std::optional<WorldRect> worldBounds() const override;
    void draw(DrawContext& context) override;

private:
    [[nodiscard]] glm::vec3 worldPoint(std::size_t index) const;

    std::vector<glm::vec3> positions_;
    bool useWorldSpace_ = true;
    float startWidth_ = 0.1f;
    float endWidth_ = 0.1f;
    float widthMultiplier_ = 1.0f;
    Curve widthCurve_;
    Colour startColor_ = Colour::white();
    Colour endColor_ = Colour::white();
    Gradient colorGradient_;
    TextureMode textureMode_ = TextureMode::Stretch;
};

}  // namespace engine
