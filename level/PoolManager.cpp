/*
 * Hands out, takes back and counts reusable objects through static functions that work on one
 * instance. Each adopted object has an entry keyed by its id, which points at the pool of its name
 * and records its place in that pool's active or idle list. Spawn reuses an idle id or makes an
 * object, activates it and then tells its Spawnable components; Despawn goes the other way. Lists
 * and entries hold ids, so an object destroyed elsewhere shows up as an id that no longer
 * resolves.
 */
#include "level/PoolManager.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/LoadError.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/TypeRegistry.h"

#include <fmt/format.h>

namespace game {

namespace {

// Looks at the object's own components only; a Spawnable on a child is not found.
std::vector<Spawnable*> spawnablesOf(engine::GameObject& object) {
    std::vector<Spawnable*> found;
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        if (auto* spawnable = dynamic_cast<Spawnable*>(&object.componentAt(i))) {
            found.push_back(spawnable);
        }
    }
    return found;
}

// The last id fills the gap, so the order is lost and the caller has to correct the moved id's
// stored index. index must lie inside the list.
void removeAt(std::vector<engine::ObjectId>& list, std::size_t index) {
    list[index] = list.back();
    list.pop_back();
}

}  // namespace

void PoolManager::registerType(engine::TypeRegistry& types) {
    types.component<PoolManager>("PoolManager").field("dontDestroyOnLoad", &PoolManager::dontDestroyOnLoad);
}

void PoolManager::awake() {
    if (instance_ != nullptr && instance_ != this) {
        engine::GameObject::destroy(gameObject());
        return;
    }
    instance_ = this;
    if (dontDestroyOnLoad) {
        engine::GameObject::dontDestroyOnLoad(gameObject());
    }
}

