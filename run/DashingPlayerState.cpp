/*
 * Moves the ship up to its target frame by frame and decides how the dash ends: cut short by a
 * chained dash, arrived, or stopped by game over. OnEnter starts the routine that does the moving,
 * while Update only records dash input and drops passed targets. The two meet in isChainDashing_,
 * which the routine reads from half distance on. A chained dash hands its speed and progress over
 * through PreviousDashingInfo; any other ending resets that, switches to the arrival state and
 * lets the effects fade out.
 */
#include "run/DashingPlayerState.h"

#include "engine/Time.h"
#include "level/SegmentBase.h"
#include "level/SegmentSpawner.h"
#include "run/AudioManager.h"
#include "run/CameraController.h"
#include "run/EventsController.h"
#include "run/GameController.h"
#include "run/InterpolationCurve.h"
#include "run/Player.h"
#include "run/PlayerInput.h"
#include "run/PlayerMegaJumpHat.h"
#include "run/PlayerStateController.h"
#include "world/EffectsController.h"

#include <algorithm>
#include <cmath>

namespace game {

void DashingPlayerState::PreviousDashingInfo::reset() {
    SkippedDashPositions.clear();
    DashNormalizedDistance = 0.0f;
    DashSpeed = 0.0f;
    HasReachedHalfDashDistance = false;
}

void DashingPlayerState::OnEnter() {
    PlayerStateBase::OnEnter();
    Player* player = Player::Instance();
    if (player == nullptr) {
        return;
    }
    // The routine sets the ship's height directly, so leftover velocity must not move it as well.
    player->CurrentVelocity = glm::vec3(0.0f);
    player->startRoutine(DashRoutine(std::static_pointer_cast<DashingPlayerState>(shared_from_this())));
}

void DashingPlayerState::Update() {
    PlayerStateBase::Update();
    // Input is remembered, not acted on: a press at 20% of the way chains at 50%. While chaining
    // is disabled a press is dropped, not kept for later.
    if (!isChainDashingDisabled_ && PlayerInput::DashInput()) {
        isChainDashing_ = true;
    }
    auto& skipped = PreviousDashingInfo::SkippedDashPositions;
    Player* player = Player::Instance();
    if (!skipped.empty() && player != nullptr &&
        player->transform().position().y >= skipped.front()->Position.y - Player::ARRIVAL_TOLERANCE) {
        // This copy keeps the position alive after pop_front, until its state has been discarded.
        const DashPositionPtr passed = skipped.front();
        skipped.pop_front();
        PlayerStateController::DiscardPlayerState(passed->PlayerState);
    }
}

engine::Routine DashingPlayerState::DashRoutine(std::shared_ptr<DashingPlayerState> self) {
    Player* ship = Player::Instance();
    if (ship == nullptr) {
        co_return;
    }
    // The ship outlives its routines; the state is held by this frame.
    Player& player = *ship;

    /* DASH START (runs at once, inside OnEnter) */
    player.setIsDashing(true);
    player.LastDashStartPosition = player.transform().position();
    self->currentDashPosition_ = player.CurrentDashPosition();
    const DashPositionPtr target = self->currentDashPosition_;
    if (!target) {
        player.setIsDashing(false);
        co_return;
    }
    const glm::vec3 start = player.transform().position();
    const glm::vec3 targetPosition(start.x, target->Position.y, target->Position.z);
    const float whole = targetPosition.y - start.y;
    float left = whole;

    // A chained dash queues its cut-short target before switching, so the queue is filled here. A
    // dash started from DecayDashEffects finds it cleared and fires no chain event.
    if (!PreviousDashingInfo::SkippedDashPositions.empty()) {
        EventsController::TriggerOnPlayerChainDashStarted(target.get());
    }
    if (target->IsLastDashPositionForSegment) {
        if (SegmentSpawner* spawner = SegmentSpawner::Instance()) {
            spawner->SpawnSegment();
        }
    }
    float effects = 0.0f;
    // A dash of 3 units gets half the effects; from 6 units on they are full.
    const float effectsFactor = std::min(1.0f, whole / FULL_EFFECTS_DISTANCE);
    const InterpolationCurve* curve = player.SpeedEaseCurve();

    const GameController* controller = GameController::Instance();
    const bool megaJump = controller != nullptr && controller->IsMegaJumpRunning();
    // The test for a related segment must precede the call on it. A running mega jump rules out
    // the long-distance form altogether.
    self->isLongDistance_ = !megaJump && target->IsLastDashPositionForSegment &&
                            target->RelatedSegment != nullptr &&
                            target->RelatedSegment->UseAlternativeDashCurve();
    if (self->isLongDistance_) {
        AudioManager::Get().OnPlayerQuorvel();
        CameraController::Get().UpdateSmoothDampTime(true);
        curve = player.SpeedEaseCurveLongDistance();
        self->isChainDashingDisabled_ = true;
    } else {
        AudioManager::Get().OnPlayerDash();
        CameraController::Get().UpdateSmoothDampTime(false);
    }
    EventsController::TriggerOnPlayerDashStarted(target.get());
    co_await engine::WaitFrame{};

    /* FIRST RESUMPTION */
    EffectsController::Get().SpawnGridEnergyParticles();
    // The speed carried over from a cut-short dash, as a share of this (raised) dash velocity.
    const float startVelocity = player.CurrentDashVelocity().y;
    // Moving at 30 when the raised velocity is 40 gives 0.75, so the chained dash does not start
    // from rest. After a reset DashSpeed is 0 and so is this share.
    const float minSpeed = startVelocity > 0.0f ? PreviousDashingInfo::DashSpeed / startVelocity : 0.0f;
    bool first = true;

    while (true) {
        if (!first && Player::gameState() == GameState::GameOver) {
            break;
        }
        first = false;
        // A target at or below the ship's height also ends here on the first pass, which keeps the
        // later division by whole away from zero.
        if (!(left > END_DISTANCE)) {
            break;
        }
        /* MOVEMENT STEP */
        const float dt = engine::Time::smoothDeltaTime();
        const float dashVelocity = player.CurrentDashVelocity().y;
        float travel = whole;  // without a curve the dash is a jump
        if (curve != nullptr) {
            travel = curve->EvaluateTravelDistance(whole - left, 0.0f, whole, dashVelocity, 1.0f, dt, false,
                                                   minSpeed, 0.0f, Player::SPEED_EASE_CURVE_PEAK_X);
        }
        if (dt > 0.0f) {
            // A paused frame (no time) keeps the last speed rather than dividing by zero.
            PreviousDashingInfo::DashSpeed = travel / dt;
        }
        glm::vec3 position = player.transform().position();
        // Limits the step to what is left: with 0.3 units to go, a travel of 0.5 moves the ship
        // 0.3 and lands it exactly on the target.
        position.y = position.y + std::min(travel, targetPosition.y - position.y);
        player.transform().setPosition(position);
        left = targetPosition.y - position.y;
        const float normalized = 1.0f - left / whole;
        normalizedDashDistance_ = normalized;
        // In the first half, a chained dash keeps at least the curve position where the last one
        // was cut. Cut at 0.6 and now at 0.1, it still reads the curve at 0.6, so the effects do
        // not drop at the join.
        const float effectsX = normalized >= 0.5f
                                   ? normalized
                                   : std::max(normalized, PreviousDashingInfo::DashNormalizedDistance);
        effects = (curve != nullptr ? curve->Evaluate(effectsX, false) : 0.0f) * effectsFactor *
                  effectsAmountModifier_;
        CameraController::Get().ShakeOnDash(1.0f - normalized);
        EffectsController::Get().UpdateBackgroundFlashColor(effects);
        player.UpdateShipStretchAmount(effects, normalized);
        if (PlayerMegaJumpHat* hat = player.MegaJumpHat()) {
            hat->UpdateScale(effects);
        }

        if (normalized >= 0.5f) {
            // The flag limits this to one request per dash, although the condition around it holds
            // on every later frame.
            if (!PreviousDashingInfo::HasReachedHalfDashDistance) {
                PreviousDashingInfo::HasReachedHalfDashDistance = true;
                if (SegmentSpawner* spawner = SegmentSpawner::Instance()) {
                    spawner->CacheNextDashPosition();
                }
            }
            // Everything the next dash reads is stored before the switch, because its routine
            // starts inside OnEnter. Clearing the half-distance flag lets that dash request its
            // own next position. Returning here skips the reset, so DashSpeed carries over.
            if (self->isChainDashing_) {
                /* CHAIN */
                PreviousDashingInfo::DashNormalizedDistance = normalized;
                PreviousDashingInfo::HasReachedHalfDashDistance = false;
                player.IncreaseDashVelocity();
                PreviousDashingInfo::SkippedDashPositions.push_back(target);
                PlayerStateController::SwitchToDashingPlayerState();
                co_return;
            }
        }
        if (left <= REENABLE_CHAIN_DASHING_DISTANCE) {
            self->isChainDashingDisabled_ = false;
        }
        co_await engine::WaitFrame{};
    }

    /* DASH END */
    if (Player::gameState() != GameState::GameOver) {
        glm::vec3 position = player.transform().position();
        position.y = targetPosition.y;
        player.transform().setPosition(position);
    }
    PreviousDashingInfo::reset();
    player.ResetDashVelocity();
    EffectsController::Get().UpdateBackgroundFlashColor(0.0f);
    if (player.PreviousDashPosition) {
        PlayerStateController::SwitchPlayerState(player.PreviousDashPosition->PlayerState);
    }
    // The arrival state has already taken over; self keeps this one alive while its effects fade.
    co_await DecayDashEffects(self, effects);
}

engine::Routine DashingPlayerState::DecayDashEffects(std::shared_ptr<DashingPlayerState> self,
                                                     float initialAmount) {
    Player* ship = Player::Instance();
    if (ship == nullptr) {
        co_return;
    }
    Player& player = *ship;
    if (initialAmount > 0.0f) {
        float t = 0.0f;
        while (!self->isChainDashing_) {
            // At 10 per second the fade takes about a tenth of a second: at 60 frames per second t
            // grows by 0.167 a frame and ends after six.
            t += 10.0f * engine::Time::smoothDeltaTime();
            player.UpdateShipStretchAmount(std::lerp(initialAmount, 0.0f, std::min(t, 1.0f)), 1.0f);
            co_await engine::WaitFrame{};
            if (t >= 0.99f) {
                break;
            }
        }
    }
    player.UpdateShipStretchAmount(0.0f, 1.0f);
    // A press read after the last movement step was not seen by that loop, so its dash starts
    // here, from rest.
    if (self->isChainDashing_) {
        PlayerStateController::SwitchToDashingPlayerState();
    } else {
        // The ship counts as dashing until the fade is over. Dashes that chain do not come through
        // here, so a whole chain fires one ended event.
        player.setIsDashing(false);
        EventsController::TriggerOnPlayerDashEnded();
    }
}

}  // namespace game
