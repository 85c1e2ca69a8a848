#include "services/bridge/ThreadBehaviour.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "services/BaseCore.h"
#include "services/assets/AssetBundleManager.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace services {

std::mutex ThreadBehaviour::instanceMutex;
ThreadBehaviour* ThreadBehaviour::instance = nullptr;

void ThreadBehaviour::init(BaseCore* bCore) {
    getInstance(bCore);
}

ThreadBehaviour& ThreadBehaviour::getInstance(BaseCore* bCore) {
    if (ThreadBehaviour* known = tryInstance()) {
        return *known;
    }
    ThreadBehaviour* found = engine::GameObject::findObjectOfType<ThreadBehaviour>();
    if (found == nullptr) {
        engine::GameObject& object = engine::GameObject::create(std::string(OBJECT_NAME));
        object.setHidden(true);
        found = &object.addComponent<ThreadBehaviour>();
    }
    found->setCore(bCore);
    std::lock_guard lock(instanceMutex);
    instance = found;
    return *found;
}

ThreadBehaviour* ThreadBehaviour::tryInstance() {
    std::lock_guard lock(instanceMutex);
    return instance;
}

void ThreadBehaviour::run(Action action) {
    std::lock_guard lock(instanceMutex);
    if (instance != nullptr) {
        instance->addAction(std::move(action));
    }
}

void ThreadBehaviour::waitForSeconds(double seconds, Action cb) {
    ThreadBehaviour* behaviour = tryInstance();
    if (behaviour == nullptr) {
        throw std::logic_error("ThreadBehaviour not initialised");
    }
    behaviour->startRoutine(wait(seconds, std::move(cb)));
}

void ThreadBehaviour::setAssetBundleLoader(AssetBundleManager* abLoader) {
    if (ThreadBehaviour* behaviour = tryInstance()) {
        behaviour->setABLoader(abLoader);
    }
}

void ThreadBehaviour::releaseAssetBundleLoader(const AssetBundleManager* abLoader) {
    if (ThreadBehaviour* behaviour = tryInstance(); behaviour != nullptr && behaviour->abMan == abLoader) {
        behaviour->setABLoader(nullptr);
    }
}

ThreadBehaviour::~ThreadBehaviour() {
    std::lock_guard lock(instanceMutex);
    if (instance == this) {
        instance = nullptr;
    }
}

void ThreadBehaviour::awake() {
    engine::GameObject::dontDestroyOnLoad(gameObject());
}

void ThreadBehaviour::update() {
    if (abMan != nullptr) {
        // Kept apart from the drain: a failing archive update must not hold back the workers' results.
        try {
            abMan->onUpdate();
        } catch (const std::exception& error) {
            engine::Log::error("Asset archive update failed: {}", error.what());
        }
    }
    try {
        cq.check();
    } catch (const std::exception& error) {
        engine::Log::error("Main-thread action failed; the rest run next frame: {}", error.what());
    } catch (...) {
        engine::Log::error("Main-thread action failed; the rest run next frame: unknown error");
    }
}

void ThreadBehaviour::onApplicationPause(bool paused) {
    if (core != nullptr) {
        core->setActiveState(!paused);
    }
}

void ThreadBehaviour::onApplicationFocus(bool focused) {
    if (core != nullptr) {
        core->setActiveState(focused);
    }
}

void ThreadBehaviour::onApplicationQuit() {
    if (core != nullptr) {
        core->setActiveState(false);
    }
}

engine::Routine ThreadBehaviour::wait(double seconds, Action cb) {
    co_await engine::WaitSeconds{seconds};
    if (!cb) {
        co_return;
    }
    try {
        cb();
    } catch (const std::exception& error) {
        engine::Log::error("Timer action failed: {}", error.what());
    }
}

}  // namespace services
