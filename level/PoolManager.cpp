#include "level/PoolManager.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <map>
#include <unordered_map>
#include <vector>

namespace game {

namespace {

// The pools of one engine: what lies in each, and which pool each object made for one belongs to. A new
// engine (a test, a restart of the program's engine) starts with empty pools.
struct Pools {
    engine::Engine* owner = nullptr;
    std::map<std::string, std::vector<engine::ObjectId>, std::less<>> lying;
    std::unordered_map<engine::ObjectId, std::string> member;
};

Pools& pools() {
    static Pools state;
    engine::Engine& current = engine::Engine::current();
    if (state.owner != &current) {
        state = Pools{};
        state.owner = &current;
    }
    return state;
}

template <class F>
void eachSpawnable(engine::GameObject& object, F&& call) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        if (auto* spawnable = dynamic_cast<Spawnable*>(&object.componentAt(i))) {
            call(*spawnable);
        }
    }
}

}  // namespace

engine::GameObject& PoolManager::Spawn(const engine::Template& original, glm::vec3 position,
                                       glm::quat rotation) {
    return original.instantiate(position, rotation, nullptr);
}

engine::GameObject& PoolManager::Spawn(const engine::Template& original) {
    return Spawn(original, glm::vec3(0.0f));
}

engine::GameObject& PoolManager::Spawn(const std::string& poolName,
                                       const std::function<engine::GameObject&()>& make, glm::vec3 position,
                                       glm::quat rotation) {
    Pools& state = pools();
    engine::GameObject* object = nullptr;
    auto& lying = state.lying[poolName];
    while (object == nullptr && !lying.empty()) {
        object = state.owner->resolve(lying.back());
        lying.pop_back();
        if (object != nullptr && object->destroyRequested()) {
            object = nullptr;
        }
    }
    if (object == nullptr) {
        object = &make();
        state.member[object->id()] = poolName;
    }
    object->transform().setParent(nullptr, false);
    object->transform().setPosition(position);
    object->transform().setRotation(rotation);
    object->setActive(true);
    eachSpawnable(*object, [](Spawnable& s) { s.OnSpawn(); });
    return *object;
}

void PoolManager::Despawn(engine::GameObject& object) {
    Pools& state = pools();
    const auto found = state.member.find(object.id());
    if (found == state.member.end() || object.destroyRequested()) {
        engine::GameObject::destroy(object);
        return;
    }
    eachSpawnable(object, [](Spawnable& s) { s.OnDespawn(); });
    object.setActive(false);
    object.transform().setParent(nullptr, true);
    state.lying[found->second].push_back(object.id());
}

std::size_t PoolManager::PooledCount(const std::string& poolName) {
    Pools& state = pools();
    const auto found = state.lying.find(poolName);
    return found == state.lying.end() ? 0 : found->second.size();
}

}  // namespace game
