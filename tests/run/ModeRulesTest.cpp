// The campaign's offers after special segments and the arcade's power-up cycle.

#include "RunFixture.h"

#include "run/PlayerShield.h"

namespace {

using core::CollectableType;
using game::SegmentGroupType;
using testing_support::RunFixture;

// Checks which pickup the router offers after a segment, and how the run's counters decide it.
// Segments are made by hand and their completion is fired as an event, so a test can play out a
// series of specials without flying the ship. Tests open the gameplay first, adjust the zone's
// settings where they need to, and only then start the run. The campaign tests follow the specials
// counted towards a multiplier or power-up, while the arcade tests ask its cycle directly.
class ModeRulesTest : public RunFixture {
protected:
    game::SegmentBase& segment(SegmentGroupType type) {
        // The segment keeps a bare pointer to its group, so the fixture owns the groups. Each sits
        // in its own allocation, so earlier pointers stay valid when the vector grows.
        groups.push_back(std::make_unique<game::SegmentGroup>(game::SegmentGroup{type}));
        auto& made = engine::GameObject::create("Segment").addComponent<game::SegmentBase>();
        made.SegmentGroup = groups.back().get();
        return made;
    }
    // What follows a special segment, then that segment completes.
    std::string offerAfterSpecial() {
        // The offer is asked for before the completion is fired, and the pair together counts as
        // one special. A null template is reported as "none", so a series of offers can be
        // compared as plain strings.
        game::SegmentBase& special = segment(SegmentGroupType::Special);
        const auto offered = router->GetCollectableTemplate(special);
        game::EventsController::TriggerOnSegmentCompleted(&special, nullptr);
        return offered ? offered->root().name : "none";
    }
    std::vector<std::unique_ptr<game::SegmentGroup>> groups;
};

TEST_F(ModeRulesTest, SlowAndFastSegmentsAreFollowedByTheirZonesOrbs) {
    openGameplay();
    game::SegmentBase& slow = segment(SegmentGroupType::Slow);
    // The index counts from zero and the template names from one: index 2 gives "OrbsZone3".
    slow.DifficultyIndex = 2;
    ASSERT_NE(router->GetCollectableTemplate(slow), nullptr);
    EXPECT_EQ(router->GetCollectableTemplate(slow)->root().name, "OrbsZone3");
    EXPECT_EQ(router->GetCollectableTemplate(segment(SegmentGroupType::Sprint)), nullptr);
}

TEST_F(ModeRulesTest, MultipliersAreOfferedAfterTheZonesCountOfSpecials) {
    openGameplay();
    game::Difficulty& zone = level->Info().difficulties[0];
    // With shields and mega jumps off, the multiplier is the only pickup left, so "none" means
    // that its count is not yet reached.
    zone.HasShield = false;
    zone.HasMegaJump = false;
    startRun();
    // Effective level 1: the table's second entry, 3 specials.
    EXPECT_EQ((std::vector<std::string>{offerAfterSpecial(), offerAfterSpecial(), offerAfterSpecial(),
                                        offerAfterSpecial()}),
              (std::vector<std::string>{"none", "none", "MultiplierPickUp", "none"}));
    router->CollectMultiplier();  // level 2: 4 specials counted from the one after the offer
    std::vector<std::string> next;
    // The last call above already counted one of the four specials. Three more complete the count,
    // so the offer comes at i = 2 and the pass after it gives "none" again.
    for (int i = 0; i < 4; ++i) {
        next.push_back(offerAfterSpecial());
    }
    EXPECT_EQ(next, (std::vector<std::string>{"none", "none", "MultiplierPickUp", "none"}));
}

TEST_F(ModeRulesTest, ShieldsAndMegaJumpsAlternateUnlessTooFewOrbsAreLeftToTheGate) {
    openGameplay();
    game::Difficulty& zone = level->Info().difficulties[0];
    zone.HasMultiplier = false;
    // One special per power-up makes every special bring an offer, so the alternation shows
    // without gaps.
    zone.SpecialSegmentsPerPowerUp = {1};
    startRun();
    std::vector<std::string> offers;
    for (int i = 0; i < 4; ++i) {
        offers.push_back(offerAfterSpecial());
    }
    // Neighbours are compared with each other, which leaves open which of the two kinds comes
    // first.
    for (std::size_t i = 1; i < offers.size(); ++i) {
        EXPECT_NE(offers[i], offers[i - 1]) << "offer " << i;
        EXPECT_TRUE(offers[i] == "ShieldPickUp" || offers[i] == "MegaJumpPickUp") << offers[i];
    }

    // The orbs left to the gate are OrbsCountToAdvance minus the total, here
    // MinimumOrbsLeftForMegaJump - 1: one too few. The mega jump drops out and the shield repeats
    // instead of alternating.
    router->campaign().setTotalOrbsCount(zone.OrbsCountToAdvance - zone.MinimumOrbsLeftForMegaJump + 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(offerAfterSpecial(), "ShieldPickUp");
    }
}

TEST_F(ModeRulesTest, AMegaJumpDuringASpecialKeepsTheMultiplierCountAndResetsThePowerUpCount) {
    openGameplay();
    // Just one of the three upcoming segments is special, which is why the mega jump adds exactly
    // one to the multiplier's count.
    spawner->upcoming = {SegmentGroupType::Slow, SegmentGroupType::Special, SegmentGroupType::Slow};
    startRun();
    // Brings the power-up count to 1, so that its return to 0 can be seen at the end.
    offerAfterSpecial();
    const int multiplierCount = router->campaign().specialsCountForMultiplier();
    ASSERT_EQ(router->campaign().specialsCountForPowerUp(), 1);
    router->CollectMegaJump();  // its start counts one special towards the multiplier
    EXPECT_EQ(router->campaign().specialsCountForMultiplier(), multiplierCount + 1);
    game::SegmentBase& special = segment(SegmentGroupType::Special);
    // This special ends during the mega jump. It must not be counted a second time, so the
    // multiplier's count stays at one above its earlier value.
    game::EventsController::TriggerOnSegmentCompleted(&special, nullptr);
    EXPECT_EQ(router->campaign().specialsCountForMultiplier(), multiplierCount + 1);
    EXPECT_EQ(router->campaign().specialsCountForPowerUp(), 0);
}

TEST_F(ModeRulesTest, ThePowerUpsOfAChallengeRunOnlyCount) {
    openGameplay(game::GameMode::Challenge);
    startRun();
    router->CollectShield();
    router->CollectMegaJump();
    // The session counters rise although neither effect starts: the ship has no active shield and
    // no mega jump runs.
    EXPECT_EQ(router->ShieldCountForSession(), 1);
    EXPECT_EQ(router->MegaJumpsCountForSession(), 1);
    EXPECT_FALSE(ship().Shield()->IsActive());
    EXPECT_FALSE(controller->IsMegaJumpRunning());
    EXPECT_EQ(router->GetCollectableTemplate(segment(SegmentGroupType::Special)), nullptr);
}

TEST_F(ModeRulesTest, TheArcadeCyclePassesOverAnActiveShieldAndALockedOrTakenLife) {
    openGameplay(game::GameMode::Arcade);
    startRun();
    game::ArcadeModeBehaviour& arcade = router->arcade();
    // Every request moves the cycle on, so each call of this lambda carries on from where the last
    // one stopped. The checks therefore look for a kind anywhere among the four, not at a fixed
    // place.
    auto oneCycle = [&arcade] {
        std::vector<CollectableType> kinds;
        for (int i = 0; i < 4; ++i) {
            kinds.push_back(arcade.GetNextCollectableType());
        }
        return kinds;
    };
    // Before the unlock time no life is offered.
    for (CollectableType kind : oneCycle()) {
        EXPECT_NE(kind, CollectableType::ArcadeExtraLife);
    }
    ship().Shield()->ActivateShield();
    for (CollectableType kind : oneCycle()) {
        EXPECT_NE(kind, CollectableType::Shield);
    }
    // The shield has to go before the next part, or it would still be passed over in the cycle.
    ship().Shield()->Collapse();
    // An unlock time of zero and two frames of running are enough for the life to join the cycle.
    level->Info().arcadeZone.extraLifeCollectableUnlockTime = 0.0f;
    driver.step(2);
    std::vector<CollectableType> unlocked = oneCycle();
    EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), CollectableType::ArcadeExtraLife), unlocked.end());
    router->CollectArcadeExtraLife();
    for (CollectableType kind : oneCycle()) {
        EXPECT_NE(kind, CollectableType::ArcadeExtraLife);  // one life per run
    }
    EXPECT_EQ(router->GetCollectableTemplate(segment(SegmentGroupType::ArcadeRisk))->root().name,
              "ArcadePowerUp");
    EXPECT_EQ(router->GetCollectableTemplate(segment(SegmentGroupType::ArcadeEndurance)), nullptr);
}

