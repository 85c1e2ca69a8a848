#include "run/Player.h"

#include "engine/GameObject.h"
#include "level/SegmentSpawner.h"
#include "run/EventsController.h"
#include "run/GameController.h"
#include "run/PlayerInput.h"
#include "run/PlayerShield.h"

namespace game {

void Player::awake() {
    instance_ = this;
    if (gameObject().getComponent<PlayerShield>() == nullptr) {
        gameObject().addComponent<PlayerShield>();
    }
}

void Player::onDestroy() {
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

void Player::update() {
    if (PlayerInput::IsDashInputForcedEnabled && !isDashing_ && SegmentSpawner::Instance() != nullptr) {
        SegmentSpawner::Instance()->CacheNextDashPosition();
        Dash(true);
    }
}

PlayerShield* Player::Shield() const {
    return gameObject().getComponent<PlayerShield>();
}

void Player::setCurrentDashPosition(DashPositionPtr position) {
    if (position) {
        position->Position.x = transform().position().x;
    }
    if (position == current_) {
        return;
    }
    DashPositionPtr passed = current_;
    if (!(passed && position && passed->Position.y == position->Position.y)) {
        PreviousDashPosition = passed;
    }
    current_ = std::move(position);
    EventsController::TriggerOnPlayerDashPositionPassed(passed.get(), current_.get());
}

void Player::Dash(bool chained) {
    if (!current_) {
        return;
    }
    if (chained) {
        EventsController::TriggerOnPlayerChainDashStarted(current_.get());
    }
    EventsController::TriggerOnPlayerDashStarted(current_.get());
    isDashing_ = true;
    startRoutine(dashRoutine(chained));
}

engine::Routine Player::dashRoutine(bool) {
    co_await engine::WaitSeconds{dashSeconds};
    if (current_) {
        transform().setPosition(current_->Position);
    }
    if (PlayerInput::IsDashInputForcedEnabled && SegmentSpawner::Instance() != nullptr) {
        SegmentSpawner::Instance()->CacheNextDashPosition();
        Dash(true);
        co_return;
    }
    isDashing_ = false;
    EventsController::TriggerOnPlayerDashEnded();
}

void Player::Die() {
    GameController* controller = GameController::Instance();
    if (controller == nullptr || controller->gameState() != GameState::Gameplay) {
        return;
    }
    controller->setPlayerState(PlayerState::Dead);
    controller->TriggerGameOver();
}

void Player::Decompose(bool isDuringGameplay, bool) {
    GameController* controller = GameController::Instance();
    if (controller != nullptr) {
        controller->setPlayerState(PlayerState::Decomposed);
    }
    transform().setLocalScale(glm::vec3(0.0f));
    if (isDuringGameplay && controller != nullptr) {
        controller->TriggerGameOver();
    }
}

void Player::Revive() {
    startRoutine(reviveRoutine());
}

engine::Routine Player::reviveRoutine() {
    co_await engine::WaitFrame{};
    glm::vec3 at = transform().position();
    at.y = GameController::INITIAL_PLAYER_POSITION;
    transform().setPosition(at);
    transform().setLocalScale(glm::vec3(1.0f));
    GameController* controller = GameController::Instance();
    if (controller == nullptr) {
        co_return;
    }
    controller->setPlayerState(PlayerState::Alive);
    controller->UpdateGameState(GameState::Initialization);
    controller->StartGame();
}

}  // namespace game
