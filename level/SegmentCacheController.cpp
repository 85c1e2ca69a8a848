/*
 * Makes copies of level objects ahead of need, so that spawning can take a waiting one instead of
 * instantiating at that moment. Visual and obstacle requests sit in two queues, drained over
 * several frames by one routine apiece. The Get calls pop from a ready list per template and
 * instantiate on the spot when it is empty; the Release calls park, reset and push the object
 * back. SourceTemplate, set when a copy is made, leads a released object to its list, and without
 * such a list it is destroyed. Segments have no filling routine: their lists grow only through
 * ReleaseSegment.
 */
#include "level/SegmentCacheController.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "level/PoolManager.h"
#include "level/SegmentBase.h"
#include "world/ObstacleBase.h"

#include <stdexcept>

namespace game {

namespace {

// The key is the template's file, or its name when it has no file, so two template objects with
// the same file share one ready list and one prototype. The reference points into the template and
// is good only while that lives.
const std::string& keyOf(const engine::Template& original) {
    return original.file().empty() ? original.name() : original.file();
}

// The ready list of a released object's template: none when the object has no template or the cache
// never handed one of that template out (it is then destroyed).
template <class Ready>
Ready* readyListOf(std::unordered_map<std::string, Ready>& lists,
                   const std::shared_ptr<const engine::Template>& source) {
    if (source == nullptr) {
        return nullptr;
    }
    const auto found = lists.find(keyOf(*source));
    return found == lists.end() ? nullptr : &found->second;
}

}  // namespace

void SegmentCacheController::registerType(engine::TypeRegistry& types) {
    types.component<SegmentCacheController>("SegmentCacheController");
}

SegmentCacheController* SegmentCacheController::existing() {
    return instance_;
}

SegmentCacheController& SegmentCacheController::Instance() {
    if (instance_ == nullptr) {
        // Relies on awake running inside addComponent: that is what sets instance_ before it is
        // dereferenced below.
        engine::GameObject::create("Segment Cache").addComponent<SegmentCacheController>();
    }
    return *instance_;
}

void SegmentCacheController::awake() {
    if (instance_ == nullptr) {
        instance_ = this;
    }
}

void SegmentCacheController::onDestroy() {
    // A second controller never took the slot in awake, so its end must not clear the first one's
    // registration.
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

engine::Transform& SegmentCacheController::holder(bool prototypes) {
    // A reference to the member pointer, so the assignment below stores the new holder for later
    // calls.
    engine::Transform*& held = prototypes ? prototypeHolder_ : obstacleHolder_;
    if (held == nullptr) {
        // Inactive holders: what lies under them neither wakes nor runs.
        engine::GameObject& object = engine::GameObject::create(prototypes ? "Prototypes" : "Obstacles");
        object.setActive(false);
        object.transform().setParent(&transform(), false);
        held = &object.transform();
    }
    return *held;
}

void SegmentCacheController::CacheObstacleGfxs(const TemplatePtr& obstacleGfxTemplate, int poolSize) {
    if (obstacleGfxTemplate == nullptr) {
        return;
    }
    gfxRequests_.push_back({obstacleGfxTemplate, poolSize});
    // An engaged handle means the routine is still draining the queue and will reach this request;
    // a second routine is never started beside it.
    if (!gfxRoutine_) {
        gfxRoutine_ = startRoutine(FillGfxsRoutine());
    }
}

void SegmentCacheController::CacheObstacles(const TemplatePtr& obstacleTemplate, int poolSize) {
    if (obstacleTemplate == nullptr) {
        return;
    }
    obstacleRequests_.push_back({obstacleTemplate, poolSize});
    if (!obstacleRoutine_) {
        obstacleRoutine_ = startRoutine(FillObstaclesRoutine());
    }
}

engine::Routine SegmentCacheController::FillGfxsRoutine() {
    // Waiting before any work also keeps the routine from ending inside startRoutine. If it did,
    // its reset would come before the caller stores the handle, which would then stay set and
    // block later starts.
    co_await engine::WaitFrame{};
    while (!gfxRequests_.empty()) {
        // Copied out because the entry is popped next; the copy also keeps the template alive
        // across the waits.
        const Request request = gfxRequests_.front();
        gfxRequests_.pop_front();
        const std::string& name = PoolManager::NameOf(*request.original);
        // The size is a level to reach, not a number to add: with 3 idle copies and a size of 5,
        // two are made over two frames. The count is read again after each wait, so copies taken
        // or returned meanwhile are included.
        while (PoolManager::GetInactivePoolSize(name) < request.size) {
            PoolManager::ExpandPoolWithSize(*request.original, 1);
            co_await engine::WaitFrame{};
        }
    }
    gfxRoutine_.reset();
}

engine::Routine SegmentCacheController::FillObstaclesRoutine() {
    co_await engine::WaitFrame{};
    while (!obstacleRequests_.empty()) {
        const Request request = obstacleRequests_.front();
        obstacleRequests_.pop_front();
        // This reference is held across waits while other calls may add keys; unordered_map keeps
        // references to its values valid through a rehash.
        engine::RingQueue<ObstacleBase*>& ready = readyObstacles_[keyOf(*request.original)];
        // Compared as int so that a negative size asks for nothing rather than converting to a
        // huge unsigned number.
        while (static_cast<int>(ready.size()) < request.size) {
            engine::GameObject& copy =
                request.original->instantiate(glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &holder(false));
            auto* obstacle = copy.getComponent<ObstacleBase>();
            if (obstacle == nullptr) {
                engine::GameObject::destroy(copy);
                // Gives up this request only; the outer loop goes on to the next one.
                break;
            }
            // Inactive in its own right, not just through the holder, so it stays asleep when the
            // caller moves it to another parent.
            copy.setActive(false);
            obstacle->SourceTemplate = request.original;
            ready.push_back(obstacle);
            co_await engine::WaitFrame{};
        }
    }
    obstacleRoutine_.reset();
}

ObstacleBase& SegmentCacheController::GetObstacleInstance(const TemplatePtr& obstacleTemplate) {
    auto found = readyObstacles_.find(keyOf(*obstacleTemplate));
    if (found != readyObstacles_.end() && !found->second.empty()) {
        ObstacleBase* ready = found->second.front();
        found->second.pop_front();
        return *ready;
    }
    engine::GameObject& copy =
        obstacleTemplate->instantiate(glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &holder(false));
    auto* obstacle = copy.getComponent<ObstacleBase>();
    if (obstacle == nullptr) {
        engine::GameObject::destroy(copy);
        throw std::invalid_argument("obstacle template " + obstacleTemplate->name() + " has no obstacle");
    }
    copy.setActive(false);
    obstacle->SourceTemplate = obstacleTemplate;
    // Its ready list exists from now on, so that it can come back.
    readyObstacles_.try_emplace(keyOf(*obstacleTemplate));
    return *obstacle;
}

void SegmentCacheController::ReleaseObstacle(ObstacleBase& obstacle) {
    engine::GameObject& object = obstacle.gameObject();
    // Uses existing, not Instance, so a release never creates a controller; with none present the
    // obstacle is destroyed.
    SegmentCacheController* self = existing();
    const TemplatePtr source = obstacle.SourceTemplate;
    auto* ready = self != nullptr ? readyListOf(self->readyObstacles_, source) : nullptr;
    // The null test comes first because a non-null list also proves self is non-null for the tests
    // after it. An obstacle that still has children is refused, or they would come along into its
    // next use.
    if (ready == nullptr || !obstacle.IsReusable() || object.destroyRequested() ||
        self->gameObject().destroyRequested() || object.transform().childCount() > 0) {
        engine::GameObject::destroy(object);
        return;
    }
    // Where a new copy is made: at the origin, unturned, at the template's scale.
    self->park(obstacle, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), source->root().scale);
    obstacle.ResetForReuse();
    ready->push_back(&obstacle);
}

void SegmentCacheController::park(engine::Component& released, glm::vec3 position, glm::quat rotation,
                                  glm::vec3 scale) {
    engine::GameObject& object = released.gameObject();
    // Inactive first: its routines stop and it leaves the game state's listeners.
    object.setActive(false);
    object.transform().setParent(&holder(false), false);
    object.transform().setPosition(position);
    object.transform().setRotation(rotation);
    object.transform().setLocalScale(scale);
    // A component switched off during its last use would otherwise be handed out still disabled.
    if (!released.enabled()) {
        released.setEnabled(true);
    }
    // Handles kept from its last use find nothing.
    object.engine().renewId(object);
}

int SegmentCacheController::ReadyObstacleCount(const engine::Template& obstacleTemplate) const {
    // Looks up without inserting: an empty list added here would make releases of that template be
    // kept.
    const auto found = readyObstacles_.find(keyOf(obstacleTemplate));
    return found == readyObstacles_.end() ? 0 : static_cast<int>(found->second.size());
}

engine::GameObject& SegmentCacheController::GetSegmentInstance(const TemplatePtr& segmentTemplate,
                                                               glm::vec3 position,
                                                               engine::Transform* parent) {
    auto found = readySegments_.find(keyOf(*segmentTemplate));
    if (found != readySegments_.end() && !found->second.empty()) {
        SegmentBase* ready = found->second.front();
        found->second.pop_front();
        engine::GameObject& object = ready->gameObject();
        object.transform().setParent(parent, false);
        object.transform().setPosition(position);
        object.transform().setRotation(glm::quat(1, 0, 0, 0));
        // Activated last, so it wakes already under its parent and in place. Scale is not set here
        // because park has restored the template's.
        object.setActive(true);
        return object;
    }
    engine::GameObject& made = segmentTemplate->instantiate(position, glm::quat(1, 0, 0, 0), parent);
    if (SegmentBase* segment = made.getComponent<SegmentBase>();
        segment != nullptr && segment->IsReusable()) {
        segment->SourceTemplate = segmentTemplate;
        // Its ready list exists from now on, so that it can come back.
        readySegments_.try_emplace(keyOf(*segmentTemplate));
    }
    return made;
}

void SegmentCacheController::ReleaseSegment(SegmentBase& segment) {
    // A composite's pieces go first: then it holds only what its template made.
    segment.ReleaseSubSegments();
    engine::GameObject& object = segment.gameObject();
    SegmentCacheController* self = existing();
    const TemplatePtr source = segment.SourceTemplate;
    auto* ready = self != nullptr ? readyListOf(self->readySegments_, source) : nullptr;
    // Refuses a segment still tied to a ParentManyInOne, or one whose child count differs from its
    // template's: with 3 children under the template's root, a segment holding 2 or 4 is
    // destroyed.
    if (ready == nullptr || !segment.IsReusable() || segment.ParentManyInOne != nullptr ||
        object.destroyRequested() || self->gameObject().destroyRequested() ||
        object.transform().childCount() != source->root().basis().children.size()) {
        engine::GameObject::destroy(object);
        return;
    }
    const engine::Template::ObjectDesc& root = source->root();
    self->park(segment, root.position, root.rotation, root.scale);
    // Prototype may instantiate its copy here on first use. It has a segment to give, since a
    // ready list is made only after a copy of the template showed a SegmentBase.
    segment.ResetForReuse(*self->Prototype(*source));
    ready->push_back(&segment);
}

int SegmentCacheController::ReadySegmentCount(const engine::Template& segmentTemplate) const {
    const auto found = readySegments_.find(keyOf(segmentTemplate));
    return found == readySegments_.end() ? 0 : static_cast<int>(found->second.size());
}

SegmentBase* SegmentCacheController::Prototype(const engine::Template& segmentTemplate) {
    const std::string& key = keyOf(segmentTemplate);
    if (const auto found = prototypes_.find(key); found != prototypes_.end()) {
        return found->second;
    }
    engine::GameObject& copy = segmentTemplate.instantiate(&holder(true));
    SegmentBase* segment = copy.getComponent<SegmentBase>();
    // A null result is stored too, so a template without a segment component is instantiated once
    // and not again at each query.
    prototypes_[key] = segment;
    return segment;
}

void SegmentCacheController::CreatePools(const engine::Template& segmentTemplate) {
    if (SegmentBase* segment = Prototype(segmentTemplate)) {
        segment->CreatePools();
    }
}

}  // namespace game
