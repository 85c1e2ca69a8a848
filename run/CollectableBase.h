#pragma once
// CollectableBase: a pick-up the segments place (orbs, multipliers, shields, mega jumps, lives, score,
// artefacts, the hidden mini-game and the challenge's finish). Pick-ups are pooled and reused: each spawn
// starts it afresh (Init), and the ship's touch collects it at most once per spawn (TryToCollect). The
// base's collect hands its root object back to the pool; the kinds below add what they play and pay.
// Pick-ups sit on physics layer 10 (Player::COLLECTABLES_LAYER) tagged "Collectable".

#include "core/ChallengeData.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/TypeRegistry.h"
#include "level/PoolManager.h"

namespace game {

class CollectableBase : public engine::Component, public Spawnable {
public:
    static constexpr const char* CollectableTag = "Collectable";

    core::CollectableType collectableType = core::CollectableType::Orb;
    // The object handed back to the pool; the own object unless set.
    engine::ObjectRef rootObject;

    [[nodiscard]] core::CollectableType CollectableType() const { return collectableType; }
    [[nodiscard]] bool isCollected() const { return isCollected_; }
    [[nodiscard]] engine::GameObject& root() const;

    // Ready to be collected again.
    virtual void Init();
    void OnSpawn() override { Init(); }
    void OnDespawn() override {}
    // The ship touched it: collected once until the next Init.
    virtual void TryToCollect();

    void awake() override;
    static void registerType(engine::TypeRegistry& types);
    // The base's content fields on a kind's registration.
    template <class T>
    static engine::TypeBuilder<T>& fields(engine::TypeBuilder<T>& type) {
        return type
            .field("collectableType",
                   static_cast<core::CollectableType T::*>(&CollectableBase::collectableType))
            .field("rootObject", static_cast<engine::ObjectRef T::*>(&CollectableBase::rootObject));
    }

protected:
    virtual void Collect();
    bool isCollected_ = false;
};

}  // namespace game
