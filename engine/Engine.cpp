#include "engine/Engine.h"

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {

// A destruction that keeps causing more (onDestroy destroying or making objects that do the same) is cut
// off after this many rounds; the rest waits for the next frame.
constexpr int kMaxDestroyRounds = 64;

void collectSubtree(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    for (Transform* child : object.transform().children()) {
        collectSubtree(child->gameObject(), out);
    }
}

}  // namespace

Engine* Engine::current_ = nullptr;

Engine::Engine() {
    if (current_ != nullptr) {
        throw std::logic_error("Another Engine exists; destroy it first");
    }
    current_ = this;
    Time::reset();
}

Engine::~Engine() {
    shuttingDown_ = true;
    pendingScene_.reset();
    // Teardown callbacks may free children of objects not yet reached into roots of their own.
    for (int pass = 0; pass < kMaxDestroyRounds && !objects_.empty(); ++pass) {
        for (GameObject* object : objects_) {
            if (object->transform().parent() == nullptr) {
                markForDestruction(*object);
            }
        }
        destroyMarked();
    }
    if (!objects_.empty()) {
        Log::error("{} objects were still alive after shutting the engine down", objects_.size());
    }
    current_ = nullptr;
}

Engine& Engine::current() {
    if (current_ == nullptr) {
        throw std::logic_error("No Engine exists");
    }
    return *current_;
}

Engine* Engine::tryCurrent() {
    return current_;
}

GameObject& Engine::createObject(std::string name) {
    if (shuttingDown_) {
        throw std::logic_error("Objects cannot be created while the engine shuts down");
    }
    std::uint32_t index = 0;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    ObjectSlot& slot = slots_[index];
    slot.object.reset(new GameObject(*this, ObjectId{index, slot.generation}, std::move(name)));
    GameObject* object = slot.object.get();
    objects_.push_back(object);
    return *object;
}

GameObject* Engine::resolve(ObjectId id) const {
    if (id.index >= slots_.size()) {
        return nullptr;
    }
    const ObjectSlot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.object.get() : nullptr;
}

void Engine::markForDestruction(GameObject& object) {
    if (object.tearingDown_ || object.destroyMarked_) {
        return;
    }
    object.destroyMarked_ = true;
    marked_.push_back(object.id());
}

void Engine::queueStart(Component& component) {
    startQueue_.push_back(StartEntry{component.gameObject().id(), &component});
}

void Engine::frame(double realDeltaSeconds) {
    if (inFrame_) {
        throw std::logic_error("Engine::frame called from inside a frame");
    }
    struct FrameScope {
        bool& flag;
        explicit FrameScope(bool& f) : flag(f) { flag = true; }
        ~FrameScope() { flag = false; }
        FrameScope(const FrameScope&) = delete;
        FrameScope& operator=(const FrameScope&) = delete;
    } scope(inFrame_);

    Time::advance(realDeltaSeconds);
    deliverPostedMessages();
    runHook(eventHook_, "event");
    runHook(physicsHook_, "physics");
    runStarts();
    runUpdates(false);
    routines_.resumeReady();
    runUpdates(true);
    runHook(drawHook_, "draw");
    routines_.resumeEndOfFrame();
    destroyMarked();
    if (pendingScene_) {
        const std::string name = std::move(*pendingScene_);
        pendingScene_.reset();
        try {
            performLoad(name);
        } catch (const std::exception& e) {
            Log::error("Loading scene '{}' failed: {}", name, e.what());
        }
    }
}

void Engine::runHook(const std::function<void()>& hook, const char* name) {
    if (!hook) {
        return;
    }
    try {
        hook();
    } catch (const std::exception& e) {
        Log::error("The {} step failed: {}", name, e.what());
    } catch (...) {
        Log::error("The {} step failed: unknown exception", name);
    }
}

void Engine::postMessage(std::string objectName, std::string method, std::string argument) {
    const std::lock_guard lock(postedMutex_);
    posted_.push_back(PostedMessage{std::move(objectName), std::move(method), std::move(argument)});
}

