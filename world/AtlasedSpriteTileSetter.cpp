/*
 * Works out two shader inputs from a sprite's rectangle and its atlas size when an object awakes,
 * and writes them to the material its renderer shares with others. A process-wide set of weak
 * references decides who does the work: the first object to insert a material goes on, later ones
 * return at once.
 */
#include "world/AtlasedSpriteTileSetter.h"

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/SpriteRenderer.h"
#include "engine/TypeRegistry.h"

#include <memory>
#include <set>

namespace game {

namespace {

// Process-wide, as the materials are shared content; weak, so a material that is gone leaves no entry
// that a new one could be mistaken for.
std::set<std::weak_ptr<engine::Material>, std::owner_less<>>& initializedMaterials() {
    static std::set<std::weak_ptr<engine::Material>, std::owner_less<>> materials;
    return materials;
}

}  // namespace

bool AtlasedSpriteTileSetter::isInitialized(const std::shared_ptr<engine::Material>& material) {
    return material != nullptr && initializedMaterials().count(material) > 0;
}

void AtlasedSpriteTileSetter::awake() {
    const auto* renderer = gameObject().getComponent<engine::SpriteRenderer>();
    if (renderer == nullptr || renderer->sharedMaterial() == nullptr) {
        return;
    }
    const std::shared_ptr<engine::Material>& material = renderer->sharedMaterial();
    auto& materials = initializedMaterials();
    // Nothing else removes entries, so without this step the set would keep one for each material
    // ever freed.
    std::erase_if(materials, [](const std::weak_ptr<engine::Material>& m) { return m.expired(); });
    if (!materials.insert(material).second) {
        return;
    }
    const engine::Sprite& sprite = renderer->sprite();
    if (!sprite.valid() || sprite.art->width() <= 0 || sprite.art->height() <= 0) {
        return;
    }
    const auto w = static_cast<float>(sprite.art->width());
    const auto h = static_cast<float>(sprite.art->height());
    const glm::vec4 r = sprite.rect();
    // Both sides are divisors below, so an empty rectangle has to stop here.
    if (r.z <= 0.0f || r.w <= 0.0f) {
        return;
    }
    // For a 1024 by 512 atlas and a 256 by 128 sprite at (512, 0), the scale is (4, 4) and the
    // rectangle (0.5, 0, 0.25, 0.25).
    material->setTextureScale(NOISE_TEXTURE_PROPERTY, {w / r.z, h / r.w});
    material->setVector(RECT_IN_ATLAS_PROPERTY, {r.x / w, r.y / h, r.z / w, r.w / h});
}

void AtlasedSpriteTileSetter::registerType(engine::TypeRegistry& types) {
    types.component<AtlasedSpriteTileSetter>("AtlasedSpriteTileSetter");
}

}  // namespace game
