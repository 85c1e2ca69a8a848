/*
 * Places one platform of a row, moves it with the base obstacle's machinery and ends its life by
 * time or by bounces. Limits come first, then the hole, then the move target, then the shift away
 * from older siblings, each step reading what the one before wrote. The first moving platform
 * computes the limits and the hole, younger ones copy them, and static edges receive them from it.
 * Platforms and edges hold raw pointers to each other, so every link made in Init has to be undone
 * before either side leaves.
 */
#include "world/MultiPlatformObstacle.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// The smallest limit: a platform that may not move to one side still has a range to divide by.
constexpr float MinimumLimit = 0.000001f;

}  // namespace

// Adopts the given record only when none is held yet. The visual is cast and brought to full size
// before the base set-up, and a visual of another kind throws std::bad_cast.
void MultiPlatformObstacle::Init(const ObstacleBaseProperties& properties) {
    if (!hasProps()) {
        adoptProps<MultiPlatformObstacleProperties>(properties);
    }
    // The cached typed pointer may belong to an earlier record, so PropsMP has to cast again.
    propsMP_ = nullptr;
    movementLimitesReachedCount_ = 0;
    multiPlatformGfx_ = &dynamic_cast<MultiPlatformObstacleGFX&>(*Props().ObstacleGFX);
    // A pooled visual shrunk at the end of an earlier platform's lifetime is measured at full size.
    multiPlatformGfx_->transform().setLocalScale(glm::vec3(1.0f));
    ObstacleBase::Init(Props());
    // Signs this platform up with its edges, so that an edge leaving first can clear the pointers
    // in this platform's record.
    for (MultiPlatformObstacle* edge : {PropsMP().LeftStaticSibling, PropsMP().RightStaticSibling}) {
        if (edge != nullptr && edge != this) {
            if (edge->turnedBy_.empty()) {
                edge->turnedBy_.reserve(MaxPlatformsInRow);
            }
            edge->turnedBy_.push_back(this);
        }
    }
}

// The links are undone first, while this platform's record can still be read to find its edges.
void MultiPlatformObstacle::DestroySelf() {
    ForgetStaticSiblings();
    ObstacleBase::DestroySelf();
}

// Unlinks in both directions. As an edge, this platform clears itself from the records that name
// it; as a moving platform, it removes itself from its edges' lists. Without this, RotateObstacle
// could write through a pointer to an edge that has left.
void MultiPlatformObstacle::ForgetStaticSiblings() {
    for (MultiPlatformObstacle* platform : turnedBy_) {
        MultiPlatformObstacleProperties& props = platform->PropsMP();
        if (props.LeftStaticSibling == this) {
            props.LeftStaticSibling = nullptr;
        }
        if (props.RightStaticSibling == this) {
            props.RightStaticSibling = nullptr;
        }
    }
    turnedBy_.clear();
    if (!hasProps()) {
        return;
    }
    for (MultiPlatformObstacle* edge : {PropsMP().LeftStaticSibling, PropsMP().RightStaticSibling}) {
        if (edge != nullptr && edge != this) {
            std::erase(edge->turnedBy_, this);
        }
    }
}

void MultiPlatformObstacle::ResetForReuse() {
    // Its row forgot it on the way out (DestroySelf).
    ObstacleBase::ResetForReuse();
    // The kept record lets go of its row: the row's lists serve the segment's next build.
    if (auto* record = dynamic_cast<MultiPlatformObstacleProperties*>(spareProps_.get())) {
        record->MultiPlatformAllSiblings.reset();
        // Its own copy of the older ones stays for the next copy to refill.
        if (record->MultiPlatformOlderSiblings.use_count() == 1) {
            record->MultiPlatformOlderSiblings->clear();
        } else {
            // A list held elsewhere is only let go, since clearing it would empty it for its other
            // holders. A null pointer also comes here, and reset then does nothing.
            record->MultiPlatformOlderSiblings.reset();
        }
        record->LeftStaticSibling = nullptr;
        record->RightStaticSibling = nullptr;
        record->ObstacleGFX = nullptr;
        record->MultiPlatformObstacleGFX = nullptr;
    }
    halfObstacleWidth_ = 0.0f;
    holeLeftLimit_ = glm::vec3(0.0f);
    holeRightLimit_ = glm::vec3(0.0f);
    screenLeftLimit_ = glm::vec3(0.0f);
    screenRightLimit_ = glm::vec3(0.0f);
    movementLimitesReachedCount_ = 0;
    // Both cached pointers belong to the finished use; Init sets the visual again, and PropsMP
    // finds the record again.
    propsMP_ = nullptr;
    multiPlatformGfx_ = nullptr;
    // Without this, the next Activate would return at once and the reused platform would never
    // start.
    activated_ = false;
    turnedBy_.clear();
}

