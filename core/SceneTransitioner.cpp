#include "core/SceneTransitioner.h"

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace core {

void SceneTransitioner::awake() {
    if (instance_ != nullptr && instance_ != this) {
        engine::GameObject::destroy(gameObject());  // the first one stays
        return;
    }
    instance_ = this;
    engine::GameObject::dontDestroyOnLoad(gameObject());
}

void SceneTransitioner::onDestroy() {
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

void SceneTransitioner::LoadScene(std::string sceneName, bool, float fadeSeconds,
                                  std::function<engine::Routine()> prepare) {
    requested_ = sceneName;
    transitioning_ = true;
    startRoutine(transition(std::move(sceneName), fadeSeconds, std::move(prepare)));
}

engine::Routine SceneTransitioner::transition(std::string sceneName, float fadeSeconds,
                                              std::function<engine::Routine()> prepare) {
    co_await engine::WaitRealSeconds{fadeSeconds};
    if (prepare) {
        co_await prepare();
    }
    transitioning_ = false;
    try {
        gameObject().engine().loadScene(sceneName);
    } catch (const std::invalid_argument& e) {
        engine::Log::warning("scene {} cannot be loaded: {}", sceneName, e.what());
    }
}

}  // namespace core
