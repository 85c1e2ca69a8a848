/*
 * Grows the course on demand and removes it again. When the ship asks for a dash position and the
 * queue is empty, a segment is spawned; its dash positions fill the queue and its obstacles join a
 * waiting list. Camera events move obstacles from waiting to watched and then hand them to their
 * segment for destruction, while the ship's height moves segments from the live list to the
 * clean-up list. Live segments and end heights are parallel queues, pushed and popped together. A
 * clean-up empties the lists and raises the course number, which voids delayed clean-ups ordered
 * earlier.
 */
#include "level/SegmentSpawner.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "level/LevelController.h"
#include "level/PoolManager.h"
#include "level/SegmentBase.h"
#include "level/SegmentCacheController.h"
#include "run/CameraController.h"
#include "run/CollectablesController.h"
#include "run/DashPositionIndicatorCollectable.h"
#include "run/EventsController.h"
#include "run/Player.h"
#include "run/PlayerDashProbe.h"
#include "world/EffectsController.h"
#include "world/ObstacleBase.h"
#include "world/ObstacleGFXBase.h"

#include <algorithm>

namespace game {

void SegmentSpawner::registerType(engine::TypeRegistry& types) {
    types.component<SegmentSpawner>("SegmentSpawner")
        .field("dashPositionIndicatorTemplate", &SegmentSpawner::dashPositionIndicatorTemplate);
}

// The search serves calls that arrive before awake has run. Without a current engine it is skipped
// and the result is null.
SegmentSpawner* SegmentSpawner::Instance() {
    if (instance_ == nullptr && engine::Engine::tryCurrent() != nullptr) {
        instance_ = engine::GameObject::findObjectOfType<SegmentSpawner>();
    }
    return instance_;
}

// The spawner that wakes last takes over the pointer, which is why onDestroy compares before
// clearing it.
void SegmentSpawner::awake() {
    instance_ = this;
}

void SegmentSpawner::onEnable() {
    EventsController::OnCameraPositionUpdated.add(this, &SegmentSpawner::OnCameraPositionUpdated);
    EventsController::OnGameStateUpdated.add(this, &SegmentSpawner::OnGameStateUpdated);
}

void SegmentSpawner::onDisable() {
    EventsController::OnCameraPositionUpdated.remove(this, &SegmentSpawner::OnCameraPositionUpdated);
    EventsController::OnGameStateUpdated.remove(this, &SegmentSpawner::OnGameStateUpdated);
}

void SegmentSpawner::onDestroy() {
    // An older spawner destroyed after a newer one woke must not clear the newer one's pointer.
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

SegmentBase* SegmentSpawner::FirstSegment() const {
    return segments_.empty() ? nullptr : segments_.front().get();
}

void SegmentSpawner::EnqueuePlayerDashPosition(DashPositionPtr playerDashPosition) {
    // Pushed before its state is attached, so code run by EnqueuePlayerState already finds the
    // position in the queue.
    queue_.push_back(playerDashPosition);
    playerDashPosition->EnqueuePlayerState();
}

void SegmentSpawner::CacheNextDashPosition() {
    // A spawn may add no dash position (no template, or a segment without any). The ship then
    // keeps its current target.
    if (queue_.empty()) {
        SpawnSegment();
        if (queue_.empty()) {
            return;
        }
    }
    DashPositionPtr next = queue_.front();
    queue_.pop_front();
    // The new target's marker fades out; it goes back to the pool once faded, so markers do not pile up
    // over a long run.
    while (!markers_.empty() && markers_.front().first == next.get()) {
        // A marker that is already gone still has its entry popped below; otherwise it would block
        // the front of the list for later positions.
        if (engine::GameObject* marker = markers_.front().second.get()) {
            if (auto* indicator = marker->getComponent<DashPositionIndicatorCollectable>()) {
                indicator->FadeGfx(DashPositionIndicatorCollectable::FADE_DURATION);
            }
            PoolManager::Despawn(*marker, DashPositionIndicatorCollectable::FADE_DURATION);
        }
        markers_.pop_front();
    }
    // The marker object outlives this moment by its fade and then returns to the pool for reuse,
    // so the position must not keep pointing at it.
    next->DashPositionIndicator = nullptr;
    Player* player = Player::Instance();
    if (player != nullptr) {
        player->setCurrentDashPosition(std::move(next));
        if (PlayerDashProbe* probe = player->GetPlayerDashProbe()) {
            probe->RandomizeRotationDirection();
        }
    }
}

// The segment counter is left alone. CleanUpSegments returns at once while it is zero, so a course
// built only through here needs setTotalSegmentsCount before it can be removed.
void SegmentSpawner::addSegment(SegmentBase& segment, float endHeight) {
    segments_.emplace_back(&segment);
    endHeights_.push_back(endHeight);
}

void SegmentSpawner::SpawnSegment() {
    // The base point: under the ship for the first segment of a course, else the last one's top.
    glm::vec3 base(0.0f);
    float height = 0.0f;
    SegmentBase* last = nullptr;
    for (auto it = segments_.rbegin(); it != segments_.rend() && last == nullptr; ++it) {
        // Walks back from the newest entry past handles whose segments are gone, to the newest one
        // still alive.
        last = it->get();
    }
    // Entries can remain while every segment behind them is gone; the course then restarts from
    // the ship, as if the list were empty.
    if (segments_.empty() || last == nullptr) {
        if (Player* player = Player::Instance()) {
            base = player->transform().position() - glm::vec3(0.0f, 0.5f, 0.0f);
        }
    } else {
        base = glm::vec3(0.0f, last->SegmentPosition.y, last->SegmentPosition.z);
        height = last->Height;
    }
    // The template.
    const SegmentPick pick = NextSegmentTemplate();
    if (!pick) {
        return;
    }
    ++totalSegmentsCount_;
    // A ship at y 10 gives base 9.5 and height 0, so the segment starts at 13. A last segment at y
    // 20 with Height 12 puts the next one at 35.5.
    const glm::vec3 position = base + glm::vec3(0.0f, height + DISTNACE_BETWEEN_SEGMENTS, 0.0f);
    engine::GameObject& made =
        SegmentCacheController::Instance().GetSegmentInstance(pick.segment, position, &transform());
    SegmentBase* segment = made.getComponent<SegmentBase>();
    if (segment == nullptr) {
        // A template without a segment: nothing to lay out (the content check refuses these).
        engine::GameObject::destroy(made);
        --totalSegmentsCount_;
        return;
    }
    // Has to come before the steps below, which read the obstacles, dash positions and Height that
    // the layout leaves behind.
    segment->Init(true, true, pick.group);
    InitializeObstacleConnections(*segment, true);
    // A collectable stretch after it, by the mode's rules.
    std::shared_ptr<const engine::Template> collectable;
    float collectableHeight = 0.0f;
    if (CollectablesController* collectables = CollectablesController::Instance()) {
        collectable = collectables->GetCollectableTemplate(*segment);
        if (collectable != nullptr) {
            // Raises the segment's Height and last dash position now, before the queue, the
            // markers and the end height are taken from them.
            collectableHeight = InitializeCollectableSegment(*segment, *collectable);
        }
    }
    // Its dash positions join the ship's queue, each with a marker.
    const Player* player = Player::Instance();
    const float markerX = player != nullptr ? player->transform().position().x : 0.0f;
    if (dashPositionIndicatorTemplate != nullptr) {
        PoolManager::ExpandPoolToSize(*dashPositionIndicatorTemplate, MARKER_POOL_SIZE);
    }
    for (const DashPositionPtr& dashPosition : segment->PlayerDashPositions) {
        EnqueuePlayerDashPosition(dashPosition);
        if (dashPositionIndicatorTemplate != nullptr) {
            const float z = dashPositionIndicatorTemplate->root().position.z;
            engine::GameObject& marker = PoolManager::Spawn(*dashPositionIndicatorTemplate,
                                                            glm::vec3(markerX, dashPosition->Position.y, z));
            marker.transform().setParent(&transform(), true);
            dashPosition->DashPositionIndicator = marker.getComponent<DashPositionIndicatorCollectable>();
            // Entries must follow the queue's order, because CacheNextDashPosition compares only
            // the front one with the new target.
            markers_.emplace_back(dashPosition.get(), engine::WeakObject(&marker));
        }
    }
    if (SegmentBase* previous = last; previous != nullptr) {
        previous->NextSegment = segment;
    }
    segments_.emplace_back(segment);
    // The segment ends at its last dash position, or at its top when it has none: y 20 with Height
    // 12 then gives 32. A collectable stretch is already included in both.
    endHeights_.push_back(segment->PlayerDashPositions.empty()
                              ? segment->SegmentPosition.y + segment->Height
                              : segment->PlayerDashPositions.back()->Position.y);
    segment->Activate();
    if (collectable != nullptr) {
        // Takes the back of the live list as its main segment, so the new segment must have been
        // appended by now.
        SpawnCollectableSegment(collectable, collectableHeight);
    }
    if (segment->hasGroupType(SegmentGroupType::Sprint)) {
        EffectsController::Get().StartBackgroundSpecialFlashing();
    }
}

SegmentPick SegmentSpawner::NextSegmentTemplate() {
    LevelController* level = LevelController::Instance();
    // An empty pick makes SpawnSegment return before it counts or creates anything.
    return level != nullptr ? level->GetNextSegment() : SegmentPick{};
}

float SegmentSpawner::InitializeCollectableSegment(SegmentBase& mainSegment,
                                                   const engine::Template& collectableSegmentTemplate) {
    SegmentCacheController& cache = SegmentCacheController::Instance();
    // The stretch itself is not instantiated yet; its tuning is read from the cache's prototype to
    // reserve the room first.
    const SegmentBase* tuning = cache.Prototype(collectableSegmentTemplate);
    if (tuning == nullptr) {
        return 0.0f;
    }
    // Its rows' pools are topped up over the coming frames, ready for the next stretch of its kind.
    cache.CreatePools(collectableSegmentTemplate);
    // Reserves room for the largest row count at the widest gaps. With 2 before, 2 after, at most
    // 5 rows and a widest gap of 1 this is 2 + 4 * 1.33 + 2 = 9.32; with a single row only the two
    // end distances remain.
    const float h = tuning->DistanceBeforeObstacles() +
                    static_cast<float>(tuning->MaxObstaclesCount() - 1) *
                        (tuning->MaxDistanceBetweenObstacles() + 0.33f) +
                    tuning->DistanceAfterObstacles();
    if (!mainSegment.PlayerDashPositions.empty()) {
        // Positions are shared objects, so the queue entry, marker and end height made later all
        // see the raised value.
        mainSegment.PlayerDashPositions.back()->Position.y += h;
    }
    // The next main segment is placed from this Height and so starts above the stretch.
    mainSegment.Height += h;
    return h;
}

void SegmentSpawner::SpawnCollectableSegment(const TemplatePtr& collectableSegmentTemplate,
                                             float collectableSegmentHeight) {
    SegmentBase* main = segments_.empty() ? nullptr : segments_.back().get();
    if (main == nullptr) {
        return;
    }
    // Height already contains the stretch, so subtracting it gives the main segment's former top.
    // At y 20, a Height of 12 raised by 9.32 to 21.32 puts the stretch at 32.
    const glm::vec3 position(0.0f, main->SegmentPosition.y + main->Height - collectableSegmentHeight,
                             main->SegmentPosition.z);
    // From the segment cache, as the main segments: a stretch of a kind that can be reset comes back to it.
    engine::GameObject& made = SegmentCacheController::Instance().GetSegmentInstance(
        collectableSegmentTemplate, position, &transform());
    SegmentBase* segment = made.getComponent<SegmentBase>();
    if (segment == nullptr) {
        engine::GameObject::destroy(made);
        return;
    }
    // The ship never visits the collectable segment's own dash positions: the next main segment must
    // still be timed from the main segment's last one.
    const DashPositionPtr lastBefore = lastDashPosition_;
    segment->Init(true, true, nullptr);
    lastDashPosition_ = lastBefore;
    // The obstacles wait for the camera like the others, but are not recorded after dash
    // positions.
    InitializeObstacleConnections(*segment, false);
    // Kept out of the live list, so the stretch never completes by itself and never serves as the
    // base of the next segment.
    keepForCleanUp(*segment);
    segment->Activate();
}

void SegmentSpawner::keepForCleanUp(SegmentBase& segment) {
    // Segments gone since (most of them, long before the clean-up) leave the list from its oldest end:
    // the clean-up would find nothing to do for them, and an endless run keeps the list short.
    while (!forCleanUp_.empty() && forCleanUp_.front().gone()) {
        // Only the front is trimmed; a living segment there keeps gone ones behind it in the list
        // until it goes too.
        forCleanUp_.pop_front();
    }
    forCleanUp_.emplace_back(&segment);
}

void SegmentSpawner::InitializeObstacleConnections(SegmentBase& segment, bool linkObstaclesToDashPosition) {
    for (ObstacleBase* obstacle : segment.Obstacles) {
        // Replaces whatever segment was set before, so the camera watch later hands the obstacle
        // to the segment passed here.
        obstacle->Segment = &segment;
        obstaclesForActivation_.emplace_back(obstacle);
        if (linkObstaclesToDashPosition && obstacle->DashPositionBeforeObstacle != nullptr) {
            obstacle->DashPositionBeforeObstacle->AddObstacleAfterDashPosition(obstacle);
        }
    }
}

// Moves the obstacle from the waiting list to the watched one. An obstacle that was never waiting
// is still activated and watched.
void SegmentSpawner::ActivateObstacle(ObstacleBase& obstacle) {
    obstacle.Activate();
    obstaclesForDestruction_.emplace_back(&obstacle);
    const ObstacleRef ref(&obstacle);
    const auto found = std::find(obstaclesForActivation_.begin(), obstaclesForActivation_.end(), ref);
    if (found != obstaclesForActivation_.end()) {
        *found = obstaclesForActivation_.back();
        // The order of the waiting list carries no meaning, so the last entry fills the gap and
        // nothing has to be shifted.
        obstaclesForActivation_.pop_back();
    }
}

ObstacleGFXBase& SegmentSpawner::InstantiateObstacleGfxTemplate(const engine::Template& obstacleGfxTemplate) {
    engine::GameObject& object = PoolManager::Spawn(obstacleGfxTemplate);
    auto* gfx = object.getComponent<ObstacleGFXBase>();
    if (gfx == nullptr) {
        throw std::invalid_argument("obstacle visual template " + obstacleGfxTemplate.name() +
                                    " has no obstacle visual");
    }
    return *gfx;
}

void SegmentSpawner::CheckForCompletedSegments(float playerPositionY) {
    // Reaching the exact height counts: with a first end height of 32, nothing happens at 31.9 and
    // the segment completes at 32. If the ship has passed several ends, later calls catch up one
    // by one.
    if (endHeights_.empty() || segments_.empty() || playerPositionY < endHeights_.front()) {
        return;
    }
    endHeights_.pop_front();
    const SegmentRef completed = segments_.front();
    segments_.pop_front();
    if (SegmentBase* segment = completed.get()) {
        // A completed segment may still have obstacles on screen, so it is remembered for a
        // clean-up that comes before they are gone.
        keepForCleanUp(*segment);
    }
    // Sent after the pop, so the second argument is the segment that follows. Either one is null
    // if its segment is already gone.
    EventsController::TriggerOnSegmentCompleted(completed.get(), FirstSegment());
}

void SegmentSpawner::OnCameraPositionUpdated(bool) {
    // The flag is ignored: the pass runs even when the event reports no change.
    ActivateDeactivateObstaclesNearScreen();
}

void SegmentSpawner::OnGameStateUpdated(GameState, GameState newGameState) {
    if (newGameState == GameState::Initialization) {
        CleanUpSegments();
    }
}

void SegmentSpawner::ActivateDeactivateObstaclesNearScreen() {
    const CameraController* camera = CameraController::Instance();
    if (camera == nullptr) {
        return;
    }
    const float top = camera->CameraTop();
    const float bottom = camera->CameraBottom();
    // The two work lists are members, so clearing them keeps their memory from one camera event to
    // the next.
    toActivate_.clear();
    toDestroy_.clear();
    // Both lists are taken before anything changes; gone obstacles are dropped on the way.
    for (std::size_t i = 0; i < obstaclesForActivation_.size();) {
        ObstacleBase* obstacle = obstaclesForActivation_[i].get();
        if (obstacle == nullptr) {
            // The index stays put after the swap, because the entry moved into this slot has not
            // been looked at yet.
            obstaclesForActivation_[i] = obstaclesForActivation_.back();
            obstaclesForActivation_.pop_back();
            continue;
        }
        // An obstacle at y 20 with half height 1.5 is activated once the view's top reaches 18,
        // half a unit before its lower edge shows.
        if (top >= obstacle->transform().position().y - obstacle->GetObstacleMaxHalfHeight() - 0.5f) {
            toActivate_.push_back(obstaclesForActivation_[i]);
        }
        ++i;
    }
    for (std::size_t i = 0; i < obstaclesForDestruction_.size();) {
        ObstacleBase* obstacle = obstaclesForDestruction_[i].get();
        if (obstacle == nullptr) {
            obstaclesForDestruction_[i] = obstaclesForDestruction_.back();
            obstaclesForDestruction_.pop_back();
            continue;
        }
        // The same obstacle is handed over for destruction once the view's bottom is above 22.
        if (bottom > obstacle->transform().position().y + obstacle->GetObstacleMaxHalfHeight() + 0.5f) {
            toDestroy_.push_back(obstaclesForDestruction_[i]);
            // Leaves the watch list at once, so its destruction is requested from here a single
            // time. Obstacles to activate stay listed until ActivateObstacle removes them.
            obstaclesForDestruction_[i] = obstaclesForDestruction_.back();
            obstaclesForDestruction_.pop_back();
            continue;
        }
        ++i;
    }
    for (const ObstacleRef& ref : toActivate_) {
        // The handle is read again, since an activation earlier in this loop may have destroyed
        // the obstacle.
        if (ObstacleBase* obstacle = ref.get()) {
            // Joins the watch list after that list was scanned, so the earliest it can be
            // destroyed by this watch is the next pass.
            ActivateObstacle(*obstacle);
        }
    }
    for (const ObstacleRef& ref : toDestroy_) {
        ObstacleBase* obstacle = ref.get();
        if (obstacle == nullptr) {
            continue;
        }
        // The top-level segment destroys it (a composite's sub-segment belongs to its container).
        SegmentBase* segment = obstacle->Segment;
        if (segment != nullptr) {
            segment->DestroyObstacleDelayed(obstacle);
        } else {
            obstacle->DestroySelf();
        }
    }
    toActivate_.clear();
    toDestroy_.clear();
}

void SegmentSpawner::CleanUpSegmentsDelayed(float delay) {
    // The course number is taken when the clean-up is ordered. If it was 3 and an Initialization
    // raises it to 4 during the wait, the routine wakes and does nothing.
    startRoutine(CleanUpSegmentsDelayedRoutine(delay, course_));
}

engine::Routine SegmentSpawner::CleanUpSegmentsDelayedRoutine(float delay, int course) {
    co_await engine::WaitSeconds{delay};
    // A clean-up ordered for a course that has since been cleaned (and perhaps rebuilt) is void.
    if (course == course_) {
        CleanUpSegments();
    }
}

void SegmentSpawner::CleanUpSegments() {
    // The counter doubles as the sign that there is something to remove, which makes repeated
    // calls harmless.
    if (totalSegmentsCount_ == 0) {
        return;
    }
    // Reset before anything is destroyed, so a nested call made during the destruction returns at
    // once.
    totalSegmentsCount_ = 0;
    ++course_;
    for (const DashPositionPtr& position : queue_) {
        position->DashPositionIndicator = nullptr;  // its marker goes back to the pool below
    }
    queue_.clear();
    // Forgotten before their segments are destroyed, so the camera watch holds no entries of the
    // old course.
    obstaclesForActivation_.clear();
    obstaclesForDestruction_.clear();
    while (!segments_.empty()) {
        if (SegmentBase* segment = segments_.front().get()) {
            segment->DestroySelf();
        }
        segments_.pop_front();
        if (!endHeights_.empty()) {
            endHeights_.pop_front();
        }
    }
    endHeights_.clear();
    while (!forCleanUp_.empty()) {
        // Covers completed segments and collectable stretches, neither of which is in the live
        // list.
        if (SegmentBase* segment = forCleanUp_.front().get()) {
            segment->DestroySelf();
        }
        forCleanUp_.pop_front();
    }
    for (const auto& [position, marker] : markers_) {
        if (engine::GameObject* object = marker.get()) {
            // No fade here: without a delay the markers go back together with the course.
            PoolManager::Despawn(*object);
        }
    }
    markers_.clear();
}

}  // namespace game
