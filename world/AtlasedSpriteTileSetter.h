#pragma once
// AtlasedSpriteTileSetter: prepares the tiling material of a sprite that lives in a texture atlas, once
// per material and process, from the first object that uses it: the noise texture's scale
// ("_NoiseTex", atlas size over the sprite's size, so the noise repeats once per sprite) and the sprite's
// place in the atlas ("_RectInAtlas": x, y, width, height as fractions of the atlas, y from the top).
// Materials are remembered by identity, not by address, so a material freed and another made at the same
// address is prepared again.

#include "engine/Component.h"

#include <memory>
#include <string_view>

namespace engine {
class Material;
class TypeRegistry;
}  // namespace engine

namespace game {

class AtlasedSpriteTileSetter : public engine::Component {
public:
    static constexpr std::string_view NOISE_TEXTURE_PROPERTY = "_NoiseTex";
    static constexpr std::string_view RECT_IN_ATLAS_PROPERTY = "_RectInAtlas";

    // Whether material was prepared already in this process.
    [[nodiscard]] static bool isInitialized(const std::shared_ptr<engine::Material>& material);

    void awake() override;

    static void registerType(engine::TypeRegistry& types);
};

}  // namespace game
