#pragma once
// CollectablesController: the pick-up router. The collectables hand it each kind collected and it passes
// the kind to the rules of the run's mode (campaign, arcade, challenge); it also routes the bus events the
// rules follow, asks them which collectable segment follows a segment, and counts the shields and mega
// jumps of a run. Every kind but the chain-dash score is ignored outside the Gameplay state. When the app
// goes to the background the game core banks a campaign run's orbs so far.
//
// The three rule records come from content; the router works on its own copies of them, so their counters
// live as long as the scene and the content stays as written.

#include "engine/Component.h"
#include "engine/Template.h"
#include "run/ArcadeModeBehaviour.h"
#include "run/CampaignModeBehaviour.h"
#include "run/ChallengeModeBehaviour.h"
#include "run/GameState.h"

#include <memory>

namespace engine {
class TypeRegistry;
}

namespace game {

class DashPositionBase;
class SegmentBase;

class CollectablesController : public engine::Component {
public:
    static CollectablesController* Instance() { return instance_; }

    /* CONTENT */
    std::shared_ptr<const CampaignModeBehaviour> campaignModeBehaviour;
    std::shared_ptr<const ArcadeModeBehaviour> arcadeModeBehaviour;
    std::shared_ptr<const ChallengeModeBehaviour> challengeModeBehaviour;

    /* THE RULES OF THIS SCENE */
    [[nodiscard]] CampaignModeBehaviour& campaign() { return campaign_; }
    [[nodiscard]] const CampaignModeBehaviour& campaign() const { return campaign_; }
    [[nodiscard]] ArcadeModeBehaviour& arcade() { return arcade_; }
    [[nodiscard]] const ArcadeModeBehaviour& arcade() const { return arcade_; }
    [[nodiscard]] int ShieldCountForSession() const { return shieldCountForSession_; }
    [[nodiscard]] int MegaJumpsCountForSession() const { return megaJumpsCountForSession_; }

    /* PICK-UPS */
    void CollectOrb();
    void CollectMultiplier();
    void CollectShield();
    void CollectMegaJump();
    void CollectArcadeExtraLife();
    void CollectMi();
    void CollectChallengeFinish();
    void CollectArcadeScore(int collectedScore);
    void CollectArtefact();
    void CollectArcadeScoreChainDash();  // in any game state

    void RewardOrbs(int totalOrbs) { campaign_.RewardOrbs(totalOrbs); }
    // The collectable segment to place after currentSegment, or none.
    [[nodiscard]] std::shared_ptr<const engine::Template> GetCollectableTemplate(
        const SegmentBase& currentSegment);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void onApplicationPause(bool paused) override;

    static void registerType(engine::TypeRegistry& types);

private:
    [[nodiscard]] static bool inGameplay();
    [[nodiscard]] static GameMode mode();
    static void fireShieldOnSound();

    void onGameStateUpdated(GameState previous, GameState next);
    void onSegmentCompleted(SegmentBase* completed, SegmentBase* next);
    void onPlayerMegaJumpStarted();
    void onPlayerDashStarted(DashPositionBase* target);
    void onPlayerChainDashStarted(DashPositionBase* target);

    static inline CollectablesController* instance_ = nullptr;
    CampaignModeBehaviour campaign_;
    ArcadeModeBehaviour arcade_;
    ChallengeModeBehaviour challenge_;
    int shieldCountForSession_ = 0;
    int megaJumpsCountForSession_ = 0;
};

}  // namespace game
