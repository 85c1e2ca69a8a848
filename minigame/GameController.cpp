/*
 * Runs matches from the play button to the submitted score. StartOver resets lives, score and the
 * enemy list, then spawns the first wave; from there the enemies drive the rules by calling
 * EnemyKilled or LifeTaken, which update the counts and may spawn more or end the match. GameOver
 * closes it and brings the menu back. inMatch_ gates these calls, leaving_ blocks a new match once
 * the way back has begun, and enemies and enemiesCount must change together because the cap uses
 * the count while the end of a match uses the list.
 */
#include "minigame/GameController.h"

#include "core/GCore.h"
#include "core/SceneTransitioner.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "level/PoolManager.h"
#include "minigame/EnemyController.h"
#include "minigame/LifeBar.h"
#include "minigame/MiniAudioManager.h"
#include "minigame/MiniScreenManager.h"
#include "minigame/PlayerController.h"
#include "services/bridge/NComm.h"
#include "ui/TweenButton.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace skarnet {

void GameController::registerType(engine::TypeRegistry& types) {
    // The main game's run controller is "GameController"; the content names this one by its namespace.
    types.component<GameController>("Skarnet.GameController")
        .field("numObjects", &GameController::numObjects)
        .field("maxEnemies", &GameController::maxEnemies)
        .field("enemiesToKill", &GameController::enemiesToKill)
        .field("userLifes", &GameController::userLifes)
        .field("menuUI", &GameController::menuUI)
        .field("backButton", &GameController::backButton)
        .field("leaderboardButton", &GameController::leaderboardButton)
        .field("enemiesKilledLabel", &GameController::enemiesKilledLabel)
        .field("enemyTemplate", &GameController::enemyTemplate)
        .field("player", &GameController::player)
        .field("bgrAnimator", &GameController::bgrAnimator)
        .field("redBgrAnimator", &GameController::redBgrAnimator)
        .field("audioManager", &GameController::audioManager)
        .field("lifeBar", &GameController::lifeBar);
}

void GameController::awake() {
    // userLifes counts down during play, so the authored value is kept here for later matches to
    // start from.
    startLives_ = userLifes;
    if (PlayerController* ship = player.get()) {
        ship->gc = this;
    }
    // The arena moves on plain frame time; the main game may have left its clock slowed.
    engine::Time::setTimeScale(1.0f);
}

bool GameController::platformHasBackAction() {
    return core::GCore::get().getPlatform() != services::NComm::Platform::iOS;
}

void GameController::start() {
    core::GCore& gcore = core::GCore::get();
    // Before this visit is counted: the first visits show no back button until a match has ended, unless
    // the device has no back action of its own (the player could not leave otherwise).
    if (!gcore.hasEnteredSpecial() && platformHasBackAction()) {
        if (game::TweenButton* back = backButton.get()) {
            back->gameObject().setActive(false);
        }
    }
    if (!gcore.hasGameServices()) {
        if (game::TweenButton* board = leaderboardButton.get()) {
            board->gameObject().setActive(false);
        }
    }
    gcore.enteredSpecial();
    if (MiniAudioManager* audio = audioManager.get()) {
        audio->SetSoundState(gcore.getSoundState());
    }
    if (engine::GameObject* menu = menuUI.get()) {
        menu->setActive(true);
    }
    bindButtons();
}

void GameController::bindButtons() {
    if (game::TweenButton* back = backButton.get()) {
        back->addListener([this] { BackButtonPressed(); }, "mini-back");
    }
    if (game::TweenButton* board = leaderboardButton.get()) {
        board->addListener([this] { OpenLeaderboard(); }, "mini-leaderboard");
    }
    // The play button belongs to the menu screen rather than to this object; if the manager,
    // screen or button is absent, it is left unbound.
    if (game::MiniScreenManager* screens = game::MiniScreenManager::Instance()) {
        if (game::MiniMenuScreen* menu = screens->Screens().MenuScreen()) {
            if (game::TweenButton* play = menu->playButton.get()) {
                play->addListener([this] { StartOver(); }, "mini-play");
            }
        }
    }
}

