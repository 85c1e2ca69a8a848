/*
 * Keeps an unshaken camera position and derives the drawn one from it, so shake never feeds back
 * into the smoothing. Game state events choose a follow step and lateUpdate runs it; before the
 * first choice lateUpdate does nothing. The two moving steps work out the next position and hand
 * it to placeCamera, which adds the shake. They then refresh the cached edges if the view changed
 * and raise the position event. Separately, update watches the screen's shape and resets the
 * orthographic size when the aspect changes.
 */
#include "run/CameraController.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Screen.h"
#include "engine/SilentService.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "level/SegmentSpawner.h"
#include "run/EventsController.h"
#include "run/Player.h"
#include "run/SmoothDamp.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <stdexcept>
#include <string>

namespace game {

namespace {

// Compares the squared distance, so positions less than 0.00001 units apart count as the same.
bool samePosition(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

}  // namespace

void CameraController::registerType(engine::TypeRegistry& types) {
    types.component<CameraController>("CameraController")
        .field("playerDeathShakeIntensity", &CameraController::playerDeathShakeIntensity)
        .field("playerHitShakeIntensity", &CameraController::playerHitShakeIntensity)
        .field("playerDashShakeIntensityModifier", &CameraController::playerDashShakeIntensityModifier)
        .field("shakeDecay", &CameraController::shakeDecay)
        .field("shakeDirection", &CameraController::shakeDirection)
        .field("cameraSmoothDampTime", &CameraController::cameraSmoothDampTime)
        .field("cameraAlternativeSmoothDampTime", &CameraController::cameraAlternativeSmoothDampTime)
        .field("defaultAutoScrollingCameraFollowOffsetToPlayer",
               &CameraController::defaultAutoScrollingCameraFollowOffsetToPlayer);
}

CameraController& CameraController::Get() {
    // Still: it has no view to shake, and it never runs a frame.
    return engine::instanceOrSilent(instance_, [](CameraController&) {});
}

void CameraController::awake() {
    instance_ = this;
    mainCamera_ = gameObject().getComponent<engine::Camera>();
    // Must come before CacheCameraBounds, which measures the edges from the unshaken position.
    currentCameraPositionWithoutShake_ = transform().position();
    CacheCameraBounds();
}

void CameraController::onEnable() {
    EventsController::OnGameStateUpdated.add(this, &CameraController::OnGameStateUpdated);
}

void CameraController::onDisable() {
    EventsController::OnGameStateUpdated.remove(this, &CameraController::OnGameStateUpdated);
}

void CameraController::onDestroy() {
    // Only the controller that is currently published clears the pointer, so destroying an older
    // one leaves a newer one in place.
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

void CameraController::start() {
    checkOrientation(true);
    firstFrameDone_ = true;
}

void CameraController::update() {
    // Holds back orientation checks until start has made the first one, which behaves differently
    // from the later ones.
    if (firstFrameDone_) {
        checkOrientation(false);
    }
}

float CameraController::orthoSize() const {
    return mainCamera_ != nullptr ? mainCamera_->orthographicSize() : fallbackOrthoSize_;
}

void CameraController::setOrthoSize(float size) {
    // Stored even when a camera exists, so both hold the same size and orthoSize has a value to
    // return without a camera.
    fallbackOrthoSize_ = size;
    if (mainCamera_ != nullptr) {
        mainCamera_->setOrthographicSize(size);
    }
}

float CameraController::GetAspect() {
    const int h = engine::Screen::height();
    // A zero height would divide by zero, so the 3:4 aspect stands in for it.
    return h > 0 ? static_cast<float>(engine::Screen::width()) / static_cast<float>(h) : 0.75f;
}

float CameraController::GetAspectReversed() {
    const int w = engine::Screen::width();
    return w > 0 ? static_cast<float>(engine::Screen::height()) / static_cast<float>(w) : 4.0f / 3.0f;
}

/* ORIENTATION, SIZE, BOUNDS */

void CameraController::checkOrientation(bool first) {
    const bool wide = engine::Screen::width() > engine::Screen::height();
    // The first check always announces the orientation. Landscape also needs its size converted,
    // while portrait is only announced. Later checks act only when the orientation flips.
    if (first) {
        isLandscape_ = wide;
        if (isLandscape_) {
            applyOrientationChange();
        } else {
            EventsController::TriggerOnScreenOrientationChanged(false);
        }
    } else if (wide != isLandscape_) {
        // Set before applyOrientationChange, which passes this flag on to the listeners.
        isLandscape_ = wide;
        applyOrientationChange();
    }
    const float aspect = GetAspect();
    // The stored aspect starts at 0, so the first check on a screen with a real width sets the
    // size and raises the event.
    if (aspect != previousAspectRatio_) {
        UpdateCameraOrthoSize();
        EventsController::TriggerOnScreenAspectRatioChanged();
        previousAspectRatio_ = aspect;
    }
}

void CameraController::applyOrientationChange() {
    // Normally an interim size: a flip also changes the aspect, so checkOrientation then replaces
    // it with the average target size. Orientation listeners run before that happens.
    setOrthoSize(orthoSize() * GetAspectReversed());
    EventsController::TriggerOnScreenOrientationChanged(isLandscape_);
}

float CameraController::scaleFactor() const {
    // Keeps the width across the shaft constant. At 3:4 the factor is 0.75 * 4/3 = 1. On a 1:2
    // portrait screen it is 1.5, and 1.5 times the aspect 0.5 gives 0.75 of the base size, the
    // same half-width as at 3:4. In landscape the size already measures across the shaft, so 0.75
    // is enough.
    return isLandscape_ ? 0.75f : 0.75f * GetAspectReversed();
}

float CameraController::GetTargetOrthoSize(float baseOrthoSize, float& minOrthoSize,
                                           float& maxOrthoSize) const {
    const float k = scaleFactor();
    minOrthoSize = MIN_CAMERA_ORTHO_SIZE_THREE_BY_FOUR * k;
    maxOrthoSize = MAX_CAMERA_ORTHO_SIZE_THREE_BY_FOUR * k;
    // Base and limits share one factor, so the clamp really acts on the 3:4 size: a base of 5
    // becomes 6 * k and a base of 9 becomes 7.19 * k. The limits go back to the caller for the
    // zoom fraction.
    return std::clamp(baseOrthoSize * k, minOrthoSize, maxOrthoSize);
}

void CameraController::UpdateCameraOrthoSize(float orthoSizeValue, float currentMaxOrthoSize,
                                             float currentMinOrthoSize) {
    setOrthoSize(orthoSizeValue);
    // Gives 0 at the largest size and 1 at the smallest. The average size gives (6.595 - 7.19) /
    // (6 - 7.19) = 0.5, and the screen factor cancels out. The maximum comes before the minimum in
    // this parameter list, the reverse of GetTargetOrthoSize.
    const float fraction =
        (orthoSizeValue - currentMaxOrthoSize) / (currentMinOrthoSize - currentMaxOrthoSize);
    EventsController::TriggerOnCameraZoomChanged(fraction);
    lastZoomPercentage_ = fraction;
}

void CameraController::UpdateCameraOrthoSize() {
    float minSize = 0.0f;
    float maxSize = 0.0f;
    const float size = GetTargetOrthoSize(AVERAGE_CAMERA_ORTH_SIZE_THREE_BY_FOUR, minSize, maxSize);
    UpdateCameraOrthoSize(size, maxSize, minSize);
}

void CameraController::CacheCameraBounds() {
    const float s = orthoSize();
    const float aspect = GetAspect();
    // In landscape the shaft runs along the screen's width, so the aspect moves from the across
    // measure to the along measure.
    const float along = isLandscape_ ? s * aspect : s;
    const float across = isLandscape_ ? s : s * aspect;
    cameraTop_ = currentCameraPositionWithoutShake_.y + along;
    cameraBottom_ = currentCameraPositionWithoutShake_.y - along;
    // The full height a 3:4 view of this width would have. A size of 6 at 3:4 is 4.5 across, which
    // gives 12.
    cameraHeightThreeByFour_ = across * 1.3333334f * 2.0f;
}

/* FOLLOW SELECTION */

void CameraController::ChangeCameraFollowType(CameraFollowType type, bool delayed,
                                              float cameraFollowOffsetToPlayerY) {
    // Checked before either path, so a bad value throws at the call and not a frame later inside
    // the routine.
    switch (type) {
        case CameraFollowType::Gameplay:
        case CameraFollowType::GameOver:
        case CameraFollowType::AutoScrolling:
            break;
        default:
            throw std::invalid_argument("Unknown camera follow type: " +
                                        std::to_string(static_cast<int>(type)));
    }
    if (delayed) {
        startRoutine(delayedFollowChange(type, cameraFollowOffsetToPlayerY));
    } else {
        setFollow(type, cameraFollowOffsetToPlayerY);
    }
}

engine::Routine CameraController::delayedFollowChange(CameraFollowType type, float offset) {
    // The previous follow step can still run during this wait. A change made meanwhile is
    // overwritten when the routine resumes.
    co_await engine::WaitFrame{};
    setFollow(type, offset);
}

void CameraController::setFollow(CameraFollowType type, float offset) {
    followType_ = type;
    cameraFollowOffsetToPlayerY_ = offset;
    hasFollow_ = true;
}

void CameraController::UpdateSmoothDampTime(bool isAlternative) {
    currentCameraSmoothDampTime_ = isAlternative ? cameraAlternativeSmoothDampTime : cameraSmoothDampTime;
}

void CameraController::OnGameStateUpdated(GameState, GameState newGameState) {
    switch (newGameState) {
        case GameState::GameOver:
            cameraVelocity_ = glm::vec3(0.0f);
            ChangeCameraFollowType(CameraFollowType::GameOver, true, 0.0f);
            break;
        case GameState::Gameplay:
            ChangeCameraFollowType(CameraFollowType::Gameplay, true, 0.0f);
            break;
        case GameState::AutoScrolling:
            ChangeCameraFollowType(CameraFollowType::AutoScrolling, false,
                                   defaultAutoScrollingCameraFollowOffsetToPlayer);
            break;
        case GameState::Initialization:
            break;
    }
}

// Shifts the view down by distanceY, or up if it is negative. Both positions move by the same
// amount, which keeps the current shake offset, and the velocity is untouched, so smoothing
// carries on from the shifted place.
void CameraController::MoveCameraInstant(float distanceY) {
    currentCameraPositionWithoutShake_.y -= distanceY;
    glm::vec3 position = transform().position();
    position.y -= distanceY;
    transform().setPosition(position);
    CacheCameraBounds();
}

/* FOLLOW STEPS */

void CameraController::lateUpdate() {
    if (!hasFollow_) {
        return;
    }
    switch (followType_) {
        case CameraFollowType::Gameplay:
            GameplayFollow();
            break;
        case CameraFollowType::GameOver:
            GameOverFollow();
            break;
        case CameraFollowType::AutoScrolling:
            AutoScrollingFollow();
            break;
    }
}

void CameraController::UpdateShake() {
    const double now = engine::Time::time();
    // Draws a new offset at most 60 times a second. Calls in between keep the last offset, so a
    // high frame rate doesn't make the shake jitter faster.
    if (now < previousShakeTime_ + SHAKE_TICK) {
        return;
    }
    previousShakeTime_ = now;
    if (cameraShakeIntensity_ <= 0.0f) {
        cameraShakeOffset_ = glm::vec2(0.0f);
        return;
    }
    cameraShakeOffset_ = engine::Random::game().insideUnitCircle() * shakeDirection * cameraShakeIntensity_;
    // Intensity falls in a straight line. With one tick per frame, a death shake of 0.22 at a
    // decay of 0.2 per second fades in about 1.1 seconds, and the next tick then clears the
    // offset.
    cameraShakeIntensity_ =
        std::max(0.0f, cameraShakeIntensity_ - shakeDecay * engine::Time::smoothDeltaTime());
}

void CameraController::placeCamera(glm::vec3 unshaken) {
    currentCameraPositionWithoutShake_ = unshaken;
    UpdateShake();
    // The drawn x comes from the shake alone, so the view stays centred on x = 0 whatever the
    // unshaken x is.
    transform().setPosition(glm::vec3(cameraShakeOffset_.x, unshaken.y + cameraShakeOffset_.y, unshaken.z));
}

void CameraController::GameplayFollow() {
    const Player* player = Player::Instance();
    // Both ends of the current dash are needed to frame it. Without them the camera holds still
    // and no position event is raised.
    if (player == nullptr || !player->PreviousDashPosition || !player->CurrentDashPosition()) {
        return;
    }
    const DashPositionBase& previous = *player->PreviousDashPosition;
    const DashPositionBase& current = *player->CurrentDashPosition();
    const SegmentSpawner* spawner = SegmentSpawner::Instance();
    const DashPositionBase* last = spawner != nullptr && !spawner->PlayerDashPositions().empty()
                                       ? spawner->PlayerDashPositions().back().get()
                                       : nullptr;
    const float shipY = player->transform().position().y;

    float bottom = previous.Position.y - CAMERA_ZOOM_PADDING_BOTTOM;
    // Looks ahead to the last spawned dash position only while it lies in the current segment;
    // otherwise the view ends at the current target.
    float top = last != nullptr && last->RelatedSegment == current.RelatedSegment
                    ? last->Position.y + CAMERA_ZOOM_PADDING_TOP
                    : current.Position.y + CAMERA_ZOOM_PADDING_TOP;
    float span = top - bottom;
    float centre = bottom + span / 2.0f;
    // The midpoint of the padded stretch between the two dash positions. With previous at 0 and
    // current at 4 it is -0.65 + 5 / 2 = 1.85.
    const float switchLine = bottom + (current.Position.y + CAMERA_ZOOM_PADDING_TOP - bottom) / 2.0f;
    // Past that line in a dash, the frame moves on to start at the target and reach the last
    // spawned position, so the camera leads the ship before it lands.
    if (player->IsDashing() && shipY > switchLine) {
        bottom = current.Position.y - CAMERA_ZOOM_PADDING_BOTTOM;
        top = last != nullptr ? last->Position.y + CAMERA_ZOOM_PADDING_TOP
                              : current.Position.y + CAMERA_ZOOM_PADDING_TOP;
        span = top - bottom;
        centre = bottom + span / 2.0f;
    }
    const float height = cameraHeightThreeByFour_;
    // A stretch too tall for the view is aligned to its bottom, keeping the nearer part visible:
    // with a height of 12 and a bottom of -0.65 the target is 5.35. A shorter one is centred.
    const float targetY = (span > height ? bottom + height / 2.0f : centre) + cameraFollowOffsetToPlayerY_;

    const float dt = engine::Time::smoothDeltaTime();
    const glm::vec3 old = currentCameraPositionWithoutShake_;
    glm::vec3 next = old;
    next.y = smoothDamp(old.y, targetY, cameraVelocity_.y, currentCameraSmoothDampTime_, dt);
    // Smoothing only approaches its target, so the last bit is snapped; later frames can then
    // report no change.
    if (std::abs(next.y - targetY) <= 0.001f) {
        next.y = targetY;
    }
    // A ship that outruns the smoothing is caught up at once.
    const float excess = std::abs(next.y - shipY) - (height / 2.0f - 1.0f);
    // The ship may be at most half the view less 1 from the centre. With a height of 12 that is 5,
    // so a ship 6 above moves the camera up by 1.
    if (excess > 0.0f) {
        next.y += next.y < shipY ? excess : -excess;
        // Matches the velocity to the corrected move, so the next smoothing step continues from
        // it. The check on dt avoids dividing by zero on a stopped clock.
        cameraVelocity_ = glm::vec3(0.0f, dt > 0.0f ? (next.y - old.y) / dt : 0.0f, 0.0f);
    }

    float minSize = 0.0f;
    float maxSize = 0.0f;
    const float targetSize = GetTargetOrthoSize(span / 2.0f, minSize, maxSize);
    // The zoom covers the same share of its way as the position did this frame, so both arrive
    // together. If the position is already there, the share is 1 and the size jumps to its target.
    // The clamp below is needed because catching up with the ship can overshoot the target or move
    // away from it.
    const float moveFraction = targetY != old.y ? (next.y - old.y) / (targetY - old.y) : 1.0f;
    const bool zooming = orthoSize() != targetSize;
    if (zooming) {
        UpdateCameraOrthoSize(std::lerp(orthoSize(), targetSize, std::clamp(moveFraction, 0.0f, 1.0f)),
                              maxSize, minSize);
    }
    const bool changed = !samePosition(next, old);
    placeCamera(next);
    // The edges depend on both position and size, so either change refreshes them. This has to
    // follow placeCamera, which stores the new unshaken position.
    if (changed || zooming) {
        CacheCameraBounds();
    }
    EventsController::TriggerOnCameraPositionUpdated(changed);
}

void CameraController::AutoScrollingFollow() {
    const Player* player = Player::Instance();
    if (player == nullptr) {
        return;
    }
    const float dt = engine::Time::smoothDeltaTime();
    const glm::vec3 old = currentCameraPositionWithoutShake_;
    // Locked to the ship at a fixed offset with no smoothing; the velocity is worked out only to
    // keep CameraVelocity and a later smoothed follow consistent with the motion.
    const glm::vec3 next(old.x, player->transform().position().y + cameraFollowOffsetToPlayerY_, old.z);
    cameraVelocity_ = glm::vec3(0.0f, dt > 0.0f ? (next.y - old.y) / dt : 0.0f, 0.0f);
    const bool changed = !samePosition(next, old);
    placeCamera(next);
    if (changed) {
        CacheCameraBounds();
    }
    EventsController::TriggerOnCameraPositionUpdated(changed);
}

void CameraController::GameOverFollow() {
    // The unshaken position stays frozen while the shake plays out, so the cached edges remain
    // valid and the event reports no change.
    UpdateShake();
    const glm::vec3 unshaken = currentCameraPositionWithoutShake_;
    transform().setPosition(glm::vec3(cameraShakeOffset_.x, unshaken.y + cameraShakeOffset_.y, unshaken.z));
    EventsController::TriggerOnCameraPositionUpdated(false);
}

}  // namespace game