void Engine::deliverPostedMessages() {
    std::vector<PostedMessage> batch;
    {
        const std::lock_guard lock(postedMutex_);
        batch.swap(posted_);
    }
    for (const PostedMessage& message : batch) {
        GameObject* object = GameObject::find(message.objectName);
        if (object == nullptr) {
            Log::warning("Message '{}' dropped: no active object is named '{}'", message.method,
                         message.objectName);
            continue;
        }
        try {
            if (!object->sendMessage(message.method, message.argument)) {
                Log::warning("Message '{}' to '{}' had no receiver", message.method, message.objectName);
            }
        } catch (const std::exception& e) {
            Log::error("Message '{}' to '{}' failed: {}", message.method, message.objectName, e.what());
        } catch (...) {
            Log::error("Message '{}' to '{}' failed: unknown exception", message.method, message.objectName);
        }
    }
}

void Engine::runStarts() {
    const std::vector<StartEntry> queue = std::exchange(startQueue_, {});
    for (const StartEntry& entry : queue) {
        GameObject* object = resolve(entry.object);
        if (object == nullptr) {
            continue;
        }
        Component* component = entry.component;
        component->startQueued_ = false;
        // One that went inactive or disabled meanwhile is queued again by its next onEnable.
        if (component->started_ || !component->enableDelivered_ || object->destroyRequested()) {
            continue;
        }
        component->started_ = true;
        component->guarded("start", [component] { component->start(); });
    }
}

void Engine::runUpdates(bool late) {
    // Objects made during the walk are appended and wait for the next frame: their components have not
    // started yet. Nothing is freed before the destruction step, so the pointers stay valid.
    const auto run = [late](GameObject* object, Component* component) {
        if (!object->activeInHierarchy_ || object->destroyRequested() || !component->enableDelivered_ ||
            !component->started_) {
            return;
        }
        if (late) {
            component->guarded("lateUpdate", [component] { component->lateUpdate(); });
        } else {
            component->guarded("update", [component] { component->update(); });
        }
    };
    // The types with an ExecutionOrder: negative orders before the rest, positive ones after, each in
    // order and, within one order, in the order they were met.
    std::vector<std::pair<GameObject*, Component*>> ordered;
    const std::size_t count = objects_.size();
    if (orderedComponents_ > 0) {
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t j = 1; j < objects_[i]->components_.size(); ++j) {
                if (objects_[i]->components_[j]->executionOrder_ != 0) {
                    ordered.emplace_back(objects_[i], objects_[i]->components_[j].get());
                }
            }
        }
        std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
            return a.second->executionOrder_ < b.second->executionOrder_;
        });
    }
    std::size_t next = 0;
    for (; next < ordered.size() && ordered[next].second->executionOrder_ < 0; ++next) {
        run(ordered[next].first, ordered[next].second);
    }
    for (std::size_t i = 0; i < count; ++i) {
        GameObject* object = objects_[i];
        const std::size_t components = object->components_.size();
        for (std::size_t j = 1; j < components; ++j) {
            if (!object->activeInHierarchy_ || object->destroyRequested()) {
                break;
            }
            Component* component = object->components_[j].get();
            if (component->executionOrder_ == 0) {
                run(object, component);
            }
        }
    }
    for (; next < ordered.size(); ++next) {
        run(ordered[next].first, ordered[next].second);
    }
}

template <class F>
void Engine::notifyAll(const char* callback, F&& call) {
    const std::size_t count = objects_.size();
    for (std::size_t i = 0; i < count; ++i) {
        GameObject* object = objects_[i];
        const std::size_t components = object->components_.size();
        for (std::size_t j = 1; j < components; ++j) {
            if (!object->activeInHierarchy_ || object->tearingDown_) {
                break;
            }
            Component* component = object->components_[j].get();
            if (component->awoken_) {
                component->guarded(callback, [&call, component] { call(*component); });
            }
        }
    }
}

