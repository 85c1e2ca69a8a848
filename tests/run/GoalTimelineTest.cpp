// The goal timeline of the player's progress and the goal panel's texts before and after a zone gate.

#include "RunFixture.h"

#include "engine/Random.h"

#include <algorithm>

namespace {

using game::GoalTimeline;
using game::GoalType;
using testing_support::RunFixture;

// Sets known orb thresholds on two difficulties, builds the goal timeline from them, then moves a
// run along with orb rewards and a completed sprint, checking which goal is current and what the
// panel says. A zone goal takes two steps, its orbs and then the sprint, while the ship goal
// completes on its orbs once its turn has come. The timeline is built from the thresholds, so a
// change to them has to be followed by CreateTimeline. The last test sorts hand-made lists without
// a run.
class GoalTimelineTest : public RunFixture {
protected:
    void SetUp() override {
        openGameplay();
        level->difficulties[0].OrbsCountToAdvance = 100;
        level->difficulties[1].OrbsCountToAdvance = 1000;
        goals->CreateTimeline();
    }
    // The second flag can add a line of news ahead of the goal line: with the gate open, true
    // gives two lines and false only the second of them.
    std::vector<std::string> panel(bool isAfterGate, bool isDuringGameplay) {
        return goals->GetCurrentGoalInformation(isAfterGate, isDuringGameplay).DescriptionTexts;
    }
    // Fires the completion event for a bare sprint segment, so that no ship has to fly through
    // one.
    void completeSprint() {
        game::SegmentGroup sprint{game::SegmentGroupType::Sprint};
        auto& segment = engine::GameObject::create("Sprint").addComponent<game::SegmentBase>();
        segment.SegmentGroup = &sprint;
        game::EventsController::TriggerOnSegmentCompleted(&segment, nullptr);
    }
};

TEST_F(GoalTimelineTest, TheTimelineHoldsTheGatesShipsChallengesAndArcadeAscending) {
    const std::vector<GoalTimeline::GoalWrapper>& all = goals->getGoalTimeline().goals();
    ASSERT_GT(all.size(), 7u);  // the long-list sort
    // The strict comparison accepts equal neighbours, so goals with the same orb count may stand
    // in either order.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(),
                               [](const auto& a, const auto& b) { return a.requiredOrbs < b.requiredOrbs; }));
    EXPECT_EQ(all[0].type, GoalType::Zone);
    EXPECT_EQ(all[0].requiredOrbs, 100);
    EXPECT_EQ(all[1].type, GoalType::Ship);       // ze02 at 500
    EXPECT_EQ(all[2].type, GoalType::Challenge);  // ch01 at 800
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto& g) { return g.type == GoalType::Zone; }),
              2);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto& g) { return g.type == GoalType::Arcade; }),
              1);
    EXPECT_EQ(goals->getGoalTimeline().CurrentGoalType(), GoalType::Zone);
}

TEST_F(GoalTimelineTest, GoalsCompleteOnlyInOrderAndOnlyWithTheOrbs) {
    startRun();
    router->RewardOrbs(700);
    // 700 orbs cover the gate's 100 and the ship's 500, yet the ship goal is refused while the
    // zone goal is current.
    EXPECT_FALSE(goals->TryCompleteCurrentGoal(GoalType::Ship));  // the zone gate comes first
    EXPECT_EQ(goals->getGoalTimeline().CurrentGoalType(), GoalType::Zone);
    completeSprint();
    EXPECT_EQ(goals->getGoalTimeline().CurrentGoalType(), GoalType::Ship);
    EXPECT_TRUE(goals->TryCompleteCurrentGoal(GoalType::Ship));
    // The challenge is next in line now, but 700 is short of its 800, so the turn alone is not
    // enough.
    EXPECT_FALSE(goals->TryCompleteCurrentGoal(GoalType::Challenge));  // 800 needed
}

TEST_F(GoalTimelineTest, ThePanelTextsBeforeAndAfterTheGate) {
    startRun();
    EXPECT_EQ(panel(false, true), std::vector<std::string>{"Collect 100 orbs to open the next zone gate"});
    EXPECT_EQ(goals->GetCurrentGoalInformation(false, true).ZoneNumberText, "01");

    // Starting the run may already have raised this counter, so only the difference is compared.
    const int difficultyResets = level->initializeDifficultyCalls;
    router->RewardOrbs(120);  // past the gate's orbs: the gate opens, the sprint is ahead
    EXPECT_EQ(level->initializeDifficultyCalls, difficultyResets + 1);
    EXPECT_EQ(panel(false, true), (std::vector<std::string>{"The zone gate is open!",
                                                            "Survive the sprint to reach the next zone"}));
    EXPECT_EQ(panel(false, false), std::vector<std::string>{"Survive the sprint to reach the next zone"});

    completeSprint();
    EXPECT_EQ(panel(true, true),
              (std::vector<std::string>{"Welcome to a new zone", "Collect 500 orbs to unlock a new ship"}));

    // The total goes from 120 to 620, past the ship's 500 but short of the challenge's 800, so
    // just one goal completes.
    router->RewardOrbs(500);  // the ship goal completes
    EXPECT_EQ(panel(false, true),
              (std::vector<std::string>{"A new ship is waiting in the hangar",
                                        "Collect 800 orbs to unlock your first challenge"}));
    EXPECT_EQ(panel(false, false),
              std::vector<std::string>{"Collect 800 orbs to unlock your first challenge"});
}

TEST_F(GoalTimelineTest, WithEverythingReachedOnlyTheNoGoalsLineIsLeft) {
    // The core and the campaign each hold an orb total, so both are raised before the timeline is
    // rebuilt.
    gcore->addOrbs(100000, true);
    router->campaign().setTotalOrbsCount(gcore->getOrbs());
    level->difficulties.assign(1, game::Difficulty{});
    goals->CreateTimeline();
    EXPECT_FALSE(goals->getGoalTimeline().HasMoreGoals());
    EXPECT_EQ(goals->getGoalTimeline().CurrentGoalType(), GoalType::None);
    EXPECT_EQ(goals->getGoalTimeline().CurrentGoalRequiredOrbs(), 0);
    EXPECT_EQ(panel(false, false), std::vector<std::string>{"Every goal reached. How far can you go?"});
}

TEST(GoalTimelineSort, EqualGoalsOfAShortListKeepTheirOrderLongListsEndAscending) {
    using W = GoalTimeline::GoalWrapper;
    // Four goals tie at 50 and must keep the order given, while Ship(10) moves to the front.
    GoalTimeline shortList({W::Zone(50), W::Ship(50), W::Challenge(50), W::Arcade(50), W::Ship(10)});
    std::vector<GoalType> types;
    for (const W& goal : shortList.goals()) {
        types.push_back(goal.type);
    }
    EXPECT_EQ(types, (std::vector<GoalType>{GoalType::Ship, GoalType::Zone, GoalType::Ship,
                                            GoalType::Challenge, GoalType::Arcade}));

    engine::Random random(3);
    std::vector<W> many;
    for (int i = 0; i < 200; ++i) {
        // 200 draws from so small a range must repeat values, so the long sort has to cope with
        // ties.
        many.push_back(W::Challenge(random.range(0, 40)));
    }
    GoalTimeline::sortGoals(many);
    EXPECT_TRUE(std::is_sorted(many.begin(), many.end(),
                               [](const W& a, const W& b) { return a.requiredOrbs < b.requiredOrbs; }));
}

}  // namespace
