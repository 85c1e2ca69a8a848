#pragma once
// skarnet::GameController: the rules of the mini-game, a small arena shooter behind the "eye". The ship
// sits in the middle, spins and fires by itself; enemies come from a circle of radius 6 around it and
// chase it. Each kill scores and brings new enemies (one each up to the 50th kill, then one to three),
// never more than maxEnemies alive and none after enemiesToKill kills; an enemy that reaches the ship
// takes one of the five lives and counts as a kill unless it took the last one. The match ends when the
// lives are gone or the arena is empty with nothing more to come; its score goes to the mini-game's
// leaderboard once. The menu (play, leaderboard, back) shows between matches; back returns to the main
// game through the scene transitioner, the mini-game's sound faded out first.
//
// Contacts and kills reach the rules only during a match: a contact in the physics step that ended the
// match, or a bullet still flying at game over, changes nothing.

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Label.h"
#include "engine/ObjectRef.h"
#include "engine/Routine.h"
#include "engine/Template.h"

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

namespace engine {
class TypeRegistry;
}
namespace game {
class TweenButton;
}

namespace skarnet {

class EnemyController;
class LifeBar;
class MiniAudioManager;
class PlayerController;

class GameController : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    static constexpr float SPAWN_RADIUS = 6.0f;
    // Up to this many kills each kill brings one enemy; after it one to three.
    static constexpr int STEADY_KILLS = 50;
    static constexpr int MAX_RESPAWN = 3;
    static constexpr float LEAVE_FADE_SECONDS = 0.5f;

    int numObjects = 10;
    int maxEnemies = 60;
    int enemiesToKill = 120;
    int userLifes = 5;
    engine::ObjectRef menuUI;
    engine::ComponentRef<game::TweenButton> backButton;
    engine::ComponentRef<game::TweenButton> leaderboardButton;
    engine::ComponentRef<engine::Label> enemiesKilledLabel;
    std::shared_ptr<const engine::Template> enemyTemplate;
    engine::ComponentRef<PlayerController> player;
    engine::ComponentRef<engine::Animator> bgrAnimator;
    engine::ComponentRef<engine::Animator> redBgrAnimator;
    engine::ComponentRef<MiniAudioManager> audioManager;
    engine::ComponentRef<LifeBar> lifeBar;
    int enemiesKilled = 0;
    int enemiesCount = 0;
    std::vector<EnemyController*> enemies;

    void StartOver();
    void RespawnEnemies(int count);
    [[nodiscard]] static glm::vec3 RandomCircle(glm::vec3 center, float radius);
    void EnemyKilled(EnemyController& enemy);
    void LifeTaken(EnemyController& enemy);
    void GameOver();
    void BackButtonPressed();
    engine::Routine PrepareForMainGame();
    void OpenLeaderboard();

    [[nodiscard]] bool isMatchRunning() const { return inMatch_; }
    [[nodiscard]] bool isLeaving() const { return leaving_; }
    // The score submitted at the last game over (-1 before the first).
    [[nodiscard]] int submittedScore() const { return submitted_; }

    void awake() override;
    void start() override;

private:
    void showScore();
    void forget(const EnemyController& enemy);
    void endIfArenaEmpty();
    void bindButtons();
    [[nodiscard]] static bool platformHasBackAction();

    int startLives_ = 5;
    bool enemiesMade_ = false;  // the enemy list exists from the first match on
    bool inMatch_ = false;
    bool leaving_ = false;
    int submitted_ = -1;
};

}  // namespace skarnet