// Casts the record once and keeps the pointer. Init and ResetForReuse clear it, so code that
// replaces the record at another time must clear it too. A record of another kind throws
// std::bad_cast.
MultiPlatformObstacleProperties& MultiPlatformObstacle::PropsMP() const {
    if (propsMP_ == nullptr) {
        propsMP_ = &dynamic_cast<MultiPlatformObstacleProperties&>(Props());
    }
    return *propsMP_;
}

// Null for the row's first moving platform, whose list is missing or empty; that is how the
// methods below tell the platform that computes from those that copy.
MultiPlatformObstacle* MultiPlatformObstacle::firstOlderSibling() const {
    const auto& older = PropsMP().MultiPlatformOlderSiblings;
    return older && !older->empty() ? older->front() : nullptr;
}

// Sets the world and local targets together so they cannot disagree. Without a parent the two are
// equal.
void MultiPlatformObstacle::setMoveTargetFromWorld(glm::vec3 world) {
    moveTargetPosition_ = world;
    const engine::Transform* parent = transform().parent();
    moveTargetLocalPosition_ = parent != nullptr ? parent->inverseTransformPoint(world) : world;
}

/* BOUNDS AND TARGETS */

void MultiPlatformObstacle::CalculateMovementBounds() {
    MultiPlatformObstacleProperties& props = PropsMP();
    // A younger platform copies the first one's limits, including a limit that the first one's
    // hole calculation has widened.
    if (const MultiPlatformObstacle* first = firstOlderSibling()) {
        halfObstacleWidth_ = first->halfObstacleWidth_;
        leftLimit_ = first->leftLimit_;
        rightLimit_ = first->rightLimit_;
        return;
    }
    if (props.IsStaticSibling) {
        return;  // its moving platform writes them
    }
    engine::Transform& own = transform();
    const glm::quat rotation = own.rotation();
    // Turns the platform upright while it is measured, so that the x extent of its bounds is half
    // its width even in a tilted row. The rotation is put back at the end.
    own.setRotation(glm::quat(1, 0, 0, 0));
    const ObstacleGFXBase& gfx = Gfx();
    const engine::Collider* movement =
        gfx.MovementCollider() != nullptr ? gfx.MovementCollider() : gfx.CollidersFromLeftToRight().at(0);
    halfObstacleWidth_ = movement->bounds().extents().x;
    // The limits are distances for the platform's centre. With a playfield half width of 5 and a
    // platform half width of 1, the limit is 4, or 3 on a side with a static edge, before the
    // offsets are added.
    float left = PlayfieldHalfWidth - halfObstacleWidth_;
    float right = left;
    if (MultiPlatformObstacle* edge = props.LeftStaticSibling) {
        left -= halfObstacleWidth_;
        // The edge's own offset moves the edge outwards when positive, while this platform's
        // offset, added below, widens its range. The edge's move target must already be set, which
        // is why static platforms are set up first.
        const float offset = edge->Props().LeftMovementLimitOffset;
        edge->moveTargetPosition_.x -= offset;
        edge->moveTargetLocalPosition_.x -= offset;
    }
    if (MultiPlatformObstacle* edge = props.RightStaticSibling) {
        right -= halfObstacleWidth_;
        const float offset = edge->Props().RightMovementLimitOffset;
        edge->moveTargetPosition_.x += offset;
        edge->moveTargetLocalPosition_.x += offset;
    }
    left += props.LeftMovementLimitOffset;
    right += props.RightMovementLimitOffset;
    leftLimit_ = left > 0.0f ? left : MinimumLimit;
    rightLimit_ = right > 0.0f ? right : MinimumLimit;
    // Edges return early from this method, so these writes are where they get their width and
    // limits.
    for (MultiPlatformObstacle* edge : {props.LeftStaticSibling, props.RightStaticSibling}) {
        if (edge != nullptr) {
            edge->halfObstacleWidth_ = halfObstacleWidth_;
            edge->leftLimit_ = leftLimit_;
            edge->rightLimit_ = rightLimit_;
        }
    }
    own.setRotation(rotation);
}

