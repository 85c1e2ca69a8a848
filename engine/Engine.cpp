#include "engine/Engine.h"

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/FlagScope.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PhysicsWorld.h"
#include "engine/Time.h"

#include <fmt/format.h>
#include <malloc.h>

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {

// Pictures rasterised at new sizes, texts drawn anew and objects made and freed leave free pages all over
// the heap, which the allocator keeps unless asked. Every ten seconds (at 60 frames a second) they go back
// to the system: a fraction of a millisecond for about a megabyte.
constexpr int kHandBackFrames = 600;
int framesSinceHandBack = 0;  // main thread only

void handBackFreePages() {
    malloc_trim(0);
    framesSinceHandBack = 0;
}

// A destruction that keeps causing more (onDestroy destroying or making objects that do the same) is cut
// off after this many rounds; the rest waits for the next frame.
constexpr int kMaxDestroyRounds = 64;

// How far ahead of the update walk components are fetched.
constexpr std::size_t kPrefetchAhead = 8;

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

Audio& Engine::audio() {
    if (!audio_) {
        audio_ = std::make_unique<Audio>();
    }
    return *audio_;
}

Input& Engine::input() {
    if (!input_) {
        input_ = std::make_unique<Input>();
    }
    return *input_;
}

PhysicsWorld& Engine::physics() {
    if (!physics_) {
        physics_ = std::make_unique<PhysicsWorld>();
    }
    return *physics_;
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
    walkStale_ = true;
    return *object;
}

GameObject* Engine::resolve(ObjectId id) const {
    if (id.index >= slots_.size()) {
        return nullptr;
    }
    const ObjectSlot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.object.get() : nullptr;
}

void Engine::renewId(GameObject& object) {
    ObjectSlot& slot = slots_[object.id_.index];
    ++slot.generation;
    object.id_.generation = slot.generation;
}

void Engine::markForDestruction(GameObject& object) {
    if (object.tearingDown_ || object.destroyMarked_) {
        return;
    }
    object.destroyMarked_ = true;
    ++markedAlive_;
    marked_.push_back(object.id());
}

void Engine::queueStart(Component& component) {
    startQueue_.push_back(StartEntry{component.gameObject().id(), &component});
}

void Engine::frame(double realDeltaSeconds) {
    if (inFrame_) {
        throw std::logic_error("Engine::frame called from inside a frame");
    }
    const FlagScope scope(inFrame_);

    Time::advance(realDeltaSeconds);
    deliverPostedMessages();
    runHook(eventHook_, "event");
    if (physics_) {
        runHook([this] { physics_->advance(Time::deltaTime()); }, "physics");
    }
    runHook(physicsHook_, "physics");
    runStarts();
    runUpdates(false);
    routines_.resumeReady();
    runUpdates(true);
    runHook(drawHook_, "draw");
    if (audio_) {
        runHook([this] { audio_->update(Time::unscaledDeltaTime()); }, "sound");
    }
    routines_.resumeEndOfFrame();
    destroyMarked();
    if (input_) {
        input_->endFrame();
    }
    if (++framesSinceHandBack >= kHandBackFrames) {
        handBackFreePages();
    }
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
    // The queue changes places with the emptied round list: both keep their storage. A start() that
    // queues more adds to the emptied queue, for the next frame.
    std::vector<StartEntry>& queue = startRound_;
    queue.clear();
    queue.swap(startQueue_);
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

void Engine::refreshWalk() {
    walk_.clear();
    for (GameObject* object : objects_) {
        for (std::size_t j = 1; j < object->components_.size(); ++j) {
            walk_.push_back(WalkEntry{object, object->components_[j].get()});
        }
    }
    // The types with an ExecutionOrder: negative orders before the rest, positive ones after, each in
    // order and, within one order, in the order they were met. A component's order is fixed when it is
    // added, so the sequence holds until the list goes stale.
    if (orderedComponents_ > 0) {
        walkMet_.assign(walk_.begin(), walk_.end());
        walkPlaces_.resize(walkMet_.size());
        for (std::size_t i = 0; i < walkPlaces_.size(); ++i) {
            walkPlaces_[i] = static_cast<std::uint32_t>(i);
        }
        std::sort(walkPlaces_.begin(), walkPlaces_.end(), [this](std::uint32_t a, std::uint32_t b) {
            const int orderA = walkMet_[a].component->executionOrder_;
            const int orderB = walkMet_[b].component->executionOrder_;
            return orderA != orderB ? orderA < orderB : a < b;
        });
        for (std::size_t i = 0; i < walkPlaces_.size(); ++i) {
            walk_[i] = walkMet_[walkPlaces_[i]];
        }
    }
    walkStale_ = false;
}

void Engine::runUpdates(bool late) {
    // One flat list of every component in walk order, built again only after objects or components came
    // or went: the walk reads it front to back instead of chasing each object's list. Objects and
    // components made during the walk are not in it and wait for the next frame (their components have
    // not started yet anyway). Nothing is freed before the destruction step, so the pointers stay valid.
    if (walkStale_) {
        refreshWalk();
    }
    const std::size_t count = walk_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Components lie all over the heap: ask for the ones a few steps ahead now, so that the walk does
        // not wait for memory at every one of them.
        if (i + kPrefetchAhead < count) {
            __builtin_prefetch(walk_[i + kPrefetchAhead].component);
        }
        const WalkEntry entry = walk_[i];
        Component* component = entry.component;
        // Between callbacks a component holds onEnable only while its object is active (going inactive
        // delivers onDisable to all of them at once), so the object itself is looked at only when some
        // object waits for its destruction.
        if (!component->enableDelivered_ || !component->started_ ||
            (markedAlive_ != 0 && entry.object->destroyRequested())) {
            continue;
        }
        if (late) {
            component->guarded("lateUpdate", [component] { component->lateUpdate(); });
        } else {
            component->guarded("update", [component] { component->update(); });
        }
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
    if (destroying_) {
        std::vector<ObjectId> round;
        std::vector<GameObject*> roots;
        std::vector<GameObject*> doomed;
        destroyMarkedWith(round, roots, doomed);
        return;
    }
    const FlagScope scope(destroying_);
    destroyMarkedWith(markedRound_, doomedRoots_, doomed_);
}

void Engine::destroyMarkedWith(std::vector<ObjectId>& ids, std::vector<GameObject*>& roots,
                               std::vector<GameObject*>& doomed) {
    for (int round = 0; !marked_.empty(); ++round) {
        if (round == kMaxDestroyRounds) {
            Log::error("Destruction still cascading after {} rounds; {} objects wait for the next frame",
                       kMaxDestroyRounds, marked_.size());
            return;
        }
        // The round's marks change places with the emptied list: both keep their storage.
        ids.clear();
        ids.swap(marked_);
        roots.clear();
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
        tearDown(roots, doomed);
    }
}

void Engine::tearDown(std::vector<GameObject*>& roots, std::vector<GameObject*>& doomed) {
    doomed.clear();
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
    walkStale_ = true;
    // Children first, so that no object outlives its parent even for a moment.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        ObjectSlot& slot = slots_[(*it)->id().index];
        ++slot.generation;
        std::unique_ptr<GameObject> freed = std::move(slot.object);
        if (freed->destroyMarked_) {
            --markedAlive_;
        }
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
    // The scene that went and the loading behind the new one leave free pages all over the heap.
    handBackFreePages();
}

}  // namespace engine
