/*
 * Carries the ship through a run: movement, dash targets, contacts, death and return. Each frame,
 * update moves the ship and lets the current state act; lateUpdate then sweeps the path from the
 * last stored position and stores the new one at its end. Obstacle hits from that sweep and from
 * trigger contacts meet in hitObstacle, where an active shield takes them or Die ends the run.
 * Revive works over several frames and restarts the game through the Initialization state, which
 * resets the dash data.
 */
#include "run/Player.h"

#include "engine/ContentLibrary.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/PhysicsWorld.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "level/PoolManager.h"
#include "level/SegmentSpawner.h"
#include "run/AudioManager.h"
#include "run/CameraController.h"
#include "run/CollectableBase.h"
#include "run/DashPositionIndicatorCollectable.h"
#include "run/DashingPlayerState.h"
#include "run/EventsController.h"
#include "run/GameController.h"
#include "run/PlayerDashProbe.h"
#include "run/PlayerMegaJumpHat.h"
#include "run/PlayerShield.h"
#include "run/PlayerStateBase.h"
#include "run/PlayerStateController.h"
#include "run/ReactionAnimator.h"
#include "run/SimulateParticleSystemRewind.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Equal ends give 0 instead of a division by zero.
float inverseLerp(float a, float b, float value) {
    return a != b ? std::clamp((value - a) / (b - a), 0.0f, 1.0f) : 0.0f;
}

// The clamp lets the fade and scale routines run their elapsed time past the duration without
// overshooting the target.
float lerp01(float a, float b, float t) {
    return std::lerp(a, b, std::clamp(t, 0.0f, 1.0f));
}

}  // namespace

void SpacecraftVelocityData::registerType(engine::TypeRegistry& types) {
    types.structure<SpacecraftVelocityData>("SpacecraftVelocityData")
        .field("idleVelocity", &SpacecraftVelocityData::IdleVelocity)
        .field("autoScrollingVelocity", &SpacecraftVelocityData::AutoScrollingVelocity)
        .field("dashVelocity", &SpacecraftVelocityData::DashVelocity)
        .field("dashVelocityChainIncrease", &SpacecraftVelocityData::DeshVelocityChainIncrease)
        .field("speedEaseCurve", &SpacecraftVelocityData::SpeedEaseCurve)
        .field("speedEaseCurveLongDistance", &SpacecraftVelocityData::SpeedEaseCurveLongDistance);
}

void Player::registerType(engine::TypeRegistry& types) {
    types.component<Player>("Player")
        .field("velocityData", &Player::velocityData)
        .field("maxSparkInterval", &Player::maxSparkInterval)
        .field("maxSparkVibrationInterval", &Player::maxSparkVibrationInterval)
        .field("energyMagnetDistance", &Player::energyMagnetDistance)
        .field("obstaclesLayer", &Player::obstaclesLayer)
        .field("collectablesLayer", &Player::collectablesLayer)
        .field("hullCollider", &Player::hullCollider)
        .field("sparkCollider", &Player::sparkCollider)
        .field("leanCollider", &Player::leanCollider)
        .field("collectableCollider", &Player::collectableCollider)
        .field("dashPositionLinkingLineRenderer", &Player::dashPositionLinkingLineRenderer)
        .field("playerGfx", &Player::playerGfx)
        .field("playerCoreGfx", &Player::playerCoreGfx)
        .field("stretchGfx", &Player::stretchGfx)
        .field("nextDashPositionIndicatorTemplate", &Player::nextDashPositionIndicatorTemplate)
        .field("playerExplosionParticleTemplate", &Player::playerExplosionParticleTemplate)
        .field("playerDecompositionParticleTemplate", &Player::playerDecompositionParticleTemplate)
        .field("collectedCurrencyParticleSystemTemplate", &Player::collectedCurrencyParticleSystemTemplate);
}

// Without a GameController the ship counts as being in Gameplay, so it still moves and collides.
GameState Player::gameState() {
    const GameController* controller = GameController::Instance();
    return controller != nullptr ? controller->gameState() : GameState::Gameplay;
}

/* LIFE STEPS */