TEST_F(ModeRulesTest, TheScorePowerUpsValueClimbsByThreeToNinetyNine) {
    openGameplay(game::GameMode::Arcade);
    game::ArcadeModeBehaviour& arcade = router->arcade();
    EXPECT_EQ(arcade.CurrentScoreCollectableValue(), 3);
    // From 3, 31 steps of 3 give 3 + 93 = 96. One more reaches 99 exactly, and the next would be
    // 102 but is held at 99.
    for (int i = 0; i < 31; ++i) {
        arcade.IncreaseCurrentScoreCollectableValue();
    }
    EXPECT_EQ(arcade.CurrentScoreCollectableValue(), 96);
    arcade.IncreaseCurrentScoreCollectableValue();
    EXPECT_EQ(arcade.CurrentScoreCollectableValue(), 99);
    arcade.IncreaseCurrentScoreCollectableValue();
    EXPECT_EQ(arcade.CurrentScoreCollectableValue(), 99);
}

TEST_F(ModeRulesTest, ARewardOfTheSameTotalChangesNothing) {
    openGameplay();
    // No orb total is negative, so -7 still standing afterwards proves that the display was not
    // written to.
    hud->totalScoreTextAnimator.get()->Init(-7);
    router->RewardOrbs(router->campaign().TotalOrbsCount());
    EXPECT_EQ(hudOrbs(), -7);
    // The argument is the new total, not the amount to add: 40 above the present total becomes the
    // total itself.
    router->RewardOrbs(router->campaign().TotalOrbsCount() + 40);
    EXPECT_EQ(hudOrbs(), router->campaign().TotalOrbsCount());
}

}  // namespace
