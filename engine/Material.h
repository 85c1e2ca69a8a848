#pragma once
// Material: what a group of renderers shares: a main texture with its scale and offset (scrolling
// beams and backgrounds move the offset once for everyone), a main colour and named colours, vectors and
// texture placements that the renderers read by name ("_LightColor", "_NoiseTex"). Held by
// std::shared_ptr: a change reaches every renderer using the material at its next draw.

#include "engine/Art.h"
#include "engine/Colour.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class TypeRegistry;

class Material {
public:
    // The content fields (one registration block, in the .cpp).
    static void registerType(TypeRegistry& types);

    static constexpr std::string_view MAIN_TEXTURE = "_MainTex";
    static constexpr std::string_view MAIN_COLOR = "_Color";

    explicit Material(std::string name = "Material") : name_(std::move(name)) {}

    [[nodiscard]] const std::string& name() const { return name_; }

    // The main colour multiplies every vertex colour of the renderers using this material.
    [[nodiscard]] Colour color() const { return getColor(MAIN_COLOR); }
    void setColor(Colour color) { setColor(MAIN_COLOR, color); }
    // A colour never set is white.
    [[nodiscard]] Colour getColor(std::string_view name) const;
    void setColor(std::string_view name, Colour color);
    [[nodiscard]] bool hasColor(std::string_view name) const { return colors_.find(name) != colors_.end(); }
    // A vector never set is (0, 0, 0, 0).
    [[nodiscard]] glm::vec4 getVector(std::string_view name) const;
    void setVector(std::string_view name, glm::vec4 value);

    [[nodiscard]] std::shared_ptr<const Art> mainTexture() const { return texture(MAIN_TEXTURE); }
    void setMainTexture(std::shared_ptr<const Art> art) { setTexture(MAIN_TEXTURE, std::move(art)); }
    [[nodiscard]] glm::vec2 mainTextureOffset() const { return textureOffset(MAIN_TEXTURE); }
    void setMainTextureOffset(glm::vec2 offset) { setTextureOffset(MAIN_TEXTURE, offset); }
    [[nodiscard]] glm::vec2 mainTextureScale() const { return textureScale(MAIN_TEXTURE); }
    void setMainTextureScale(glm::vec2 scale) { setTextureScale(MAIN_TEXTURE, scale); }

    // The main texture's art by path (content): loads it (throws LoadError); "" for none.
    [[nodiscard]] std::string mainTexturePath() const;
    void setMainTexturePath(std::string path);
    // Every named colour (content).
    [[nodiscard]] std::map<std::string, Colour> namedColors() const;
    void setNamedColors(std::map<std::string, Colour> colors);

    [[nodiscard]] std::shared_ptr<const Art> texture(std::string_view name) const;
    void setTexture(std::string_view name, std::shared_ptr<const Art> art);
    // Scale (1, 1) and offset (0, 0) unless set.
    [[nodiscard]] glm::vec2 textureScale(std::string_view name) const;
    void setTextureScale(std::string_view name, glm::vec2 scale);
    [[nodiscard]] glm::vec2 textureOffset(std::string_view name) const;
    void setTextureOffset(std::string_view name, glm::vec2 offset);

private:
    struct TextureSlot {
        std::shared_ptr<const Art> art;
        glm::vec2 scale{1.0f};
        glm::vec2 offset{0.0f};
    };

    std::string name_;
    std::map<std::string, Colour, std::less<>> colors_;
    std::map<std::string, glm::vec4, std::less<>> vectors_;
    std::map<std::string, TextureSlot, std::less<>> textures_;
};

}  // namespace engine