void Player::awake() {
    // The newest ship takes over as the instance; onDestroy clears the pointer only if it still
    // names the ship being destroyed, so an older one going away later does not unset its
    // successor.
    instance_ = this;
    ApplyVelocityConfiguration();
    // The masks choose what the sweep in lateUpdate can meet, while the handlers sort what was met
    // by tag. An obstacle or pick-up therefore needs both the right layer and the right tag to
    // count in the sweep.
    obstaclesMask_ = engine::LayerMask::of({obstaclesLayer});
    collectablesMask_ = engine::LayerMask::of({collectablesLayer});
    allCollisionsLayerMask_ = obstaclesMask_ | collectablesMask_;
    if (Shield() == nullptr) {
        // A bare bubble on an object of its own: the shield scales its transform.
        engine::GameObject& bubble = engine::GameObject::create("Shield");
        bubble.transform().setParent(&transform(), false);
        bubble.addComponent<PlayerShield>();
    }

    // The probe lives outside the ship's hierarchy (it glides ahead of it).
    engine::GameObject* probeObject = nullptr;
    engine::ContentLibrary& library = engine::ContentLibrary::global();
    // A template that is not named or not in the library is no error: a bare object at the ship's
    // position takes its place.
    if (!nextDashPositionIndicatorTemplate.empty() &&
        library.hasResource(nextDashPositionIndicatorTemplate)) {
        probeObject = &library.loadTemplate(nextDashPositionIndicatorTemplate)
                           ->instantiate(transform().position(), glm::quat(1, 0, 0, 0));
    } else {
        probeObject = &engine::GameObject::create("Dash probe");
        probeObject->transform().setPosition(transform().position());
    }
    // A template may bring its own probe component; adding one only when it is absent keeps a
    // single probe on the object.
    PlayerDashProbe* probe = probeObject->getComponent<PlayerDashProbe>();
    probe_ = probe != nullptr ? probe : &probeObject->addComponent<PlayerDashProbe>();

    // The link starts both transparent and inactive. The change to Gameplay activates its object,
    // and the alpha is raised separately by a fade.
    setLinkAlpha(0.0f);
    if (engine::LineRenderer* line = dashPositionLinkingLineRenderer.get()) {
        line->gameObject().setActive(false);
    }
    // The first sweep starts from this point; left at its default, it would draw a line from there
    // to wherever the ship was placed.
    previousPlayerPosition_ = transform().position();
}

// Copies the configured velocities into working values that tiers and dash chains then change.
// Running it again discards those changes. An empty ease curve leaves its sampled counterpart
// unset.
void Player::ApplyVelocityConfiguration() {
    idleVelocity_ = velocityData.IdleVelocity;
    autoScrollingVelocity_ = velocityData.AutoScrollingVelocity;
    dashVelocity_ = velocityData.DashVelocity;
    dashVelocityChainIncrease_ = velocityData.DeshVelocityChainIncrease;
    currentDashVelocity_ = dashVelocity_;
    speedEaseCurve_.reset();
    speedEaseCurveLongDistance_.reset();
    if (!velocityData.SpeedEaseCurve.empty()) {
        speedEaseCurve_.emplace(velocityData.SpeedEaseCurve);
    }
    if (!velocityData.SpeedEaseCurveLongDistance.empty()) {
        speedEaseCurveLongDistance_.emplace(velocityData.SpeedEaseCurveLongDistance);
    }
}

void Player::onEnable() {
    EventsController::OnGameStateUpdated.add(this, &Player::OnGameStateUpdated);
}

void Player::onDisable() {
    EventsController::OnGameStateUpdated.remove(this, &Player::OnGameStateUpdated);
}

