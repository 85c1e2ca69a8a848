#include "engine/Material.h"

namespace engine {

Colour Material::getColor(std::string_view name) const {
    const auto found = colors_.find(name);
    return found != colors_.end() ? found->second : Colour::white();
}

void Material::setColor(std::string_view name, Colour color) {
    colors_.insert_or_assign(std::string(name), color);
}

glm::vec4 Material::getVector(std::string_view name) const {
    const auto found = vectors_.find(name);
    return found != vectors_.end() ? found->second : glm::vec4(0.0f);
}

void Material::setVector(std::string_view name, glm::vec4 value) {
    vectors_.insert_or_assign(std::string(name), value);
}

std::shared_ptr<const Art> Material::texture(std::string_view name) const {
    const auto found = textures_.find(name);
    return found != textures_.end() ? found->second.art : nullptr;
}

void Material::setTexture(std::string_view name, std::shared_ptr<const Art> art) {
    auto found = textures_.find(name);
    if (found == textures_.end()) {
        found = textures_.emplace(std::string(name), TextureSlot{}).first;
    }
    found->second.art = std::move(art);
}

glm::vec2 Material::textureScale(std::string_view name) const {
    const auto found = textures_.find(name);
    return found != textures_.end() ? found->second.scale : glm::vec2(1.0f);
}

void Material::setTextureScale(std::string_view name, glm::vec2 scale) {
    auto found = textures_.find(name);
    if (found == textures_.end()) {
        found = textures_.emplace(std::string(name), TextureSlot{}).first;
    }
    found->second.scale = scale;
}

glm::vec2 Material::textureOffset(std::string_view name) const {
    const auto found = textures_.find(name);
    return found != textures_.end() ? found->second.offset : glm::vec2(0.0f);
}

void Material::setTextureOffset(std::string_view name, glm::vec2 offset) {
    auto found = textures_.find(name);
    if (found == textures_.end()) {
        found = textures_.emplace(std::string(name), TextureSlot{}).first;
    }
    found->second.offset = offset;
}

}  // namespace engine
