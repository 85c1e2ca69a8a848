#include "run/CollectableBase.h"

#include "engine/GameObject.h"

namespace game {

void CollectableBase::awake() {
    if (rootObject.get() == nullptr) {
        rootObject.object = engine::WeakObject(gameObject());
    }
}

engine::GameObject& CollectableBase::root() const {
    engine::GameObject* object = rootObject.get();
    return object != nullptr ? *object : gameObject();
}

void CollectableBase::Init() {
    isCollected_ = false;
}

void CollectableBase::TryToCollect() {
    if (isCollected_) {
        return;
    }
    // Marked first: what the collect sets off (a run ending, the object pooled) cannot collect it twice.
    isCollected_ = true;
    Collect();
}

void CollectableBase::Collect() {
    PoolManager::Despawn(root());
}

void CollectableBase::registerType(engine::TypeRegistry& types) {
    auto type = types.component<CollectableBase>("CollectableBase");
    fields(type);
}

}  // namespace game