void Player::onDestroy() {
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

// Scales the working velocities in place, so it expects values fresh from
// ApplyVelocityConfiguration: 10 at a multiplier of 1.2 becomes 12, and applying it again would
// give 14.4. The idle and auto-scrolling velocities are left alone.
void Player::UpdateToTier(const core::TierData& tier) {
    tier_ = tier;
    dashVelocity_ *= tier.SpeedMultiplier();
    dashVelocityChainIncrease_ *= tier.SpeedMultiplier();
    currentDashVelocity_ = dashVelocity_;
    if (engine::Collider* pickUps = collectableCollider.get()) {
        pickUps->setSize(pickUps->shape().size * tier.CollectableRadiusMultiplier());
    }
}

/* PER FRAME */

void Player::update() {
    // Read once, so the movement and the segment check act on the same state even if the player
    // state changes it in between.
    const GameState state = gameState();
    if (state == GameState::GameOver) {
        return;
    }
    if (state == GameState::Gameplay) {
        // The move comes before the states run, so they work from this frame's position; a
        // velocity they set takes effect in the next frame.
        transform().setPosition(transform().position() + CurrentVelocity * engine::Time::smoothDeltaTime());
    }
    if (CurrentState) {
        const std::shared_ptr<IPlayerState> current = CurrentState;  // a switch inside may drop it
        // Past the half-way point of a dash, the state belonging to the position being left gets
        // its own update besides the dashing state's.
        if (IsDashing() && DashingPlayerState::PreviousDashingInfo::HasReachedHalfDashDistance &&
            PreviousDashPosition && PreviousDashPosition->PlayerState) {
            const std::shared_ptr<IPlayerState> reached = PreviousDashPosition->PlayerState;
            reached->UpdateDuringDash();
        }
        current->Update();
        // Looked up after Update because that call may have changed the dash target. The local
        // copy keeps the state alive should UpdateNext replace it again.
        if (current_ && current_->PlayerState) {
            const std::shared_ptr<IPlayerState> next = current_->PlayerState;
            next->UpdateNext();
        }
    }
    if (state == GameState::Gameplay) {
        if (SegmentSpawner* spawner = SegmentSpawner::Instance()) {
            spawner->CheckForCompletedSegments(transform().position().y);
        }
    }
}

void Player::lateUpdate() {
    if (gameState() == GameState::GameOver) {
        return;
    }
    if (CurrentState) {
        const std::shared_ptr<IPlayerState> current = CurrentState;
        current->LateUpdate();
    }
    // Asked again because the state's LateUpdate may have ended or paused the gameplay. On this
    // path the stored position stays as it was, and Initialization sets it anew before play
    // resumes.
    if (gameState() != GameState::Gameplay) {
        return;
    }
    UpdateDashPositionLink();
    CheckForContinuousCollisions();
    if (ReactionAnimator* animator = reactions()) {
        animator->UpdateTilt(previousPlayerPosition_);
    }
    // Must stay last: the sweep and the tilt both need the position of the frame before, and
    // storing it earlier would leave them a movement of zero.
    previousPlayerPosition_ = transform().position();
}

void Player::UpdateDashPositionLink() {
    engine::LineRenderer* line = dashPositionLinkingLineRenderer.get();
    PlayerDashProbe* probe = probe_.get();
    if (line == nullptr || probe == nullptr) {
        return;
    }
    line->setUseWorldSpace(true);
    if (line->positionCount() != 2) {
        line->setPositionCount(2);
    }
    line->setPosition(0, PlayerCoreGfx().transform().position());
    line->setPosition(1, probe->transform().position());
}

// Finds what the ship passed over between two frames, which overlap contacts alone can miss at
// dash speed. Does nothing when there is no current engine.
void Player::CheckForContinuousCollisions() {
    engine::Engine* engine = engine::Engine::tryCurrent();
    if (engine == nullptr) {
        return;
    }
    const glm::vec3 position = transform().position();
    // The line is lengthened downwards at its start and upwards at its end, which suits a ship
    // travelling up. A move from y = 10 to y = 12 is checked from 10 - margin to 12 + margin.
    const glm::vec2 start(previousPlayerPosition_.x, previousPlayerPosition_.y - CONTINUOUS_CHECK_MARGIN);
    const glm::vec2 end(position.x, position.y + CONTINUOUS_CHECK_MARGIN);
    const int count =
        engine->physics().linecast(start, end, allCollisionsLayerMask_, continuousCollisionHits_);
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& hit = continuousCollisionHits_[static_cast<std::size_t>(i)];
        // The line runs through the ship itself, so its own colliders and those of its children
        // are passed over.
        if (hit.collider == nullptr || isOwn(*hit.collider)) {
            continue;
        }
        if (isObstacle(*hit.collider)) {
            // The state is read for each hit, since an earlier hit in the same sweep may already
            // have ended the run.
            if (!AreCollisionsDisabled && CanDie && gameState() == GameState::Gameplay) {
                hitObstacle(hit.point);
            }
        } else if (isCollectable(*hit.collider)) {
            CollectCollectable(*hit.collider);
        }
    }
}

/* RETARGETING */

void Player::setCurrentDashPosition(DashPositionPtr position) {
    // The target keeps its height but takes the ship's x and a z of 0. This comes before the
    // equality test, so setting the same target again still lines it up with the ship.
    if (position) {
        position->Position = glm::vec3(transform().position().x, position->Position.y, 0.0f);
    }
    if (position == current_) {
        return;
    }
    DashPositionPtr passed = PreviousDashPosition;
    // A new target at the height of the current one replaces it without counting as a step. With
    // the previous at 0 and the current at 5, a new one at 5 leaves the previous at 0, while one
    // at 9 makes it the position at 5. The event reports the same choice.
    if (!(current_ && position && current_->Position.y == position->Position.y)) {
        passed = current_;
        PreviousDashPosition = current_;
    }
    current_ = std::move(position);
    // Either pointer can be null: the first when no position has been passed yet, the second when
    // the target is cleared.
    EventsController::TriggerOnPlayerDashPositionPassed(passed.get(), current_.get());
}