void GameController::StartOver() {
    if (inMatch_ || leaving_) {
        return;
    }
    if (LifeBar* bar = lifeBar.get()) {
        bar->SetLives(startLives_, false);
    }
    enemies.clear();
    // Room for the larger of the two limits, 60 with the defaults, keeps the list from
    // reallocating as enemies are added.
    enemies.reserve(static_cast<std::size_t>(std::max(maxEnemies, numObjects)));
    enemiesMade_ = true;
    enemiesKilled = 0;
    userLifes = startLives_;
    showScore();
    if (PlayerController* ship = player.get()) {
        ship->gameObject().setActive(true);
        ship->transform().setPosition(glm::vec3(0.0f));
        ship->StartFiring();
    }
    inMatch_ = true;
    enemiesCount = 0;
    RespawnEnemies(numObjects);
    if (MiniAudioManager* audio = audioManager.get()) {
        audio->PlayBlinkSounds(numObjects);
    }
    if (engine::GameObject* menu = menuUI.get()) {
        menu->setActive(false);
    }
}

glm::vec3 GameController::RandomCircle(glm::vec3 center, float radius) {
    // A turn fraction becomes radians measured from the up axis: 0 lands straight above the
    // center, 0.25 gives pi/2 and so radius units along positive x.
    const float a = engine::Random::game().value() * 360.0f * glm::pi<float>() / 180.0f;
    return {center.x + std::sin(a) * radius, center.y + std::cos(a) * radius, center.z};
}

void GameController::RespawnEnemies(int count) {
    if (!enemiesMade_ || !enemyTemplate || count <= 0) {
        return;
    }
    PlayerController* ship = player.get();
    const glm::vec3 p = ship != nullptr ? ship->transform().position() : glm::vec3(0.0f);
    for (int i = 0; i < count; ++i) {
        engine::GameObject& made =
            game::PoolManager::Spawn(*enemyTemplate, RandomCircle(p, SPAWN_RADIUS), glm::quat(1, 0, 0, 0));
        made.transform().setParent(&transform(), true);
        EnemyController* enemy = made.getComponent<EnemyController>();
        // An instance without the component is given back and not retried, so fewer than count
        // enemies may appear.
        if (enemy == nullptr) {
            engine::Log::error("the enemy template {} has no EnemyController", made.name());
            game::PoolManager::Despawn(made);
            continue;
        }
        enemy->gc = this;
        // Without a ship the target is empty, and an enemy with no target stands still until it is
        // hit or the match ends.
        enemy->target = ship != nullptr ? engine::WeakObject(ship->gameObject()) : engine::WeakObject();
        enemies.push_back(enemy);
        ++enemiesCount;
    }
}

void GameController::forget(const EnemyController& enemy) {
    const auto found = std::find(enemies.begin(), enemies.end(), &enemy);
    if (found != enemies.end()) {
        enemies.erase(found);
    }
}

void GameController::showScore() {
    if (engine::Label* label = enemiesKilledLabel.get()) {
        label->setText(std::to_string(enemiesKilled));
    }
}

void GameController::EnemyKilled(EnemyController& enemy) {
    if (!inMatch_) {
        return;
    }
    if (engine::Animator* flash = bgrAnimator.get()) {
        flash->play("BGRAnimation");
    }
    if (engine::Animator* flash = redBgrAnimator.get()) {
        flash->play("RedBgrAnim");
    }
    ++enemiesKilled;
    // Count and list are adjusted before the spawn check, so the dead enemy's place is free for
    // its replacement.
    --enemiesCount;
    forget(enemy);
    showScore();
    // Up to and including kill 50 one enemy follows; from 51 on the range's exclusive upper end,
    // 4, gives 1 to 3.
    const int n = enemiesKilled <= STEADY_KILLS ? 1 : engine::Random::game().range(1, MAX_RESPAWN + 1);
    // A batch that doesn't fit is dropped whole, not trimmed: with 58 alive and n = 3 the sum 61
    // exceeds 60 and nothing spawns. At kill 120 spawning ends for this match.
    if (enemiesCount + n <= maxEnemies && enemiesKilled < enemiesToKill) {
        RespawnEnemies(n);
    }
    endIfArenaEmpty();
}