// The order matters: the move target is chosen around the hole, and the shift uses the hole and
// the stretch limits left by that choice. With a half width of 1, the wanted distance between
// centres is 2 * 1 * 1.25 = 2.5.
void MultiPlatformObstacle::CalculateTargetPositions() {
    CalculateHoleTargetPosition();
    CalculateMoveTargetPosition();
    if (!PropsMP().IsStaticSibling) {
        ShiftTargetPositionAwayFromSiblings(2.0f * halfObstacleWidth_ *
                                            (1.0f + PaddingBetweenSiblingsPercentage));
    }
}

void MultiPlatformObstacle::CalculateHoleTargetPosition() {
    MultiPlatformObstacleProperties& props = PropsMP();
    if (const MultiPlatformObstacle* first = firstOlderSibling()) {
        holeTargetPosition_ = first->holeTargetPosition_;
        holeTargetLocalPosition_ = first->holeTargetLocalPosition_;
        return;
    }
    if (props.IsStaticSibling) {
        return;
    }
    // The hole's place runs from -1 at the left end of its range through 0 in the centre to 1 at
    // the right end; an empty value means the centre.
    float n = props.NormalizedHoleTargetPositionX.value_or(0.0f);
    const glm::vec3 r = transform().right();
    glm::vec3 offset(0.0f);
    if (n > 0.0f) {
        // Beside a static edge the hole stays another half width inside the limit: with a limit of
        // 4, a half width of 1 and n = 0.5, the offset is 0.5 * 3 = 1.5.
        const float d = rightLimit_ - (props.RightStaticSibling != nullptr ? halfObstacleWidth_ : 0.0f);
        offset = r * (n * d);
        // A value beyond 1 widens the limit instead of being cut: on an untilted platform with a
        // limit of 4 and no edge, n = 1.25 puts the hole at 5, makes the limit 5 and is stored as
        // 1.
        if (n > 1.0f) {
            rightLimit_ = offset.x;
            n = 1.0f;
        }
    } else {
        const float d = leftLimit_ - (props.LeftStaticSibling != nullptr ? halfObstacleWidth_ : 0.0f);
        offset = r * (n * d);
        if (n < -1.0f) {
            // The offset is negative on this side, so its sign is turned: leftLimit_ is kept as a
            // positive distance.
            leftLimit_ = -offset.x;
            n = -1.0f;
        }
    }
    // The record keeps the value brought into [-1, 1], and an empty one becomes 0.
    props.NormalizedHoleTargetPositionX = n;
    holeTargetPosition_ = initialPosition_ + offset;
    holeTargetLocalPosition_ = initialLocalPosition_ + offset;
    for (MultiPlatformObstacle* edge : {props.LeftStaticSibling, props.RightStaticSibling}) {
        if (edge != nullptr) {
            edge->holeTargetPosition_ = holeTargetPosition_;
            edge->holeTargetLocalPosition_ = holeTargetLocalPosition_;
        }
    }
}