void Player::Dash(bool) {
    PlayerStateController::SwitchToDashingPlayerState();
}

/* DASH VELOCITY */

void Player::IncreaseDashVelocity() {
    // The gain adds up over chained dashes until dashVelocity_ is written back, as happens on
    // Initialization.
    if (!IsDashVelocityIncreaseDisabled) {
        currentDashVelocity_ = CurrentDashVelocity() + dashVelocityChainIncrease_;
    }
}

float Player::GetDashSpeed(float startCurveTime, float endCurveTime, bool useModifiedVelocity,
                           int additionalChainDashIteration) const {
    // Predicts a dash further along the chain: a velocity of 20 with two more iterations at an
    // increase of 1.5 gives 23.
    const float base = (useModifiedVelocity ? CurrentDashVelocity().y : dashVelocity_.y) +
                       static_cast<float>(additionalChainDashIteration) * dashVelocityChainIncrease_.y;
    const InterpolationCurve* curve = SpeedEaseCurve();
    if (curve == nullptr) {
        return base;
    }
    // The minimum speed is a share of the dash velocity, as the dash itself applies it: the carried speed
    // divided by the velocity the prediction uses.
    float minSpeed = 0.0f;
    float minSpeedRightX = 1.0f;
    if (useModifiedVelocity) {
        // A carried speed of 10 against a base of 20 gives a floor of 0.5. A base of 0 or less
        // gets no floor, which also avoids the division.
        minSpeed = base > 0.0f ? DashingPlayerState::PreviousDashingInfo::DashSpeed / base : 0.0f;
        // The floor holds only up to the curve's peak, so the slowing part after it keeps its own
        // values. Without modified velocity the floor stays 0, and a full-range question is
        // answered from the cached average.
        minSpeedRightX = SPEED_EASE_CURVE_PEAK_X;
    }
    return base * curve->EvaluateAverageSpeed(startCurveTime, endCurveTime, minSpeed, 0.0f, minSpeedRightX);
}

/* CONTACTS */

bool Player::isOwn(const engine::Collider& collider) const {
    return &collider.gameObject() == &gameObject() ||
           collider.gameObject().transform().isChildOf(transform());
}

bool Player::isObstacle(const engine::Collider& collider) const {
    return collider.gameObject().tag() == "Obstacle";
}

bool Player::isCollectable(const engine::Collider& collider) const {
    return collider.gameObject().tag() == "Collectable";
}

void Player::onTriggerEnter(const engine::Contact& contact) {
    if (contact.other == nullptr) {
        return;
    }
    const engine::Collider& other = *contact.other;
    if (isObstacle(other)) {
        engine::Collider* hull = hullCollider.get();
        // A trigger contact alone is not a crash, because the ship has wider colliders for sparks,
        // leaning and pick-ups. The hull itself must be touching the obstacle.
        if (!AreCollisionsDisabled && CanDie && gameState() == GameState::Gameplay && hull != nullptr &&
            engine::Engine::current().physics().isTouching(*hull, other)) {
            // A trigger contact supplies no point here, so the ship stays where it is.
            hitObstacle(std::nullopt);
        }
    } else if (isCollectable(other)) {
        CollectCollectable(other);
    }
}

void Player::CollectCollectable(const engine::Collider& pickUp) {
    CollectableBase* collectable = pickUp.gameObject().getComponent<CollectableBase>();
    if (collectable == nullptr) {
        collectable = pickUp.gameObject().getComponentInChildren<CollectableBase>();
    }
    if (collectable == nullptr) {
        return;
    }
    engine::Engine* engine = engine::Engine::tryCurrent();
    engine::Collider* spark = sparkCollider.get();
    // An orb is taken on any contact, including one with the pick-up collider that tiers enlarge.
    // Every other kind has to touch the spark collider, so that larger reach does not help with
    // it.
    if (collectable->CollectableType() == core::CollectableType::Orb ||
        (engine != nullptr && spark != nullptr && engine->physics().isTouching(*spark, pickUp))) {
        collectable->TryToCollect();
    }
}

