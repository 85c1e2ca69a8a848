#pragma once
// PoolManager: the object pool of the visuals that come and go all the time (obstacle visuals, markers,
// pick-ups and their effects, background elements). Spawn hands out an idle object of a template's name
// or makes a copy named like the template; Despawn gives it back (deactivated, under the pool object).
// Pools are keyed by the object's name, so any template can be pooled without registration; one name
// serves one template only (a second template of that name is a load error). Objects built in code are
// pooled under a name of their maker's choosing (the Spawn that takes a make function).
//
// Components of a pooled object that are Spawnable hear OnSpawn after each hand-out and OnDespawn before
// each return; the tweens on an object given back (on it or below it) are stopped first. The pool is one
// scene component, made on first use (named "Pool Manager") or placed in a scene; a second one destroys
// itself. All operations act on the one instance.

#include "engine/Component.h"
#include "engine/ObjectId.h"
#include "engine/Template.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace game {

class Spawnable {
public:
    virtual ~Spawnable() = default;
    virtual void OnSpawn() {}
    virtual void OnDespawn() {}
};
using ISpawnable = Spawnable;

class PoolManager : public engine::Component {
public:
    // When set on a placed pool, the pool object survives scene loads.
    bool dontDestroyOnLoad = false;

    static void registerType(engine::TypeRegistry& types);
    // The pool, made on first use.
    static PoolManager& Instance();

    static engine::GameObject& Spawn(const engine::Template& original, glm::vec3 position,
                                     glm::quat rotation = glm::quat(1, 0, 0, 0));
    static engine::GameObject& Spawn(const engine::Template& original);
    // An object of the pool poolName: an idle one, or a new one from make (named poolName). It is placed
    // at the root, active, at position and rotation, and its Spawnable components hear OnSpawn.
    static engine::GameObject& Spawn(const std::string& poolName,
                                     const std::function<engine::GameObject&()>& make, glm::vec3 position,
                                     glm::quat rotation = glm::quat(1, 0, 0, 0));
    // A new copy named like the template, in no set until SetObjectActive.
    static engine::GameObject& Create(const engine::Template& original, glm::vec3 position,
                                      glm::quat rotation);
    static void SetObjectActive(engine::GameObject& object, bool isActive);
    // Back to its pool (OnDespawn, inactive, under the pool object); an object of a name the pool never
    // handed out is destroyed.
    static void Despawn(engine::GameObject& object);
    // After delay seconds of scaled game time; at once when delay is not above 0.
    static void Despawn(engine::GameObject& object, float delay);
    // Idle copies made until handed-out plus idle reach toSize.
    static void ExpandPoolToSize(const engine::Template& original, int toSize);
    // size more idle copies, whatever the pool holds.
    static void ExpandPoolWithSize(const engine::Template& original, int size);
    // Adopts an existing object in its current active state.
    static void AddToPool(engine::GameObject& object);

    [[nodiscard]] static int GetPoolSize(const std::string& name);
    [[nodiscard]] static int GetActivePoolSize(const std::string& name);
    [[nodiscard]] static int GetInactivePoolSize(const std::string& name);
    // The idle objects of a pool.
    [[nodiscard]] static std::size_t PooledCount(const std::string& poolName);
    [[nodiscard]] static std::vector<std::string> PoolNames();
    // Destroy the handed-out (idle) objects of every pool; the pools' names stay known.
    static void ClearActiveObjects();
    static void ClearInactiveObjects();
    static void ClearObjects();

    // The pool name of a template: its root's name.
    [[nodiscard]] static const std::string& NameOf(const engine::Template& original);

    void awake() override;
    void onDestroy() override;

private:
    struct Pool {
        std::string source;  // the template file that owns the name ("" for code-built objects)
        bool hasSource = false;
        std::vector<engine::ObjectId> active;
        std::vector<engine::ObjectId> idle;
    };
    struct Entry {
        Pool* pool = nullptr;
        bool active = false;
        std::size_t index = 0;
        std::vector<Spawnable*> spawnables;
    };

    static PoolManager* existing();
    Pool& poolFor(const engine::Template& original);
    Pool& poolNamed(const std::string& name);
    Entry& adopt(engine::GameObject& object);
    void setActive(engine::GameObject& object, Entry& entry, bool isActive);
    void take(Entry& entry);
    // make builds a new object when the pool has no idle one (a callable, so no function object is made).
    template <class Make>
    engine::GameObject& handOut(Pool& pool, const Make& make, glm::vec3 position, glm::quat rotation);
    void clear(bool active);
    engine::Routine DespawnRoutine(engine::ObjectId object, float delay);

    static inline PoolManager* instance_ = nullptr;
    std::unordered_map<std::string, Pool> pools_;
    std::unordered_map<engine::ObjectId, Entry> entries_;
};

}  // namespace game