void MultiPlatformObstacle::CalculateMoveTargetPosition() {
    MultiPlatformObstacleProperties& props = PropsMP();
    const glm::vec3 r = transform().right();
    // A static platform stands at a share of the playfield's half width from its initial place,
    // regardless of the hole.
    if (props.IsStaticSibling) {
        // Throws std::bad_optional_access when the segment left the place out.
        setMoveTargetFromWorld(initialPosition_ +
                               r * (props.NormalizedMoveTargetPositionX.value() * PlayfieldHalfWidth));
        return;
    }
    if (props.MoveObstaclesToHoleTargetPosition) {
        moveTargetPosition_ = holeTargetPosition_;
        moveTargetLocalPosition_ = holeTargetLocalPosition_;
        return;
    }
    // A platform's centre must be half the hole plus half the platform away from the hole's centre
    // to leave it free. A hole 4 wide and a half width of 1 give 3, cut to the movement limit when
    // that is smaller.
    const glm::vec3 h = r * (Gfx().HoleWidth() * 0.5f);
    const glm::vec3 w = r * halfObstacleWidth_;
    const glm::vec3 L = r * leftLimit_;
    const glm::vec3 R = r * rightLimit_;
    holeLeftLimit_ = holeTargetPosition_ - glm::min(h + w, L);
    holeRightLimit_ = holeTargetPosition_ + glm::min(h + w, R);
    screenLeftLimit_ = initialPosition_ - L;
    screenRightLimit_ = initialPosition_ + R;
    // A stretch exists on a side only if there is room between the hole limit and the movement
    // limit. With limits of 4 and the distance of 3, a hole at 0 leaves -4 to -3 and 3 to 4; a
    // hole at 2 leaves only -4 to -1.
    const bool leftStretch = screenLeftLimit_.x < holeLeftLimit_.x;
    const bool rightStretch = holeRightLimit_.x < screenRightLimit_.x;
    const float dL = glm::distance(holeLeftLimit_, screenLeftLimit_);
    const float dR = glm::distance(holeRightLimit_, screenRightLimit_);
    engine::Random& random = engine::Random::game();

    // Counts the older platforms' targets on each side of x = 0, with 0 itself counted on the
    // right, to even out the row below.
    int olderLeft = 0;
    int olderRight = 0;
    if (props.MultiPlatformOlderSiblings) {
        for (const MultiPlatformObstacle* older : *props.MultiPlatformOlderSiblings) {
            (older->moveTargetPosition_.x < 0.0f ? olderLeft : olderRight) += 1;
        }
    }
    glm::vec3 target(0.0f);
    if (leftStretch && rightStretch) {
        const float halfHole = Gfx().HoleWidth() * 0.5f;
        const bool holeInTheMiddle = holeTargetPosition_.x >= -halfHole && holeTargetPosition_.x <= halfHole;
        if (holeInTheMiddle && olderRight < olderLeft) {
            target = holeRightLimit_ + r * random.range(0.0f, dR);
        } else if (holeInTheMiddle && olderLeft < olderRight) {
            target = screenLeftLimit_ + r * random.range(0.0f, dL);
        } else {
            // One draw covers both stretches laid end to end, so a longer one is chosen more
            // often. With dL = 1 and dR = 3, t = 0.5 lands 0.5 right of the left movement limit,
            // and t = 2 lands 1 right of the hole's right limit.
            const float t = random.range(0.0f, dL + dR);
            target = t <= dL ? screenLeftLimit_ + r * t : holeRightLimit_ + r * (t - dL);
        }
    } else if (leftStretch) {
        target = screenLeftLimit_ + r * random.range(0.0f, dL);
    } else if (rightStretch) {
        target = holeRightLimit_ + r * random.range(0.0f, dR);
    } else {
        // No place leaves the hole free, so the platform goes to the movement limit on the side
        // with fewer older platforms, or to the right one on a tie.
        target = olderLeft < olderRight ? screenLeftLimit_ : screenRightLimit_;
    }
    setMoveTargetFromWorld(target);
}