void Player::PlayCollectedCurrencyParticle(glm::vec3, float) {
    if (!collectedCurrencyParticleSystemTemplate) {
        return;
    }
    engine::GameObject& burst =
        PoolManager::Spawn(*collectedCurrencyParticleSystemTemplate, PlayerCoreGfx().transform().position());
    burst.transform().setParent(&transform(), true);
    engine::ParticleSystem* particles = burst.getComponentInChildren<engine::ParticleSystem>();
    if (particles != nullptr) {
        particles->play();
    }
    // The last particle may appear at the end of the emission and live for the longest lifetime:
    // 0.5 + 0.8 keeps the object for 1.3 seconds. Without a particle system it stays for one
    // second.
    const float lifetime = particles != nullptr ? particles->duration + particles->startLifetime.max : 1.0f;
    startRoutine(DespawnLater(engine::WeakObject(burst), lifetime));
}

// Holds the object weakly because it may be destroyed during the wait; in that case nothing is
// returned to the pool.
engine::Routine Player::DespawnLater(engine::WeakObject object, float seconds) {
    co_await engine::WaitSeconds{seconds};
    if (engine::GameObject* alive = object.get()) {
        PoolManager::Despawn(*alive);
    }
}

void Player::onTriggerStay(const engine::Contact& contact) {
    if (contact.other == nullptr || !isObstacle(*contact.other) || AreCollisionsDisabled) {
        return;
    }
    const engine::Collider& other = *contact.other;
    const glm::vec3 position = transform().position();
    // The nearest point of the obstacle's bounds, compared with the ship's x, decides which side
    // the sparks are on.
    const glm::vec2 closest = other.bounds().closestPoint(glm::vec2(position));
    const ScreenSide side = GetCollisionSide(glm::vec3(closest, 0.0f), position.x);
    const engine::PhysicsWorld& physics = engine::Engine::current().physics();
    ReactionAnimator* animator = reactions();
    // The spark collider is tested first, so a scrape takes precedence over a near miss. The lean
    // collider matters only during a dash and causes a dodge spin without sparks.
    if (engine::Collider* spark = sparkCollider.get();
        spark != nullptr && physics.isTouching(*spark, other)) {
        if (animator != nullptr && animator->enableCollisionAnimations) {
            animator->TriggerFullSpinAbstract([this] { OnSpinComplete(); });
        }
        InstantiateSparkOnCollision(side);
    } else if (engine::Collider* lean = leanCollider.get();
               lean != nullptr && IsDashing() && physics.isTouching(*lean, other) && animator != nullptr) {
        animator->TriggerDodgeSpin([this] { OnSpinComplete(); });
    }
}

// The weak handle passed in serves as the cache, so an effect that has been destroyed is made
// again on the next call. Without a template the result is null, which playBurst and ReviveRoutine
// accept.
SimulateParticleSystemRewind* Player::burstOf(engine::WeakComponent<SimulateParticleSystemRewind>& made,
                                              const std::shared_ptr<const engine::Template>& effect) {
    // Made on first use (the template fields are filled after the ship's creation step). The burst lives
    // outside the ship: it stays where the ship died while the ship moves on.
    if (made.get() == nullptr && effect) {
        engine::GameObject& object = effect->instantiate(glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        SimulateParticleSystemRewind* rewind = object.getComponent<SimulateParticleSystemRewind>();
        made = rewind != nullptr ? rewind : &object.addComponent<SimulateParticleSystemRewind>();
    }
    return made.get();
}

SimulateParticleSystemRewind* Player::explosionParticle() {
    return burstOf(explosion_, playerExplosionParticleTemplate);
}

SimulateParticleSystemRewind* Player::decompositionParticle() {
    return burstOf(decomposition_, playerDecompositionParticleTemplate);
}

ReactionAnimator* Player::reactions() {
    // Found on first use: the ship's visuals may be built after the ship.
    if (reactionAnimator_.get() == nullptr) {
        reactionAnimator_ = gameObject().getComponentInChildren<ReactionAnimator>();
    }
    return reactionAnimator_.get();
}

void Player::OnSpinComplete() {
    ReactionAnimator* animator = reactions();
    // Both kinds of spin finish here. While a dash is still going the ship keeps its spun pose.
    if (!IsDashing() && animator != nullptr && animator->enableCollisionAnimations) {
        animator->ReturnFromDodgeSpinAbstract();
    }
}

// An active shield takes the hit and nothing else happens, not even the move to the contact point.
void Player::hitObstacle(std::optional<glm::vec2> at) {
    PlayerShield* shield = Shield();
    if (shield != nullptr && shield->IsActive()) {
        shield->DamageShield();
        return;
    }
    // Done before Die because the explosion plays at the ship's position; otherwise it could
    // appear beyond the obstacle that a fast dash passed through.
    if (at) {
        transform().setPosition(glm::vec3(at->x, at->y, transform().position().z));
    }
    Die();
}

void Player::InstantiateSparkOnCollision(ScreenSide side) {
    if (gameState() == GameState::GameOver) {
        return;
    }
    // The camera shake is requested on each call; the two time limits below hold back only the
    // event.
    CameraController::Get().ShakeOnPlayerHit();
    const double now = engine::Time::time();
    if (now < nextSparkTime_) {
        return;
    }
    nextSparkTime_ = now + maxSparkInterval;
    // The event (vibration, hit sound) is spaced on a steady clock: a wall clock set back would mute it.
    const auto wallNow = std::chrono::steady_clock::now();
    // This test is reached only when the spark interval has passed too, so both must have run out.
    // With intervals of 0.1 and 0.25 under steady contact, events come at about 0 and 0.3 seconds.
    if (wallNow > nextSparkVibrationTime_) {
        EventsController::TriggerOnCollisionSparks(side);
        nextSparkVibrationTime_ = wallNow + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                std::chrono::duration<float>(maxSparkVibrationInterval));
    }
}