void PoolManager::onDestroy() {
    // A surplus pool that destroyed itself in awake also ends here and must not clear the pointer
    // to the one in use.
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

PoolManager* PoolManager::existing() {
    return instance_;
}

PoolManager& PoolManager::Instance() {
    if (instance_ == nullptr) {
        // Relies on awake having run when addComponent returns: it sets instance_, which is
        // dereferenced next.
        engine::GameObject::create("Pool Manager").addComponent<PoolManager>();
    }
    return *instance_;
}

const std::string& PoolManager::NameOf(const engine::Template& original) {
    return original.root().name.empty() ? original.name() : original.root().name;
}

PoolManager::Pool& PoolManager::poolNamed(const std::string& name) {
    // Makes an empty pool for an unknown name. Pools are never erased and the map keeps its
    // elements in place as it grows, so the Pool pointers in the entries stay valid.
    return pools_[name];
}

PoolManager::Pool& PoolManager::poolFor(const engine::Template& original) {
    Pool& pool = poolNamed(NameOf(original));
    const std::string& file = original.file().empty() ? original.name() : original.file();
    // The first template to use a name claims it, even when code-built objects already share the
    // pool.
    if (!pool.hasSource) {
        pool.hasSource = true;
        pool.source = file;
    } else if (pool.source != file) {
        // One name, two templates: the pool would hand out the wrong object.
        throw engine::LoadError(
            file, "/name",
            fmt::format("the pool name \"{}\" is already used by {}", NameOf(original),
                        pool.source.empty() ? std::string("objects built in code") : pool.source));
    }
    return pool;
}

// An entry is made once per id. Its pool and its Spawnable list are fixed at that moment, so a
// later rename or added component changes neither.
PoolManager::Entry& PoolManager::adopt(engine::GameObject& object) {
    auto found = entries_.find(object.id());
    if (found != entries_.end()) {
        return found->second;
    }
    Entry& entry = entries_[object.id()];
    entry.pool = &poolNamed(object.name());
    entry.spawnables = spawnablesOf(object);
    // SIZE_MAX marks an entry that is in neither list. The default 0 would read as a real slot,
    // and take would remove another object's id.
    entry.index = SIZE_MAX;
    return entry;
}

void PoolManager::take(Entry& entry) {
    if (entry.index == SIZE_MAX) {
        return;
    }
    std::vector<engine::ObjectId>& list = entry.active ? entry.pool->active : entry.pool->idle;
    const std::size_t index = entry.index;
    // The last id is about to move into the gap. Taking A from A, B, C gives C's entry index 0,
    // then removeAt leaves C, B; without this C would still claim slot 2.
    if (index + 1 != list.size()) {
        entries_.at(list.back()).index = index;
    }
    removeAt(list, index);
    entry.index = SIZE_MAX;
}

void PoolManager::setActive(engine::GameObject& object, Entry& entry, bool isActive) {
    // Has to come before the flag changes, since take picks the list by the old value. It also
    // keeps an id from being listed twice when the state stays the same.
    take(entry);
    entry.active = isActive;
    std::vector<engine::ObjectId>& list = isActive ? entry.pool->active : entry.pool->idle;
    entry.index = list.size();
    list.push_back(object.id());
    if (isActive) {
        object.transform().setParent(nullptr, true);
        object.setActive(true);
    } else {
        object.setActive(false);
        object.transform().setParent(&transform(), true);
    }
}

template <class Make>
engine::GameObject& PoolManager::handOut(Pool& pool, const Make& make, glm::vec3 position,
                                         glm::quat rotation) {
    engine::Engine& engine = gameObject().engine();
    engine::GameObject* object = nullptr;
    while (object == nullptr && !pool.idle.empty()) {
        // Working from the back lets a dead id be dropped without changing another entry's index.
        // A live id stays listed until setActive moves it.
        const engine::ObjectId id = pool.idle.back();
        object = engine.resolve(id);
        if (object == nullptr || object->destroyRequested()) {
            // Destroyed behind the pool's back: forget it.
            entries_.erase(id);
            pool.idle.pop_back();
            object = nullptr;
        }
    }
    if (object == nullptr) {
        object = &make();
    }
    Entry& entry = adopt(*object);
    setActive(*object, entry, true);
    object->transform().setPosition(position);
    object->transform().setRotation(rotation);
    // Comes last, so that OnSpawn finds the object active and already placed.
    for (Spawnable* spawnable : entry.spawnables) {
        spawnable->OnSpawn();
    }
    return *object;
}

engine::GameObject& PoolManager::Spawn(const engine::Template& original, glm::vec3 position,
                                       glm::quat rotation) {
    PoolManager& self = Instance();
    Pool& pool = self.poolFor(original);
    return self.handOut(
        pool, [&]() -> engine::GameObject& { return Create(original, position, rotation); }, position,
        rotation);
}

engine::GameObject& PoolManager::Spawn(const engine::Template& original) {
    return Spawn(original, glm::vec3(0.0f));
}

engine::GameObject& PoolManager::Spawn(const std::string& poolName,
                                       const std::function<engine::GameObject&()>& make, glm::vec3 position,
                                       glm::quat rotation) {
    PoolManager& self = Instance();
    Pool& pool = self.poolNamed(poolName);
    return self.handOut(
        pool,
        [&]() -> engine::GameObject& {
            engine::GameObject& made = make();
            // adopt finds the pool by the object's name, so the name must be set before handOut
            // adopts the object.
            made.setName(poolName);
            return made;
        },
        position, rotation);
}

engine::GameObject& PoolManager::Create(const engine::Template& original, glm::vec3 position,
                                        glm::quat rotation) {
    PoolManager& self = Instance();
    self.poolFor(original);
    engine::GameObject& made = original.instantiate(position, rotation, nullptr);
    made.setName(NameOf(original));
    Entry& entry = self.adopt(made);
    // adopt returns an existing entry unchanged, so this covers an object that was adopted earlier
    // under another name.
    entry.pool = &self.poolNamed(made.name());
    return made;
}

void PoolManager::SetObjectActive(engine::GameObject& object, bool isActive) {
    PoolManager& self = Instance();
    self.setActive(object, self.adopt(object), isActive);
}

void PoolManager::Despawn(engine::GameObject& object) {
    PoolManager* self = existing();
    const auto found =
        self != nullptr ? self->pools_.find(object.name()) : decltype(self->pools_)::iterator{};
    if (self == nullptr || found == self->pools_.end() || object.destroyRequested()) {
        if (self != nullptr) {
            if (const auto entry = self->entries_.find(object.id()); entry != self->entries_.end()) {
                // An id left in the list without its entry would make a later take throw at
                // entries_.at.
                self->take(entry->second);
                self->entries_.erase(entry);
            }
        }
        engine::GameObject::destroy(object);
        return;
    }
    Entry& entry = self->adopt(object);
    // What animated the object in its last use stops with it: a fade still running would go on changing it
    // in its next use, after OnDespawn has reset it.
    engine::tween::killInTree(object);
    for (Spawnable* spawnable : entry.spawnables) {
        spawnable->OnDespawn();
    }
    self->setActive(object, entry, false);
}

void PoolManager::Despawn(engine::GameObject& object, float delay) {
    if (delay <= 0.0f) {
        Despawn(object);
        return;
    }
    // The routine gets the id instead of the reference, because the object may be gone when the
    // wait ends.
    Instance().startRoutine(Instance().DespawnRoutine(object.id(), delay));
}

engine::Routine PoolManager::DespawnRoutine(engine::ObjectId id, float delay) {
    co_await engine::WaitSeconds{delay};
    if (engine::GameObject* object = gameObject().engine().resolve(id);
        object != nullptr && !object->destroyRequested()) {
        Despawn(*object);
    }
}

void PoolManager::ExpandPoolToSize(const engine::Template& original, int toSize) {
    Instance().poolFor(original);  // a preload is where a clash of names shows
    // Active objects count too: with toSize 10, 4 handed out and 3 idle, 3 copies are made. A pool
    // at or above the size is left alone.
    const int missing = toSize - GetPoolSize(NameOf(original));
    if (missing > 0) {
        ExpandPoolWithSize(original, missing);
    }
}

void PoolManager::ExpandPoolWithSize(const engine::Template& original, int size) {
    for (int i = 0; i < size; ++i) {
        SetObjectActive(Create(original, glm::vec3(0.0f), glm::quat(1, 0, 0, 0)), false);
    }
}

void PoolManager::AddToPool(engine::GameObject& object) {
    PoolManager& self = Instance();
    Entry& entry = self.adopt(object);
    const bool active = object.activeSelf();
    // Also reparents: an active object goes to the root, an inactive one under the pool object.
    // Only the active one then hears OnSpawn.
    self.setActive(object, entry, active);
    if (active) {
        for (Spawnable* spawnable : entry.spawnables) {
            spawnable->OnSpawn();
        }
    }
}

int PoolManager::GetPoolSize(const std::string& name) {
    return GetActivePoolSize(name) + GetInactivePoolSize(name);
}

int PoolManager::GetActivePoolSize(const std::string& name) {
    PoolManager* self = existing();
    // Asking for a count creates neither the pool object nor a pool for an unknown name.
    if (self == nullptr) {
        return 0;
    }
    const auto found = self->pools_.find(name);
    return found == self->pools_.end() ? 0 : static_cast<int>(found->second.active.size());
}

int PoolManager::GetInactivePoolSize(const std::string& name) {
    PoolManager* self = existing();
    if (self == nullptr) {
        return 0;
    }
    const auto found = self->pools_.find(name);
    return found == self->pools_.end() ? 0 : static_cast<int>(found->second.idle.size());
}

std::size_t PoolManager::PooledCount(const std::string& poolName) {
    return static_cast<std::size_t>(GetInactivePoolSize(poolName));
}

std::vector<std::string> PoolManager::PoolNames() {
    std::vector<std::string> names;
    if (PoolManager* self = existing()) {
        for (const auto& [name, pool] : self->pools_) {
            names.push_back(name);
        }
    }
    return names;
}

void PoolManager::clear(bool active) {
    engine::Engine& engine = gameObject().engine();
    for (auto& [name, pool] : pools_) {
        std::vector<engine::ObjectId>& list = active ? pool.active : pool.idle;
        for (const engine::ObjectId id : list) {
            // The entry goes even when the object no longer exists. Copies from Create that were
            // never given a state are in no list, so they are left alone.
            entries_.erase(id);
            if (engine::GameObject* object = engine.resolve(id);
                object != nullptr && !object->destroyRequested()) {
                engine::GameObject::destroy(*object);
            }
        }
        list.clear();
    }
}

void PoolManager::ClearActiveObjects() {
    if (PoolManager* self = existing()) {
        self->clear(true);
    }
}

void PoolManager::ClearInactiveObjects() {
    if (PoolManager* self = existing()) {
        self->clear(false);
    }
}

void PoolManager::ClearObjects() {
    ClearActiveObjects();
    ClearInactiveObjects();
}

}  // namespace game