void MultiPlatformObstacle::ShiftTargetPositionAwayFromSiblings(float minDistance) {
    const MultiPlatformObstacleProperties& props = PropsMP();
    // The first platform has nobody to avoid, and platforms sent to the hole's place are meant to
    // share it.
    if (!props.MultiPlatformOlderSiblings || props.MoveObstaclesToHoleTargetPosition) {
        return;
    }
    // Each pass moves this platform off the first sibling it is too close to, then looks again with a
    // distance 2.1 times smaller, so it ends even when the platforms cannot be separated.
    bool shifted = true;
    while (shifted && minDistance > 0.0f) {
        shifted = false;
        for (const MultiPlatformObstacle* older : *props.MultiPlatformOlderSiblings) {
            const glm::vec3 sibling = older->moveTargetPosition_;
            if (glm::distance(sibling, moveTargetPosition_) >= minDistance) {
                continue;
            }
            const glm::vec3 towardHole = holeTargetPosition_ - moveTargetPosition_;
            // The length test keeps a target lying exactly on the hole from being normalised,
            // which would divide by zero.
            const bool holeOnTheLeft = glm::length(towardHole) > 0.0f &&
                                       glm::dot(glm::normalize(towardHole), glm::vec3(-1, 0, 0)) > 0.0f;
            // The platform stays on its side of the hole: these are the two ends of that side's
            // stretch, and it moves towards the one farther from the sibling.
            const glm::vec3 outer = holeOnTheLeft ? screenRightLimit_ : screenLeftLimit_;
            const glm::vec3 inner = holeOnTheLeft ? holeRightLimit_ : holeLeftLimit_;
            const glm::vec3 limit =
                glm::distance(sibling, outer) >= glm::distance(sibling, inner) ? outer : inner;
            const glm::vec3 toward = limit - sibling;
            const float length = glm::length(toward);
            // With a sibling at 3.2, a distance of 2.5 and a stretch from 1 to 6, the outer end is
            // farther and the target becomes 5.7. If the chosen end is nearer than the distance,
            // the target is that end; this also keeps a zero length out of the division.
            setMoveTargetFromWorld(length <= minDistance ? limit : sibling + toward * (minDistance / length));
            minDistance /= 2.1f;
            shifted = true;
            // The new target may be too close to a sibling already passed, so the scan starts
            // again from the oldest.
            break;
        }
    }
}

/* LIFE */

void MultiPlatformObstacle::Activate() {
    // The spawner may still activate a platform its row has started: the lifetime runs once.
    if (activated_) {
        return;
    }
    // Set before the row is started below, because each sibling started there walks the same list.
    activated_ = true;
    ObstacleBase::Activate();
    if (PropsMP().Lifetime > 0.0f) {
        startRoutine(LifetimeShrinkerRoutine());
    }
    // The whole row starts when the camera reaches any of its platforms.
    if (const std::shared_ptr<MultiPlatformSiblings> all = PropsMP().MultiPlatformAllSiblings) {
        // By index: the list is only read here, and a platform activated from here reads it again.
        for (std::size_t i = 0; i < all->size(); ++i) {
            MultiPlatformObstacle* sibling = (*all)[i];
            if (sibling != this && !sibling->isActive()) {
                // Straight to the platform: the spawner's own activation of it later finds it started.
                sibling->Activate();
            }
        }
    }
}

// The shrink takes the last two seconds of the lifetime: a Lifetime of 5 waits 3 and then shrinks.
// A Lifetime of 1 skips the wait but still shrinks for the full two seconds. The platform is
// deactivated and its visual hidden only after the last step.
engine::Routine MultiPlatformObstacle::LifetimeShrinkerRoutine() {
    const float wait = PropsMP().Lifetime - LifetimeEndDuration;
    if (wait > 0.0f) {
        co_await engine::WaitSeconds{wait};
    }
    float passed = 0.0f;
    do {
        passed += engine::Time::smoothDeltaTime();
        Gfx().transform().setLocalScale(glm::vec3(1.0f) *
                                        endOfLifetimeCurve.evaluate(passed / LifetimeEndDuration));
        co_await engine::WaitFrame{};
    } while (passed < LifetimeEndDuration);
    Deactivate();
    Gfx().gameObject().setActive(false);
}