/* REACTIONS */

void Player::StartShaking() {
    shaking_ = true;
    if (ReactionAnimator* animator = reactions()) {
        animator->StartShaking();
    }
}

void Player::StopShaking() {
    shaking_ = false;
    if (ReactionAnimator* animator = reactions()) {
        animator->StopShaking();
    }
}

void Player::UpdateShipStretchAmount(float normalizedAmount, float normalizedDistance) {
    stretchAmount_ = normalizedAmount;
    if (ReactionAnimator* animator = reactions()) {
        animator->ApplyStretchAmount(normalizedAmount, normalizedDistance);
    }
    // The ship lengthens along the dash and narrows a little: the dash reads as a burst of speed.
    if (engine::GameObject* stretch = stretchGfx.get()) {
        // An amount of 1 gives a width of 0.82 and a length of 1.45. The cap of 1.5 stops at 0.73
        // by 1.675, though the animator receives the amount unlimited.
        const float amount = std::clamp(normalizedAmount, 0.0f, 1.5f);
        stretch->transform().setLocalScale(glm::vec3(1.0f - 0.18f * amount, 1.0f + 0.45f * amount, 1.0f));
    }
}

// Falls back to the ship's own object, so callers always have a position to use.
engine::GameObject& Player::PlayerCoreGfx() const {
    engine::GameObject* core = playerCoreGfx.get();
    return core != nullptr ? *core : gameObject();
}

PlayerShield* Player::Shield() const {
    return gameObject().getComponentInChildren<PlayerShield>(true);
}

PlayerMegaJumpHat* Player::MegaJumpHat() const {
    return gameObject().getComponentInChildren<PlayerMegaJumpHat>(true);
}

void Player::AddDashPositionIndicator(DashPositionIndicatorCollectable& marker) {
    // Adding a marker twice keeps one entry. The list holds plain pointers and does not own them,
    // so a marker must be removed before it is destroyed, or EndRun would follow a dangling
    // pointer.
    if (std::find(dashPositionIndicators_.begin(), dashPositionIndicators_.end(), &marker) ==
        dashPositionIndicators_.end()) {
        dashPositionIndicators_.push_back(&marker);
    }
}

void Player::RemoveDashPositionIndicator(DashPositionIndicatorCollectable& marker) {
    std::erase(dashPositionIndicators_, &marker);
}

PlayerDashProbe* Player::GetPlayerDashProbe() const {
    return probe_.get();
}

// Reads x alone, which is enough because setVisualScale writes the same value to all three axes.
float Player::visualScale() const {
    const engine::GameObject* gfx = playerGfx.get();
    return (gfx != nullptr ? gfx->transform() : transform()).localScale().x;
}

void Player::setVisualScale(float scale) {
    engine::GameObject* gfx = playerGfx.get();
    (gfx != nullptr ? gfx->transform() : transform()).setLocalScale(glm::vec3(scale));
}

float Player::linkAlpha() const {
    return linkAlpha_;
}

void Player::setLinkAlpha(float alpha) {
    // Kept apart from the line renderer so that a fade can resume from the right value even when
    // the ship has no line.
    linkAlpha_ = alpha;
    if (engine::LineRenderer* line = dashPositionLinkingLineRenderer.get()) {
        engine::Colour start = line->startColor();
        start.a = alpha;
        line->setStartColor(start);
        line->setEndColor(start);
    }
}

/* DEATH, DISSOLVING, REVIVE */

