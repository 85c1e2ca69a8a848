#include "level/SegmentSpawner.h"

#include "run/EventsController.h"
#include "run/Player.h"

namespace game {

void SegmentSpawner::awake() {
    instance_ = this;
}

void SegmentSpawner::onDestroy() {
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

void SegmentSpawner::EnqueuePlayerDashPosition(DashPositionPtr playerDashPosition) {
    queue_.push_back(playerDashPosition);
    playerDashPosition->EnqueuePlayerState();
}

void SegmentSpawner::CacheNextDashPosition() {
    if (queue_.empty()) {
        SpawnSegment();
        if (queue_.empty()) {
            return;
        }
    }
    DashPositionPtr next = queue_.front();
    queue_.pop_front();
    if (Player* player = Player::Instance()) {
        player->setCurrentDashPosition(std::move(next));
    }
}

void SegmentSpawner::addSegment(SegmentBase& segment, float endHeight) {
    segments_.push_back(&segment);
    endHeights_.push_back(endHeight);
}

void SegmentSpawner::CheckForCompletedSegments(float playerPositionY) {
    if (endHeights_.empty() || segments_.empty() || playerPositionY < endHeights_.front()) {
        return;
    }
    endHeights_.pop_front();
    SegmentBase* completed = segments_.front();
    segments_.erase(segments_.begin());
    EventsController::TriggerOnSegmentCompleted(completed, segments_.empty() ? nullptr : segments_.front());
}

}  // namespace game
