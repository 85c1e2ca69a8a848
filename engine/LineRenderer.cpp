#include "engine/LineRenderer.h"

#include "engine/TypeRegistry.h"

#include "engine/DrawContext.h"
#include "engine/Strip.h"
#include "engine/Transform.h"

#include <glm/geometric.hpp>

#include <stdexcept>

namespace engine {

void LineRenderer::setPositionCount(int count) {
    positions_.resize(static_cast<std::size_t>(std::max(0, count)), glm::vec3(0.0f));
}

glm::vec3 LineRenderer::getPosition(int index) const {
    return positions_.at(static_cast<std::size_t>(index));
}

void LineRenderer::setPosition(int index, glm::vec3 position) {
    positions_.at(static_cast<std::size_t>(index)) = position;
}

float LineRenderer::widthAt(float t) const {
    if (!widthCurve_.empty()) {
        return widthCurve_.evaluate(t) * widthMultiplier_;
    }
    return (startWidth_ + (endWidth_ - startWidth_) * t) * widthMultiplier_;
}

Colour LineRenderer::colorAt(float t) const {
    const Colour base = Colour::lerp(startColor_, endColor_, t);
    return base * colorGradient_.evaluate(t);  // white without keys
}

glm::vec3 LineRenderer::worldPoint(std::size_t index) const {
    return useWorldSpace_ ? positions_[index] : transform().transformPoint(positions_[index]);
}

std::optional<WorldRect> LineRenderer::worldBounds() const {
    if (positions_.size() < 2) {
        return std::nullopt;
    }
    WorldRect bounds = WorldRect::around(glm::vec2(worldPoint(0)));
    for (std::size_t i = 1; i < positions_.size(); ++i) {
        bounds.include(glm::vec2(worldPoint(i)));
    }
    float widest = std::max(std::abs(startWidth_), std::abs(endWidth_)) * std::abs(widthMultiplier_);
    if (!widthCurve_.empty()) {
        for (const auto& key : widthCurve_.keys()) {
            widest = std::max(widest, std::abs(key.value * widthMultiplier_));
        }
    }
    // Joints may stretch a corner to twice the half width.
    return WorldRect{bounds.minX - widest, bounds.minY - widest, bounds.maxX + widest, bounds.maxY + widest};
}

void LineRenderer::draw(DrawContext& context) {
    const std::size_t count = positions_.size();
    if (count < 2) {
        return;
    }
    static std::vector<StripPoint> points;  // main thread only; reused between calls
    points.clear();
    std::vector<float> distance(count, 0.0f);
    glm::vec3 previous = worldPoint(0);
    for (std::size_t i = 1; i < count; ++i) {
        const glm::vec3 p = worldPoint(i);
        distance[i] = distance[i - 1] + glm::length(glm::vec2(p - previous));
        previous = p;
    }
    const float total = distance.back();
    const std::shared_ptr<Material>& material = sharedMaterial();
    const std::shared_ptr<const Art> art = material ? material->mainTexture() : nullptr;
    TextureRef texture;
    if (art) {
        // Rasterised so that the texture's height covers the line's width on screen.
        texture =
            context.texture(art, std::max(widthAt(0.0f), widthAt(1.0f)) / static_cast<float>(art->height()));
    }
    const glm::vec2 scale = material ? material->mainTextureScale() : glm::vec2(1.0f);
    const glm::vec2 offset = material ? material->mainTextureOffset() : glm::vec2(0.0f);
    const Colour tint = materialColor();
    for (std::size_t i = 0; i < count; ++i) {
        const float t =
            total > 0.0f ? distance[i] / total : static_cast<float>(i) / static_cast<float>(count - 1);
        const float along = textureMode_ == TextureMode::Tile ? distance[i] : t;
        points.push_back(
            {glm::vec2(worldPoint(i)), widthAt(t), colorAt(t) * tint, along * scale.x + offset.x});
    }
    context.use(texture.texture, blendMode());
    drawStrip(context, points, static_cast<bool>(texture));
}

void LineRenderer::registerType(TypeRegistry& types) {
    types.enumeration<TextureMode>("LineTextureMode",
                                   {{"Stretch", TextureMode::Stretch}, {"Tile", TextureMode::Tile}});
    types.component<LineRenderer>("LineRenderer")
        .template property<std::string>("sortingLayer", &Renderer::sortingLayer, &Renderer::setSortingLayer)
        .template property<int>("sortingOrder", &Renderer::sortingOrder, &Renderer::setSortingOrder)
        .template property<BlendMode>("blendMode", &Renderer::blendMode, &Renderer::setBlendMode)
        .template property<std::shared_ptr<const Material>>("material", &Renderer::material,
                                                            &Renderer::setMaterial)
        .property("positions", &LineRenderer::positionList, &LineRenderer::setPositions)
        .property("useWorldSpace", &LineRenderer::useWorldSpace, &LineRenderer::setUseWorldSpace)
        .property("startWidth", &LineRenderer::startWidth, &LineRenderer::setStartWidth)
        .property("endWidth", &LineRenderer::endWidth, &LineRenderer::setEndWidth)
        .property("widthMultiplier", &LineRenderer::widthMultiplier, &LineRenderer::setWidthMultiplier)
        .property("widthCurve", &LineRenderer::widthCurve, &LineRenderer::setWidthCurve)
        .property("startColor", &LineRenderer::startColor, &LineRenderer::setStartColor)
        .property("endColor", &LineRenderer::endColor, &LineRenderer::setEndColor)
        .property("colorGradient", &LineRenderer::colorGradient, &LineRenderer::setColorGradient)
        .property("textureMode", &LineRenderer::textureMode, &LineRenderer::setTextureMode);
}

}  // namespace engine