void Player::Die() {
    // The player state is set first because ReviveRoutine later uses it to choose which burst to
    // rewind. EndRun comes last, once the effects are under way.
    GameController* controller = GameController::Instance();
    if (controller != nullptr) {
        controller->setPlayerState(PlayerState::Dead);
    }
    CurrentVelocity = glm::vec3(0.0f);
    CameraController::Get().ShakeOnPlayerDeath();
    playBurst(explosionParticle());
    // An earlier scaling must stop first, or two routines would write the scale in the same frame.
    stopRoutine(scalePlayerRoutine_);
    scalePlayerRoutine_ = startRoutine(ScalePlayerRoutine(1.0f, 0.0f, PLAYER_SCALE_DURATION));
    EndRun(controller, true);
}

// The common end for a death and for a dissolving during play; only a death fades the markers.
void Player::EndRun(GameController* controller, bool fadeMarkers) {
    if (PlayerDashProbe* probe = probe_.get()) {
        probe->Hide(LINK_FADE_SECONDS);
    }
    if (fadeMarkers) {
        // FadeGfx must not add or remove markers, since that would change the list while this loop
        // walks it.
        for (DashPositionIndicatorCollectable* marker : dashPositionIndicators_) {
            marker->FadeGfx(MARKER_FADE_ON_DEATH_SECONDS);
        }
    }
    FadeDashPositionLink(1.0f, 0.0f);
    if (ReactionAnimator* animator = reactions()) {
        animator->OnPlayerDeath();
    }
    // The ship enters its dead state before the game over is announced, so listeners find it
    // already there.
    PlayerStateController::SwitchPlayerState(std::make_shared<DeadPlayerState>());
    // The course goes once the game-over sequence has had its time.
    if (SegmentSpawner* spawner = SegmentSpawner::Instance()) {
        spawner->CleanUpSegmentsDelayed(2.0f);
    }
    if (controller != nullptr) {
        controller->TriggerGameOver();
    }
}

void Player::playBurst(SimulateParticleSystemRewind* burst) {
    if (burst != nullptr) {
        const glm::vec3 at = transform().position();
        // The burst takes the ship's x and y but keeps its own depth.
        burst->Play(glm::vec3(at.x, at.y, burst->transform().position().z));
    }
}

void Player::Decompose(bool isDuringGameplay, bool isAnimated) {
    GameController* controller = GameController::Instance();
    if (controller != nullptr) {
        controller->setPlayerState(PlayerState::Decomposed);
    }
    CurrentVelocity = glm::vec3(0.0f);
    stopRoutine(scalePlayerRoutine_);
    // The animated form shrinks the ship over time, the other hides it at once. Outside gameplay
    // the run is not ended, so no game over follows.
    if (isAnimated) {
        playBurst(decompositionParticle());
        scalePlayerRoutine_ = startRoutine(ScalePlayerRoutine(1.0f, 0.0f, PLAYER_SCALE_DURATION));
    } else {
        setVisualScale(0.0f);
    }
    if (isDuringGameplay) {
        EndRun(controller, false);
    }
}

void Player::Revive() {
    startRoutine(ReviveRoutine());
}

engine::Routine Player::ReviveRoutine() {
    AudioManager::Get().OnPlayerRevive();
    const glm::vec3 start(0.0f, GameController::INITIAL_PLAYER_POSITION, 0.0f);
    // Measured before the ship is moved back, because afterwards the distance would be zero.
    const float distance = transform().position().y - start.y;
    if (CameraController* camera = CameraController::Instance()) {
        camera->MoveCameraInstant(distance);
    }
    transform().setPosition(start);
    // Without this the next sweep would cover the whole way back from the place of death and could
    // hit obstacles along it.
    previousPlayerPosition_ = start;
    GameController* controller = GameController::Instance();
    // The burst the ship left runs backwards into the place where it reappears.
    float rewound = 0.0f;
    // The choice depends on the player state left by Die or Decompose, so it has to be made before
    // the state becomes Alive.
    SimulateParticleSystemRewind* burst =
        controller != nullptr && controller->playerState() == PlayerState::Dead ? explosionParticle()
                                                                                : decompositionParticle();
    if (burst != nullptr) {
        burst->Rewind(glm::vec3(start.x, start.y, burst->transform().position().z), REWIND_SPEED_MODIFIER,
                      rewound);
    }
    if (controller != nullptr) {
        controller->setPlayerState(PlayerState::Alive);
    }
    // The ship grows back during the last sixth of a second of the rewind.
    const float wait = rewound / REWIND_SPEED_MODIFIER - PLAYER_SCALE_DURATION / REWIND_SPEED_MODIFIER;
    // If the rewind lasts 1 second and the growth 0.2, the wait is 0.8. Without a burst, or with
    // one shorter than the growth, a single frame passes instead.
    if (wait > 0.0f) {
        co_await engine::WaitSeconds{wait};
    } else {
        co_await engine::WaitFrame{};
    }
    // The shrinking from the death may still be running and would work against the growth.
    stopRoutine(scalePlayerRoutine_);
    UpdateShipStretchAmount(0.0f, 0.0f);
    co_await ScalePlayerRoutine(0.0f, 1.0f, PLAYER_SCALE_DURATION / REWIND_SPEED_MODIFIER);
    if (PlayerDashProbe* probe = probe_.get()) {
        // The probe was left near the place of death, so it is brought to the ship before it
        // becomes visible.
        probe->transform().setPosition(PlayerCoreGfx().transform().position());
        probe->Show(PlayerDashProbe::DEFAULT_FADE_DURATION);
    }
    FadeDashPositionLink(0.0f, 1.0f);
    // Fetched again because frames have passed since the last look-up and the controller may have
    // gone.
    controller = GameController::Instance();
    if (controller != nullptr) {
        // Initialization has to come before the start: OnGameStateUpdated then puts both dash
        // positions at the ship and drops the chained velocity.
        controller->UpdateGameState(GameState::Initialization);
        controller->StartGame();
    }
}