void Engine::notifyPause(bool paused) {
    notifyAll("onApplicationPause", [paused](Component& c) { c.onApplicationPause(paused); });
}

void Engine::notifyFocus(bool focused) {
    notifyAll("onApplicationFocus", [focused](Component& c) { c.onApplicationFocus(focused); });
}

void Engine::notifyQuit() {
    notifyAll("onApplicationQuit", [](Component& c) { c.onApplicationQuit(); });
}

void Engine::destroyMarked() {
    for (int round = 0; !marked_.empty(); ++round) {
        if (round == kMaxDestroyRounds) {
            Log::error("Destruction still cascading after {} rounds; {} objects wait for the next frame",
                       kMaxDestroyRounds, marked_.size());
            return;
        }
        const std::vector<ObjectId> ids = std::exchange(marked_, {});
        std::vector<GameObject*> roots;
        for (const ObjectId id : ids) {
            GameObject* object = resolve(id);
            if (object == nullptr || object->tearingDown_) {
                continue;
            }
            // A marked parent takes its marked children with it.
            const Transform* parent = object->transform().parent();
            if (parent != nullptr && parent->gameObject().destroyRequested()) {
                continue;
            }
            roots.push_back(object);
        }
        tearDown(roots);
    }
}

void Engine::tearDown(std::vector<GameObject*>& roots) {
    std::vector<GameObject*> doomed;
    for (GameObject* root : roots) {
        collectSubtree(*root, doomed);
    }
    for (GameObject* object : doomed) {
        object->tearingDown_ = true;
    }
    // Parent before children: onDisable and the routines' end for all, then onDestroy for all.
    for (GameObject* object : doomed) {
        for (std::size_t j = 1; j < object->components_.size(); ++j) {
            Component& component = *object->components_[j];
            component.deliverDisable();
            routines_.stopAll(component);
        }
    }
    for (GameObject* object : doomed) {
        for (std::size_t j = 1; j < object->components_.size(); ++j) {
            Component* component = object->components_[j].get();
            if (component->awoken_) {
                component->guarded("onDestroy", [component] { component->onDestroy(); });
            }
        }
    }
    for (GameObject* root : roots) {
        root->transform().detachFromParent();
    }
    std::erase_if(objects_, [](const GameObject* object) { return object->tearingDown_; });
    // Children first, so that no object outlives its parent even for a moment.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        ObjectSlot& slot = slots_[(*it)->id().index];
        ++slot.generation;
        std::unique_ptr<GameObject> freed = std::move(slot.object);
        freeSlots_.push_back((*it)->id().index);
        freed.reset();
    }
}

void Engine::registerScene(std::string name, std::function<void()> build) {
    scenes_[std::move(name)] = std::move(build);
}

void Engine::loadScene(const std::string& name) {
    if (scenes_.find(name) == scenes_.end()) {
        throw std::invalid_argument("Unknown scene: " + name);
    }
    if (building_) {
        throw std::logic_error("loadScene('" + name + "') called while a scene is being built");
    }
    if (inFrame_ || callbackDepth_ > 0) {
        pendingScene_ = name;
        return;
    }
    performLoad(name);
}

void Engine::performLoad(const std::string& name) {
    for (GameObject* object : objects_) {
        if (object->transform().parent() == nullptr && !object->persistent_) {
            markForDestruction(*object);
        }
    }
    destroyMarked();
    const auto found = scenes_.find(name);
    if (found == scenes_.end()) {
        throw std::invalid_argument("Unknown scene: " + name);
    }
    // A copy: the builder may register scenes, replacing itself.
    const std::function<void()> build = found->second;
    sceneName_ = name;
    building_ = true;
    try {
        if (build) {
            build();
        }
    } catch (...) {
        building_ = false;
        throw;
    }
    building_ = false;
}

}  // namespace engine
