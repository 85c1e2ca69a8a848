#include "world/LaserBeamScroller.h"

#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/Material.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "world/ComponentsInChildren.h"

namespace game {

void LaserBeamScroller::awake() {
    laserBeamLineRenderers_.clear();
    componentsInChildren(gameObject(), laserBeamLineRenderers_);
    laserBeamSharedMaterial_ =
        laserBeamLineRenderers_.empty() ? nullptr : laserBeamLineRenderers_.front()->sharedMaterial();
    if (laserBeamSharedMaterial_) {
        isLaserBeamScrolledThisTurnByMaterials_.try_emplace(laserBeamSharedMaterial_.get(), false);
    }
}

void LaserBeamScroller::onEnable() {
    if (laserBeamSharedMaterial_ && !counted_) {
        counted_ = true;
        ++instancesCountByMaterial_[laserBeamSharedMaterial_.get()];
    }
}

void LaserBeamScroller::onDisable() {
    if (!laserBeamSharedMaterial_ || !counted_) {
        return;
    }
    counted_ = false;
    int& count = instancesCountByMaterial_[laserBeamSharedMaterial_.get()];
    if (--count <= 0) {
        count = 0;
        // The last beam of this material is gone: the next one starts from a still texture. The entries
        // stay (a few shared materials), so that beams coming and going allocate nothing.
        laserBeamSharedMaterial_->setMainTextureOffset({0.0f, 0.0f});
        isLaserBeamScrolledThisTurnByMaterials_[laserBeamSharedMaterial_.get()] = false;
    }
}

int LaserBeamScroller::instancesCount(const engine::Material* material) {
    const auto found = instancesCountByMaterial_.find(material);
    return found == instancesCountByMaterial_.end() ? 0 : found->second;
}

void LaserBeamScroller::update() {
    if (!laserBeamSharedMaterial_) {
        return;
    }
    bool& scrolled = isLaserBeamScrolledThisTurnByMaterials_[laserBeamSharedMaterial_.get()];
    if (scrolled) {
        return;
    }
    scrolled = true;
    float x = laserBeamSharedMaterial_->mainTextureOffset().x -
              scrollSpeedPerSecond * engine::Time::smoothDeltaTime();
    if (x < -1.0f) {
        x += 1.0f;
    } else if (x > 1.0f) {
        x -= 1.0f;
    }
    laserBeamSharedMaterial_->setMainTextureOffset({x, 0.0f});
}

void LaserBeamScroller::lateUpdate() {
    // After every scroller's update of the frame: the material may move again in the next one.
    if (laserBeamSharedMaterial_) {
        isLaserBeamScrolledThisTurnByMaterials_[laserBeamSharedMaterial_.get()] = false;
    }
}

void LaserBeamScroller::registerType(engine::TypeRegistry& types) {
    types.component<LaserBeamScroller>("LaserBeamScroller")
        .field("scrollSpeedPerSecond", &LaserBeamScroller::scrollSpeedPerSecond);
}

}  // namespace game