engine::Routine Player::ScalePlayerRoutine(float startScale, float targetScale, float duration) {
    // Starts from the scale the ship has now, so an interrupted change does not jump. Going from 1
    // to 0 over 0.5 seconds at a present scale of 0.6, it begins at 0.2 and needs 0.3 more.
    float elapsed = inverseLerp(startScale, targetScale, visualScale()) * duration;
    while (duration >= elapsed) {
        elapsed += engine::Time::smoothDeltaTime();
        setVisualScale(duration > 0.0f ? lerp01(startScale, targetScale, elapsed / duration) : targetScale);
        co_await engine::WaitFrame{};
    }
    setVisualScale(targetScale);
}

void Player::FadeDashPositionLink(float startAlpha, float targetAlpha) {
    // Only one fade may write the alpha at a time.
    stopRoutine(fadeDashPositionLinkRoutine_);
    fadeDashPositionLinkRoutine_ = startRoutine(FadeLinkRoutine(startAlpha, targetAlpha));
}

engine::Routine Player::FadeLinkRoutine(float startAlpha, float targetAlpha) {
    // Resumes in the same way: fading from 1 to 0 with the alpha at 0.25 begins three quarters
    // through.
    float elapsed = inverseLerp(startAlpha, targetAlpha, linkAlpha_) * LINK_FADE_SECONDS;
    while (elapsed <= LINK_FADE_SECONDS) {
        elapsed += engine::Time::smoothDeltaTime();
        setLinkAlpha(lerp01(startAlpha, targetAlpha, elapsed / LINK_FADE_SECONDS));
        co_await engine::WaitFrame{};
    }
    setLinkAlpha(targetAlpha);
}

// The probe is no child of the ship and would outlive it if it were not destroyed here.
void Player::OnBecameObsolete() {
    if (PlayerDashProbe* probe = probe_.get()) {
        engine::GameObject::destroy(probe->gameObject());
    }
}

// The ship starts unseen, with its probe and link hidden as well, until later steps reveal them.
void Player::OnBecameActive() {
    setVisualScale(0.0f);
    if (PlayerDashProbe* probe = probe_.get()) {
        probe->Hide(0.0f);
    }
    setLinkAlpha(0.0f);
}

/* GAME STATE */

void Player::OnGameStateUpdated(GameState, GameState next) {
    switch (next) {
        case GameState::Gameplay:
            if (PlayerDashProbe* probe = probe_.get()) {
                probe->Show(PlayerDashProbe::DEFAULT_FADE_DURATION);
            }
            if (engine::LineRenderer* line = dashPositionLinkingLineRenderer.get()) {
                line->gameObject().setActive(true);
            }
            break;
        case GameState::Initialization: {
            // Current and previous share one idle position at the ship, so neither is null when
            // play starts. The field is written directly rather than through
            // setCurrentDashPosition, so no passed event is sent.
            auto here = std::make_shared<IdleDashPosition>(transform().position(), false, false, nullptr);
            current_ = here;
            PreviousDashPosition = here;
            currentDashVelocity_ = dashVelocity_;
            previousPlayerPosition_ = transform().position();
            break;
        }
        default:
            break;
    }
}

}  // namespace game
