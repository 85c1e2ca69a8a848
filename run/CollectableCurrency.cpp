/*
 * Gives a pick-up its pooled graphics and pays it when taken. Enabling builds graphics if none are
 * held and attaches them as a child; collecting lets them go, switches off the obstacle and
 * reports the kind to the record. Unlike the base collect, this one does not despawn the root.
 */
#include "run/CollectableCurrency.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "run/CollectableCurrencyGfxBase.h"
#include "world/ObstacleBase.h"
#include "world/ObstacleGFXBase.h"

namespace game {

void CollectableCurrency::awake() {
    CollectableBase::awake();
    obstacleGfx_ = root().getComponent<ObstacleGFXBase>();
}

void CollectableCurrency::onEnable() {
    CacheCollectableCurrencyGfx();
}

void CollectableCurrency::CacheCollectableCurrencyGfx() {
    if (gfx_.get() == nullptr) {
        SpawnCollectableCurrencyGfx();
    }
}

void CollectableCurrency::SpawnCollectableCurrencyGfx() {
    if (!collectableBehaviour) {
        return;
    }
    gfxTemplate_ = collectableBehaviour->GetCollectableGfxTemplate(collectableType);
    if (!gfxTemplate_) {
        return;
    }
    engine::GameObject& gfx =
        PoolManager::Spawn(*gfxTemplate_, transform().position(), transform().rotation());
    gfx.transform().setParent(&transform(), true);
    gfx_ = engine::WeakObject(gfx);
}

void CollectableCurrency::releaseGfx() {
    if (engine::GameObject* gfx = gfx_.get()) {
        PoolManager::Despawn(*gfx);
    }
    gfx_.reset();
}

void CollectableCurrency::Collect() {
    engine::GameObject* gfx = gfx_.get();
    // Forgotten at once, so the next cache call builds fresh graphics instead of keeping the ones
    // now being played out.
    gfx_.reset();
    if (gfx != nullptr) {
        // Detached before the obstacle's object is switched off below, which would otherwise hide
        // the graphics along with it.
        gfx->transform().setParent(nullptr, true);
    }
    if (obstacleGfx_ != nullptr) {
        if (obstacleGfx_->Obstacle != nullptr) {
            obstacleGfx_->Obstacle->Deactivate();
        }
        obstacleGfx_->gameObject().setActive(false);
    }
    if (gfx != nullptr) {
        if (auto* graphics = gfx->getComponent<CollectableCurrencyGfxBase>()) {
            graphics->Collect();
        } else {
            // Graphics without a collect step of their own go straight back to the pool.
            PoolManager::Despawn(*gfx);
        }
    }
    if (collectableBehaviour) {
        collectableBehaviour->CollectCollectable(collectableType, scoreAmount);
    }
}

void CollectableCurrency::registerType(engine::TypeRegistry& types) {
    auto type = types.component<CollectableCurrency>("CollectableCurrency");
    fields(type);
}

}  // namespace game
