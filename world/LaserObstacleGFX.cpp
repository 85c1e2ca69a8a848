#include "world/LaserObstacleGFX.h"

#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/Material.h"
#include "engine/ParticleSystem.h"
#include "engine/Transform.h"
#include "run/Player.h"
#include "world/LaserBeam.h"
#include "world/LaserBeamChargeUpSpriteRenderer.h"
#include "world/LaserBeamScroller.h"

#include <map>

namespace game {

namespace {

// One material per art for every laser, so all beams scroll together.
std::shared_ptr<engine::Material> sharedMaterial(const std::string& art) {
    static std::map<std::string, std::shared_ptr<engine::Material>> materials;
    std::shared_ptr<engine::Material>& material = materials[art];
    if (!material) {
        material = std::make_shared<engine::Material>("Laser " + art);
        material->setMainTexturePath(art);
    }
    return material;
}

engine::GameObject& child(engine::GameObject& parent, const std::string& name) {
    engine::GameObject& object = engine::GameObject::create(name);
    object.transform().setParent(&parent.transform(), false);
    return object;
}

engine::LineRenderer& beamLine(engine::GameObject& parent, const std::string& art, float width, int order) {
    auto& line = parent.addComponent<engine::LineRenderer>();
    line.setUseWorldSpace(false);
    line.setPositions({glm::vec3(0.0f), glm::vec3(0.0f)});
    line.setStartWidth(width);
    line.setEndWidth(width);
    line.setTextureMode(engine::LineRenderer::TextureMode::Tile);
    line.setSharedMaterial(sharedMaterial(art));
    line.setBlendMode(engine::BlendMode::Additive);
    line.setSortingOrder(order);
    return line;
}

engine::ParticleSystem& chargeUpParticles(engine::GameObject& parent, const std::string& name,
                                          const std::string& art) {
    engine::GameObject& object = child(parent, name);
    auto& particles = object.addComponent<engine::ParticleSystem>();
    // Sparks drawn in towards the emitter while it charges.
    particles.looping = true;
    particles.playOnAwake = false;
    particles.duration = 0.5f;
    particles.startLifetime = engine::MinMax(0.22f, 0.34f);
    particles.startSpeed = engine::MinMax(-1.6f, -1.0f);
    particles.startSize = engine::MinMax(0.05f, 0.11f);
    particles.rateOverTime = 70.0f;
    particles.shape = engine::ParticleSystem::Shape::Circle;
    particles.radius = 0.45f;
    particles.radiusThickness = 0.2f;
    particles.maxParticles = 64;
    particles.setSharedMaterial(sharedMaterial(art));
    particles.setBlendMode(engine::BlendMode::Additive);
    particles.setSortingOrder(6);
    object.addComponent<ObstacleMainColorSetterParticleSystem>();
    return particles;
}

}  // namespace

engine::GameObject& LaserObstacleGFX::make(const Look& look) {
    engine::GameObject& root = engine::GameObject::create("LaserObstacleGFX");
    makeLaserParts(root.addComponent<LaserObstacleGFX>(), look);
    return root;
}

void LaserObstacleGFX::makeLaserParts(LaserObstacleGFX& gfx, const Look& look) {
    engine::GameObject& root = gfx.gameObject();

    // The beam: a core line from the left emitter and its glow from the right one, each shown by its own
    // parent while the beam is on; the core's texture scrolls.
    engine::GameObject& beamObject = child(root, "Beam");
    auto& beam = beamObject.addComponent<LaserBeam>();
    engine::GameObject& left = child(beamObject, "LeftBeam");
    engine::GameObject& right = child(beamObject, "RightBeam");
    auto& core = beamLine(left, look.beamArt, look.beamThickness * 2.0f, 4);
    auto& glow = beamLine(right, look.glowArt, look.glowThickness, 3);
    auto* coreSetter = &left.addComponent<ObstacleMainColorSetterLineRenderer>();
    auto* glowSetter = &right.addComponent<ObstacleMainColorSetterLineRenderer>();
    beam.leftLineRenderer = &core;
    beam.rightLineRenderer = &glow;
    beam.leftBeamGfxParent = &left;
    beam.rightBeamGfxParent = &right;
    beam.leftChargeUpParticleSystem = &chargeUpParticles(beamObject, "ChargeLeft", look.sparkArt);
    beam.rightChargeUpParticleSystem = &chargeUpParticles(beamObject, "ChargeRight", look.sparkArt);
    beamObject.addComponent<LaserBeamScroller>();

    const std::vector<engine::GameObject*> parts =
        makeParts(gfx, look.wall, {coreSetter, glowSetter}, "ObstacleLaserHum");
    // An emitter on each part's inner edge glows up while the laser charges.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const float side = i == 0 ? -1.0f : 1.0f;
        const float inner = -side * (look.wall.partSize.x * 0.5f - 0.12f);
        auto& emitter =
            addSprite(*parts[i], "Emitter", look.emitterArt, {0.56f, 0.7f}, {inner, 0.0f, 0.0f}, 2);
        if (side > 0.0f) {
            emitter.setFlipX(true);
        }
        emitter.gameObject().addComponent<ObstacleTintColorSetter>();
        emitter.gameObject().addComponent<LaserBeamChargeUpSpriteRenderer>();
    }

    engine::GameObject& hitbox = child(root, "BeamCollider");
    hitbox.setTag(ObstacleTag);
    hitbox.setLayer(Player::OBSTACLES_LAYER);
    auto& collider =
        hitbox.addComponent<engine::Collider>(engine::ColliderShape::box({1.0f, look.beamThickness}), true);
    collider.setEnabled(false);
    gfx.setLaserCollider(&collider);
}

void LaserObstacleGFX::OnDespawn() {
    StandardObstacleGFX::OnDespawn();
    if (laserCollider_ != nullptr) {
        laserCollider_->setEnabled(false);
    }
    if (auto* beam = gameObject().getComponentInChildren<LaserBeam>(true)) {
        beam->ToggleBeamEnabled(false);
    }
}

}  // namespace game