// Unlike a kill by bullet, a touch brings no replacement enemy, so the arena shrinks by one. With
// five lives the first four touches each add a point and the fifth ends the match without one.
void GameController::LifeTaken(EnemyController& enemy) {
    if (!inMatch_) {
        return;
    }
    --userLifes;
    if (LifeBar* bar = lifeBar.get()) {
        bar->SetLives(userLifes, true);
    }
    forget(enemy);
    if (PlayerController* ship = player.get()) {
        // The sound isn't restarted while it plays, so two touches close together share it.
        if (engine::AudioSource* death = ship->deathSound.get(); death != nullptr && !death->isPlaying()) {
            death->play();
        }
    }
    if (userLifes <= 0) {
        --enemiesCount;
        GameOver();
        return;
    }
    if (PlayerController* ship = player.get()) {
        ship->TakeLifeAnimation();
    }
    ++enemiesKilled;
    showScore();
    --enemiesCount;
    endIfArenaEmpty();
}

void GameController::endIfArenaEmpty() {
    // Nothing is left to shoot and nothing more comes (spawning has stopped): the match is won out.
    if (inMatch_ && enemies.empty()) {
        GameOver();
    }
}

void GameController::GameOver() {
    if (!inMatch_) {
        return;
    }
    // Cleared first so that the match is closed and its score submitted once, even if a contact in
    // the same step reports afterwards.
    inMatch_ = false;
    if (game::TweenButton* back = backButton.get()) {
        back->gameObject().setActive(true);
    }
    if (MiniAudioManager* audio = audioManager.get()) {
        audio->StopBlinkSounds();
    }
    if (engine::GameObject* menu = menuUI.get()) {
        menu->setActive(true);
    }
    // The list holds living enemies; those already shot have been forgotten and return themselves
    // when their particles end.
    for (EnemyController* enemy : enemies) {
        game::PoolManager::Despawn(enemy->gameObject());
    }
    enemies.clear();
    enemiesCount = 0;
    if (PlayerController* ship = player.get()) {
        ship->StopFiring();
        ship->RemoveAllBullets();
    }
    submitted_ = enemiesKilled;
    core::GCore::get().submitMiniGameScore(enemiesKilled);
}

void GameController::BackButtonPressed() {
    if (leaving_) {
        return;
    }
    core::SceneTransitioner* transitioner = core::SceneTransitioner::Instance();
    if (transitioner == nullptr) {
        engine::Log::warning("no scene transitioner: the mini-game cannot be left");
        return;
    }
    // Set after the transitioner is found, so a failed attempt can be repeated; from here
    // StartOver and further presses are ignored.
    leaving_ = true;
    if (game::TweenButton* back = backButton.get()) {
        back->setInteractable(false);
    }
    if (game::MiniScreenManager* screens = game::MiniScreenManager::Instance()) {
        if (game::MiniMenuScreen* menu = screens->Screens().MenuScreen()) {
            menu->UpdateInteractableState(false, false);
        }
    }
    transitioner->LoadScene("Gameplay", true, LEAVE_FADE_SECONDS, [this] { return PrepareForMainGame(); });
}

// Gives the fade-out time to finish; sound that was already off, or a missing audio manager, gives
// a wait of 0 and leaves just the single frame.
engine::Routine GameController::PrepareForMainGame() {
    MiniAudioManager* audio = audioManager.get();
    const float wait = audio != nullptr ? audio->SetSoundState(false) : 0.0f;
    if (wait > 0.0f) {  // a wait of 0 would still take a frame
        co_await engine::WaitSeconds{wait};
    }
    co_await engine::WaitFrame{};
}

void GameController::OpenLeaderboard() {
    core::GCore::get().showMiniGameLeaderboard();
}

}  // namespace skarnet
