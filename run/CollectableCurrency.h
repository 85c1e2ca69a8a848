#pragma once
// CollectableCurrency: a pick-up that pays something: its graphics come from the pool by its kind
// (CollectableBehaviour) and sit on it; when taken they are let go to play their collect, the obstacle
// visual that carries it (a platform with a pick-up) goes, and the kind with scoreAmount is handed to the
// router. The root object stays: it belongs to its segment or obstacle.

#include "engine/WeakHandle.h"
#include "run/CollectableBase.h"
#include "run/CollectableBehaviour.h"

#include <memory>

namespace game {

class CollectableCurrencyGfxBase;
class ObstacleGFXBase;

class CollectableCurrency : public CollectableBase {
public:
    std::shared_ptr<const CollectableBehaviour> collectableBehaviour;
    int scoreAmount = 1;

    [[nodiscard]] engine::GameObject* collectableCurrencyGfx() const { return gfx_.get(); }
    [[nodiscard]] const std::shared_ptr<const engine::Template>& collectableCurrencyGfxTemplate() const {
        return gfxTemplate_;
    }

    void awake() override;
    void onEnable() override;
    static void registerType(engine::TypeRegistry& types);
    template <class T>
    static engine::TypeBuilder<T>& fields(engine::TypeBuilder<T>& type) {
        CollectableBase::fields(type);
        return type
            .field("collectableBehaviour", static_cast<std::shared_ptr<const CollectableBehaviour> T::*>(
                                               &CollectableCurrency::collectableBehaviour))
            .field("scoreAmount", static_cast<int T::*>(&CollectableCurrency::scoreAmount));
    }

protected:
    void Collect() override;
    // Graphics of the kind when it has none.
    virtual void CacheCollectableCurrencyGfx();
    virtual void SpawnCollectableCurrencyGfx();
    // The graphics go back to their pool (a kind change).
    void releaseGfx();

    std::shared_ptr<const engine::Template> gfxTemplate_;
    engine::WeakObject gfx_;
    ObstacleGFXBase* obstacleGfx_ = nullptr;
};

}  // namespace game
