/*
 * Stores colours, vectors and texture slots in maps by name, with the main colour and main texture
 * kept under reserved names in the same maps. Getters return a default for an unknown name without
 * adding an entry, so reading never changes what hasColor or namedColors reports.
 */
#include "engine/Material.h"

#include "engine/Art.h"
#include "engine/TypeRegistry.h"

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

// Art, scale and offset share one slot per name and can be set in any order: each setter creates
// the slot with defaults if needed and changes only its own part.
void Material::setTexture(std::string_view name, std::shared_ptr<const Art> art) {
    auto found = textures_.find(name);
    if (found == textures_.end()) {
        // The key string is built only for a new name; the lookup above works on the string_view.
        found = textures_.emplace(std::string(name), TextureSlot{}).first;
    }
    // A null art clears the texture but keeps the slot's scale and offset.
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

std::string Material::mainTexturePath() const {
    const auto art = mainTexture();
    return art ? art->path().string() : std::string();
}

void Material::setMainTexturePath(std::string path) {
    // The load runs before the slot is touched, so if it throws the former texture stays.
    setMainTexture(path.empty() ? nullptr : Art::load(path));
}

std::map<std::string, Colour> Material::namedColors() const {
    // Copied into a map with the default ordering, the type the property uses. The main colour is
    // included once it has been set.
    return {colors_.begin(), colors_.end()};
}

void Material::setNamedColors(std::map<std::string, Colour> colors) {
    // Merges: names absent from the argument keep their colours.
    for (auto& [name, colour] : colors) {
        setColor(name, colour);
    }
}

void Material::registerType(TypeRegistry& types) {
    // The cast picks the one-argument setColor from the two overloads.
    types.record<Material>("Material")
        .property("color", &Material::color, static_cast<void (Material::*)(Colour)>(&Material::setColor))
        .property("colors", &Material::namedColors, &Material::setNamedColors)
        .property("texture", &Material::mainTexturePath, &Material::setMainTexturePath)
        .property("textureScale", &Material::mainTextureScale, &Material::setMainTextureScale)
        .property("textureOffset", &Material::mainTextureOffset, &Material::setMainTextureOffset);
}

}  // namespace engine