// A lifetime of zero or less sets no limit on bounces.
bool MultiPlatformObstacle::CheckMovementBasedLimitReached() {
    const int lifetime = PropsMP().MovementBasedLifetime;
    if (lifetime <= 0 || movementLimitesReachedCount_ < lifetime) {
        return false;
    }
    OnMovementBasedLimitReached();
    return true;
}

void MultiPlatformObstacle::OnMovementBasedLimitReached() {
    Deactivate();
    Gfx().gameObject().setActive(false);
}

/* PER FRAME */

void MultiPlatformObstacle::MoveObstacleRightLimitReached(float distanceFromCenter,
                                                          glm::vec3& newLocalPosition) {
    // Counted before the check, so with a lifetime of 3 the third bounce hides the platform. The
    // base handling still runs after that and sets the new position.
    ++movementLimitesReachedCount_;
    CheckMovementBasedLimitReached();
    ObstacleBase::MoveObstacleRightLimitReached(distanceFromCenter, newLocalPosition);
}

void MultiPlatformObstacle::MoveObstacleLeftLimitReached(float distanceFromCenter,
                                                         glm::vec3& newLocalPosition) {
    ++movementLimitesReachedCount_;
    CheckMovementBasedLimitReached();
    ObstacleBase::MoveObstacleLeftLimitReached(distanceFromCenter, newLocalPosition);
}

bool MultiPlatformObstacle::ShakeObstacle(float deltaTime) {
    const bool shook = ObstacleBase::ShakeObstacle(deltaTime);
    if (shook) {
        // The sub-visuals follow their shaking parts.
        const auto& subs = GfxMP().SubGfxs();
        const auto& colliders = Gfx().CollidersFromLeftToRight();
        for (std::size_t i = 0; i < subs.size() && i < colliders.size(); ++i) {
            subs[i]->setPosition(colliders[i]->transform().position());
        }
    }
    return shook;
}

void MultiPlatformObstacle::RotateObstacle(float deltaTime) {
    ObstacleBase::RotateObstacle(deltaTime);
    RotateSubGfxs(deltaTime);
    MultiPlatformObstacleProperties& props = PropsMP();
    // Linked edges take this platform's curve value and direction, so their parts turn in step
    // with it.
    if (props.AreStaticSiblingsLinkedWithGfxCurve) {
        for (MultiPlatformObstacle* edge : {props.LeftStaticSibling, props.RightStaticSibling}) {
            if (edge != nullptr) {
                edge->setGfxRotationCurveY(gfxRotationCurveY());
                edge->Props().MovementDirection = props.MovementDirection;
            }
        }
    }
}

void MultiPlatformObstacle::RotateSubGfxs(float deltaTime) {
    const auto& subs = GfxMP().SubGfxs();
    if (subs.empty()) {
        return;
    }
    const MultiPlatformObstacleGfxProperties& gfxProps = GfxMP().PropsMP();
    const auto& curves = gfxPartsRotationCurvesY();
    for (std::size_t i = 0; i < gfxProps.GfxPartsRotations.size() && i < subs.size(); ++i) {
        // A part without a curve value turns at full speed.
        const float curve = i < curves.size() ? curves[i] : 1.0f;
        float step =
            -(gfxProps.SubGfxRotationSpeed * curve * gfxProps.GfxPartsRotations[i].RotationDirection);
        // With speed 90, curve 0.5 and direction 1 the step is -45 degrees a second; a movement
        // direction of -1 turns it into 45.
        if (gfxProps.IsRotationDirectionBoundToMovementDirection) {
            step *= Props().MovementDirection;
        }
        engine::Transform& sub = *subs[i];
        // Multiplying on the right turns the sub-visual about its own z axis, whatever its present
        // rotation.
        sub.setLocalRotation(sub.localRotation() *
                             glm::angleAxis(glm::radians(step * deltaTime), glm::vec3(0.0f, 0.0f, 1.0f)));
    }
}

}  // namespace game
