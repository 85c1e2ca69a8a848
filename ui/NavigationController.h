#pragma once
// NavigationController: announces every change of the UI selection, once a frame for the net change of
// that frame (a change to none too). The first one made is Instance.
#include "engine/Component.h"
#include "engine/WeakHandle.h"
#include "run/Event.h"

namespace engine {
class GameObject;
class TypeRegistry;
}  // namespace engine

namespace game {

class NavigationController : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    [[nodiscard]] static NavigationController* Instance() { return instance_; }
    // (previous selected object, new selected object)
    static inline Event<engine::GameObject*, engine::GameObject*> OnSelectedObjectChanged;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    engine::WeakObject previousSelectedObject_;
    static inline NavigationController* instance_ = nullptr;
};

}  // namespace game
