// Segment selection per mode: which template comes next, and what the level tells its neighbours.

#include "LevelFixture.h"

#include "engine/Time.h"
#include "level/LevelTester.h"
#include "run/DashPositionBase.h"

#include <set>

namespace {

using game::GameMode;
using game::GameState;
using game::SegmentGroupType;
using leveltest::LevelFixture;
using Names = std::vector<std::string>;

class CampaignSelection : public LevelFixture {};

// The zone's sequence has four entries, c, f, s and p, and wraps, so the sixth pick is z0_c again.
// The first run stops after its second z0_c, where the sequence would go on with z0_f. The next
// run opens with z0_c instead, which shows that the position does not carry over from one run to
// the next.
TEST_F(CampaignSelection, FirstRunAfterTheSceneLoadsOpensWithAGoalMessageLaterRunsDoNot) {
    startLevel();
    startRun();
    EXPECT_EQ(picks(6), (Names{"goal", "z0_c", "z0_f", "z0_s", "z0_p", "z0_c"}));
    gameOver();
    startRun();
    EXPECT_EQ(picks(5), (Names{"z0_c", "z0_f", "z0_s", "z0_p", "z0_c"}));
}

TEST_F(CampaignSelection, AGoalCompletedQueuesAGoalMessageBehindWhatIsQueuedUnlessAMegaJumpRuns) {
    startLevel();
    startRun();
    EXPECT_EQ(pick(), "goal");
    // The message asked for during the jump is held back, not dropped: two picks pass it by, and
    // it comes out on the first pick after the flag clears. It uses up no place in the zone's
    // sequence, which goes on from z0_f to z0_s.
    services->megaJump = true;
    level->EnqueueGoalMessageSegment();
    EXPECT_EQ(picks(2), (Names{"z0_c", "z0_f"}));
    services->megaJump = false;
    EXPECT_EQ(picks(2), (Names{"goal", "z0_s"}));
}

// Two indices move at different times. The spawn index, which decides what is picked, goes to 1 as
// soon as the orbs cross the threshold, while the current index stays at 0 until the ship has
// completed the sprint. Templates are picked ahead of the ship, so the two differ in between.
TEST_F(CampaignSelection, CrossingTheThresholdQueuesGoalSprintGoalThenTheNextZoneWhichIsSavedAfterTheSprint) {
    startLevel();
    startRun();
    EXPECT_EQ(picks(2), (Names{"goal", "z0_c"}));
    services->totalOrbs = 1000;
    services->sessionOrbs = 340;
    game::EventsController::TriggerOnOrbsCollected(1000);
    EXPECT_EQ(level->CurrentDifficultyIndex(), 0);
    EXPECT_EQ(level->CurrentSpawnDifficultyIndex(), 1);
    EXPECT_EQ(picks(5), (Names{"goal", "z0_r", "goal", "z1_c", "z1_f"}));

    // Cleared so that the comparison below sees just the calls made by completing the sprint. It
    // compares the whole list, so the order counts too: the success is reported with the zone
    // being left (0), then zone 1 is saved with the session's 340 orbs, and the messages and the
    // palette follow.
    services->calls.clear();
    complete(SegmentGroupType::Sprint, SegmentGroupType::GoalMessage);
    EXPECT_EQ(level->CurrentDifficultyIndex(), 1);
    EXPECT_EQ(services->calls, (Names{"sprint_success 0", "zone 1 orbs 340", "zone goal", "palette 1",
                                      "progress after gate"}));
    EXPECT_FALSE(level->IsEndlessDifficulty());
}

// The orbs pass the threshold, but the run ends before the sprint is completed, so zone 0 stays
// the current one. The total is still 1200 at the next start, and the sprint is queued again
// without a new orb event. It comes first, where the test above has a goal message ahead of it.
TEST_F(CampaignSelection,
       ARunThatEndsMidSprintKeepsTheZoneAndQueuesTheSprintAgainWithoutTheFirstGoalMessage) {
    startLevel([](auto& s) { s.tutorialDone = true; });
    startRun();
    services->totalOrbs = 1200;
    game::EventsController::TriggerOnOrbsCollected(1200);
    gameOver();
    EXPECT_EQ(level->CurrentDifficultyIndex(), 0);
    startRun();
    EXPECT_EQ(picks(4), (Names{"z0_r", "goal", "z1_c", "z1_f"}));
}

TEST_F(CampaignSelection, NoAdvanceWhileAMegaJumpRunsNorFromTheLastZone) {
    startLevel();
    startRun();
    services->totalOrbs = 1000;
    services->megaJump = true;
    game::EventsController::TriggerOnOrbsCollected(1000);
    EXPECT_EQ(level->CurrentSpawnDifficultyIndex(), 0);
    services->megaJump = false;
    // Clearing the flag does not advance the zone by itself; it takes another orb event. The
    // crossing missed during the jump is therefore made up at the next orb collected.
    game::EventsController::TriggerOnOrbsCollected(1001);
    EXPECT_EQ(level->CurrentSpawnDifficultyIndex(), 1);

    // The level takes up the saved zone by the end of gameOver. Zone 2 is the last, which is what
    // makes the difficulty endless, and from there even 100000 orbs queue no sprint: the picks
    // stay with z2_c.
    services->savedZone = 2;
    gameOver();
    EXPECT_TRUE(level->IsEndlessDifficulty());
    services->totalOrbs = 100000;
    startRun();
    game::EventsController::TriggerOnOrbsCollected(100000);
    EXPECT_EQ(level->CurrentSpawnDifficultyIndex(), 2);
    EXPECT_EQ(picks(2), (Names{"z2_c", "z2_c"}));
}

TEST_F(CampaignSelection, ThresholdsCrossedTwiceRunTheSpawnZoneTwoAheadAndTheFirstSprintReachesIt) {
    startLevel();
    startRun();
    // Takes the opening goal message off, so that the list below starts with what the orb events
    // queued.
    pick();
    services->totalOrbs = 2500;
    game::EventsController::TriggerOnOrbsCollected(2500);
    game::EventsController::TriggerOnOrbsCollected(2500);
    EXPECT_EQ(level->CurrentSpawnDifficultyIndex(), 2);
    // Each crossing queues its own goal, sprint, goal block. The two blocks stand back to back,
    // hence the two goal messages in a row between z0_r and z1_r.
    EXPECT_EQ(picks(7), (Names{"goal", "z0_r", "goal", "goal", "z1_r", "goal", "z2_c"}));
    // One completed sprint takes the current zone from 0 straight to the spawn zone, 2, not to 1.
    // Zone 2 is saved once, with the session's orbs, which this test leaves at 0.
    complete(SegmentGroupType::Sprint);
    EXPECT_EQ(level->CurrentDifficultyIndex(), 2);
    EXPECT_EQ(services->count("zone 2 orbs 0"), 1);
}

TEST_F(CampaignSelection, InterruptsComeAfterTheFirstTimeThenAfterTheLastTimeOverAndOverOnUnscaledPlayTime) {
    startLevel();
    startRun();
    state(GameState::Gameplay);
    EXPECT_EQ(pick(), "goal");
    driver.runFor(1.9);
    EXPECT_EQ(pick(), "z0_c");
    driver.runFor(0.2);  // past 2 s
    // The interrupt is put in front of the zone's sequence and takes no entry from it: z0_f still
    // follows the z0_c picked before.
    EXPECT_EQ(picks(2), (Names{"interrupt", "z0_f"}));
    driver.runFor(0.9);
    EXPECT_EQ(pick(), "z0_s");
    driver.runFor(0.2);  // past 1 s since the last
    EXPECT_EQ(pick(), "interrupt");
    engine::Time::setTimeScale(0.0f);  // paused: the timer stands
    driver.runFor(5.0);
    engine::Time::setTimeScale(1.0f);
    // No time passes between setting the scale back and this pick. Had the five paused seconds
    // counted, they would be well past the one second needed and an interrupt would come here
    // instead of z0_p.
    EXPECT_EQ(pick(), "z0_p");
}

TEST_F(CampaignSelection, TheStartPowerUpTemplateFollowsTheRunningRewardsInTheirListOrder) {
    struct Case {
        Names ids;  // ch01 is a Multiplier reward, ch02 a Shield reward; ch99 is unknown
        std::string expected;
    };
    // The rewards are ch01 Multiplier and ch02 Shield; the table's other kinds come from the records below.
    const std::vector<Case> cases = {
        {{}, ""},
        {{"ch01"}, "start_m"},
        {{"ch02"}, "start_s"},
        {{"ch01", "ch02"}, "start_ms"},
        {{"ch02", "ch01"}, ""},  // the other order queues nothing
        {{"ch01", "ch01"}, ""},
        {{"ch01", "ch02", "ch01"}, "start_all"},
        {{"ch01", "ch02", "ch01", "ch02"}, ""},
        {{"ch99", "ch01"}, "start_m"},  // an id the level does not know counts as no reward
    };
    // Each case gets a level of its own, because the reward ids are set before the level starts
    // and a queue left from one case would show up in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.ids));
        startLevel([&](auto& s) { s.activeChallengeIds = c.ids; });
        services->mode = GameMode::Campaign;
        gameOver();  // no opening goal message, so the first pick shows the queue
        startRun();
        const std::string first = pick();
        // With nothing queued the first pick falls through to the zone's sequence and is z0_c,
        // which is turned into the empty string the table uses for "no template".
        EXPECT_EQ(first == "z0_c" ? "" : first, c.expected);
        // The old level is destroyed and a frame stepped before the next case starts its own, so
        // that the cases do not overlap.
        engine::GameObject::destroy(level->gameObject());
        driver.step();
    }
}

TEST_F(CampaignSelection, MegaJumpRewardsPickTheirTemplates) {
    for (const auto& [kinds, expected] :
         std::vector<std::pair<std::vector<core::CollectableType>, std::string>>{
             {{core::CollectableType::MegaJump}, "start_j"},
             {{core::CollectableType::Multiplier, core::CollectableType::MegaJump}, "start_mj"},
             {{core::CollectableType::Shield, core::CollectableType::MegaJump}, "start_sj"},
             {{core::CollectableType::MegaJump, core::CollectableType::Shield}, "z0_c"}}) {
        startLevel();
        std::vector<core::ChallengeData> records;
        Names ids;
        // The kinds are given to ch01 and ch02 in turn, and the ids are listed in the same order.
        // For {Shield, MegaJump}, ch01 becomes the shield and ch02 the jump, which gives start_sj.
        // The reverse order, in the last case, queues nothing, so the first pick is z0_c.
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            core::ChallengeData record;
            record.id = i == 0 ? "ch01" : "ch02";
            record.rewardCollectableType = kinds[i];
            records.push_back(record);
            ids.push_back(record.id);
        }
        // Replaces the level's own records, in which ch01 and ch02 have other rewards. It has to
        // come before startRun, since the run's opening template depends on what the active ids
        // stand for.
        level->setChallengeRecords(records);
        services->activeChallengeIds = ids;
        gameOver();
        startRun();
        EXPECT_EQ(pick(), expected);
        engine::GameObject::destroy(level->gameObject());
        driver.step();
    }
}

class TutorialSelection : public LevelFixture {};

TEST_F(TutorialSelection, ANewPlayerGetsTheTutorialThenAGoalMessageAndItsTextsUntilItIsDone) {
    startLevel([](auto& s) { s.tutorialDone = false; });
    EXPECT_FALSE(level->HasCompletedTutorial());
    startRun();
    state(GameState::Gameplay);
    EXPECT_EQ(services->count("tutorial <tut.one>"), 1);
    EXPECT_EQ(picks(5), (Names{"tut1", "tut2", "tut3", "goal", "z0_c"}));
    // Progress follows completed segments, not picked ones. All three tutorial templates have been
    // picked by now, yet this one completion moves the tutorial only to its second step, and that
    // is where the next run resumes.
    complete(SegmentGroupType::Tutorial);
    EXPECT_EQ(services->count("tutorial <tut.two>"), 1);

    // Death in the second: the next run resumes with it, and no goal message opens it.
    gameOver();
    startRun();
    EXPECT_EQ(picks(4), (Names{"tut2", "tut3", "goal", "z0_c"}));
    state(GameState::Gameplay);
    complete(SegmentGroupType::Tutorial);
    EXPECT_EQ(services->count("tutorial <tut.three>"), 1);
    complete(SegmentGroupType::Tutorial);
    EXPECT_TRUE(level->HasCompletedTutorial());
    EXPECT_EQ(services->count("tutorial saved"), 1);
    EXPECT_EQ(services->count("tutorial_complete"), 1);

    gameOver();
    startRun();
    EXPECT_EQ(picks(2), (Names{"z0_c", "z0_f"}));
    // A segment completed after the tutorial is done must not report it a second time, so the
    // count stays at 1.
    complete(SegmentGroupType::Collect);
    EXPECT_EQ(services->count("tutorial_complete"), 1);
}

TEST_F(TutorialSelection, ATutorialTextHidesWhenTheShipDashesToItsSegmentsLastPosition) {
    startLevel([](auto& s) { s.tutorialDone = false; });
    startRun();
    state(GameState::Gameplay);
    // Apart from their height, the two positions differ just in the second argument. It is true
    // for the segment's last position, and only the dash to that one hides the text.
    game::IdleDashPosition inside({0, 1, 0}, false, false, nullptr);
    game::IdleDashPosition last({0, 2, 0}, true, false, nullptr);
    game::EventsController::TriggerOnPlayerDashStarted(&inside);
    EXPECT_EQ(services->count("hide tutorial"), 0);
    game::EventsController::TriggerOnPlayerDashStarted(&last);
    EXPECT_EQ(services->count("hide tutorial"), 1);
}

// Arcade and challenge runs play none of the tutorial's segments: they neither show its texts nor move it on,
// so a new player who tries them first still gets the whole tutorial in the campaign.
class TutorialOutsideTheCampaign : public LevelFixture, public ::testing::WithParamInterface<GameMode> {};

TEST_P(TutorialOutsideTheCampaign, ShowsNoTutorialTextAndLeavesTheTutorialWhereItWas) {
    startLevel([](auto& s) { s.tutorialDone = false; });
    services->mode = GetParam();
    startRun();
    state(GameState::Gameplay);
    // Four completions are more than the three that finish the tutorial in the campaign, so a mode
    // that wrongly moved it on would show here as a later text or a saved tutorial.
    for (int i = 0; i < 4; ++i) {
        complete(SegmentGroupType::Collect);
    }
    EXPECT_EQ(services->count("tutorial <tut.one>"), 0);
    EXPECT_EQ(services->count("tutorial <tut.two>"), 0);
    EXPECT_FALSE(level->HasCompletedTutorial());
    EXPECT_EQ(services->count("tutorial saved"), 0);
    gameOver();

    // The same level goes on in the campaign. The first text appears now for the first time, and
    // the picks start at tut1, so nothing was skipped.
    services->mode = GameMode::Campaign;
    startRun();
    state(GameState::Gameplay);
    EXPECT_EQ(services->count("tutorial <tut.one>"), 1);
    EXPECT_EQ(picks(3), (Names{"tut1", "tut2", "tut3"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, TutorialOutsideTheCampaign,
                         ::testing::Values(GameMode::Arcade, GameMode::Challenge),
                         [](const ::testing::TestParamInfo<GameMode>& mode) {
                             // Names the test instances. GoogleTest needs a different name for
                             // each value, and anything but Arcade is called "Challenge" here, so
                             // a mode added to the list above needs a name of its own.
                             return mode.param == GameMode::Arcade ? "Arcade" : "Challenge";
                         });

TEST_F(TutorialSelection, WithoutAStartedGameCoreTheTutorialCountsAsDone) {
    // Both flags are false, so the answer can come only from the core not being initialized; that
    // outweighs a tutorial not yet done.
    startLevel([](auto& s) {
        s.coreInitialized = false;
        s.tutorialDone = false;
    });
    EXPECT_TRUE(level->HasCompletedTutorial());
}

class ArcadeSelection : public LevelFixture {};

TEST_F(ArcadeSelection, SequencesSwitchWithPlayTimeAndThePositionCarriesOver) {
    startLevel([](auto& s) { s.mode = GameMode::Arcade; });
    startRun();
    state(GameState::Gameplay);
    EXPECT_EQ(services->count("arcade palette 0"), 1);
    EXPECT_EQ(services->count("ramp arcade"), 1);
    EXPECT_EQ(picks(3), (Names{"a_e", "a_r", "a_e"}));  // phase 0; position now 1
    driver.runFor(2.1);
    EXPECT_EQ(level->ArcadeZone().currentSegmentGroupTypeSequenceIndex, 1);
    // One position is shared by the phases. Phase 1 has three entries, a_ce, a_cr and a_p;
    // starting at position 1 gives a_cr and a_p, wraps to a_ce and ends on a_cr, which leaves
    // position 2 for the next phase.
    EXPECT_EQ(picks(4), (Names{"a_cr", "a_p", "a_ce", "a_cr"}));  // phase 1 from position 1
    driver.runFor(2.0);
    // Phase 2 has one entry: the carried position 2 starts it over.
    EXPECT_EQ(picks(2), (Names{"a_cr", "a_cr"}));
    EXPECT_TRUE(level->ArcadeZone().HasUnlockedExtraLifeCollectable() ==
                (level->ArcadeZone().currentTime > 60.0f));
    gameOver();
    EXPECT_EQ(level->ArcadeZone().currentSegmentGroupTypeSequenceIndex, 0);
}

class ChallengeSelection : public LevelFixture {};

TEST_F(ChallengeSelection, ACourseIsPlayedInOrderOnceAndThenEnds) {
    startLevel([](auto& s) { s.mode = GameMode::Challenge; });
    EXPECT_EQ(level->CurrentChallengeIndex(), 0);
    startRun();
    // Unlike a zone's sequence, a course does not wrap: after its five templates the sixth pick is
    // empty.
    EXPECT_EQ(picks(6), (Names{"ca1", "ca2", "ca3", "ca4", "ca5", ""}));
    gameOver();
    level->setCurrentChallengeIndex(1);
    startRun();
    EXPECT_EQ(picks(2), (Names{"cb1", ""}));
}

TEST_F(ChallengeSelection, TheChallengeToPlayStartsAtTheFinishedCountAndUnlocksByOrbs) {
    startLevel([](auto& s) {
        s.finishedChallenges = 1;
        s.totalOrbs = 1599;
    });
    EXPECT_EQ(level->CurrentChallengeIndex(), 1);
    EXPECT_EQ(level->CurrentChallengeData()->Id(), "ch02");
    EXPECT_TRUE(level->IsChallengeUnlocked(0));
    EXPECT_FALSE(level->IsChallengeUnlocked(1));
    // The limit is inclusive: ch02 is locked at 1599 orbs and open at exactly 1600.
    services->totalOrbs = 1600;
    EXPECT_TRUE(level->IsChallengeUnlocked(1));
    EXPECT_EQ(level->GetChallengeRequiredOrbs(level->ChallengesCount()), -1);
    // An index past the end has -1 as its required orbs. Every total is above that, so a bare
    // comparison would call it unlocked; it must stay locked however many orbs there are.
    services->totalOrbs = 1'000'000;
    EXPECT_FALSE(level->IsChallengeUnlocked(level->ChallengesCount()));
    EXPECT_EQ(level->GetChallengeData("ch01")->RequiredOrbs(), 800);
    EXPECT_EQ(level->GetChallengeData(""), nullptr);
    EXPECT_EQ(level->GetChallengeData("ch99"), nullptr);
    // Index 2 lies just past ch01 and ch02. It is a valid state, reached when no challenge is
    // left, and callers must expect a null CurrentChallengeData there.
    level->setCurrentChallengeIndex(2);
    EXPECT_FALSE(level->HasMoreChallenges());
    EXPECT_EQ(level->CurrentChallengeData(), nullptr);
    EXPECT_TRUE(level->IsArcadeUnlocked());
}

class LevelProgress : public LevelFixture {};

TEST_F(LevelProgress, FifteenSegmentsWithoutANearMissReportOnceUntilANearMissStartsOver) {
    startLevel();
    startRun();
    // The fifteenth completion reports, and the sixteenth must not report again. After the sparks,
    // which count as the near miss, another fifteen bring the second report, and the session's
    // total is 16 + 15 = 31.
    for (int i = 0; i < 16; ++i) {
        complete(SegmentGroupType::Collect);
    }
    EXPECT_EQ(services->count("15 no scratch"), 1);
    game::EventsController::TriggerOnCollisionSparks(game::ScreenSide::Left);
    for (int i = 0; i < 15; ++i) {
        complete(SegmentGroupType::Collect);
    }
    EXPECT_EQ(services->count("15 no scratch"), 2);
    EXPECT_EQ(level->CompletedSegmentsForSession(), 31);
    complete(SegmentGroupType::Interrupt);
    EXPECT_EQ(level->InterruptCountForSesson(), 1);
    // A new run clears both session counts even without a gameOver before it.
    startRun();
    EXPECT_EQ(level->CompletedSegmentsForSession(), 0);
    EXPECT_EQ(level->InterruptCountForSesson(), 0);
}

TEST_F(LevelProgress, ASavedZoneTheLevelDoesNotHavePlaysTheLastZone) {
    startLevel([](auto& s) { s.savedZone = 9; });
    EXPECT_EQ(level->CurrentDifficultyIndex(), 2);
    startRun();
    EXPECT_EQ(pick(), "goal");
    EXPECT_EQ(pick(), "z2_c");
}

TEST_F(LevelProgress, AModeTheLevelDoesNotKnowIsAnArgumentError) {
    startLevel([](auto& s) { s.mode = static_cast<GameMode>(7); });
    // Written as try and catch because the message is checked as well as the type; the failure
    // after the call covers the case where nothing is thrown.
    try {
        (void)level->GetNextSegment();
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Unknown GameMode: 7");
    }
    EXPECT_THROW(level->InitializeSegments(), std::invalid_argument);
}

TEST_F(LevelProgress, TheProgressMessageShowsOnceAtGameplayOverAGoalSegmentAndHidesAtTheNextDash) {
    startLevel([](auto& s) { s.firstLive = SegmentGroupType::GoalMessage; });
    startRun();
    state(GameState::Gameplay);
    complete(SegmentGroupType::Collect, SegmentGroupType::GoalMessage);
    // One message comes from entering Gameplay with a goal segment live, the other from completing
    // a segment that a goal segment follows. The two dashes below then hide it once, as the second
    // finds nothing showing.
    EXPECT_EQ(services->count("progress"), 2);
    game::IdleDashPosition target({0, 1, 0}, false, false, nullptr);
    game::EventsController::TriggerOnPlayerDashStarted(&target);
    game::EventsController::TriggerOnPlayerDashStarted(&target);
    EXPECT_EQ(services->count("hide progress"), 1);
}

TEST_F(LevelProgress, WithoutALevelDefinitionAPickIsAnErrorNotACrash) {
    auto fake = std::make_unique<leveltest::FakeLevelServices>();
    // Taken before the pointer is moved into the controller, so that the test can still change the
    // mode afterwards. It is usable only as long as the controller keeps the services alive.
    leveltest::FakeLevelServices& bare = *fake;
    engine::GameObject& object = engine::GameObject::create("Level");
    auto& empty = object.addComponent<game::LevelController>(std::move(fake));
    driver.step();
    EXPECT_EQ(log.count(engine::LogLevel::Error, "The level definition has no zone"), 1);
    EXPECT_EQ(empty.DifficultiesCount(), 1);
    EXPECT_THROW((void)empty.GetNextSegment(), std::logic_error);
    bare.mode = GameMode::Arcade;
    EXPECT_THROW((void)empty.GetNextSegment(), std::logic_error);
    bare.mode = GameMode::Challenge;
    // A challenge without a course counts as one already played to its end: the pick is empty and
    // nothing is thrown, unlike in the other two modes.
    EXPECT_FALSE(empty.GetNextSegment());
}

class LevelTesting : public LevelFixture {};

TEST_F(LevelTesting, TheTestersListRepeatsInOrderAsGoalMessagesAndStartsOverAtGameOver) {
    startLevel([](auto& s) { s.tutorialDone = false; });
    engine::GameObject& object = engine::GameObject::create("Tester");
    // The object stays inactive while the list is filled, so the tester becomes active with its
    // segments already in place.
    object.setActive(false);
    auto& tester = object.addComponent<game::LevelTester>();
    tester.segments = {library.loadTemplate("segments/A"), library.loadTemplate("segments/B"),
                       library.loadTemplate("segments/C")};
    object.setActive(true);
    for (GameMode mode : {GameMode::Campaign, GameMode::Arcade, GameMode::Challenge}) {
        services->mode = mode;
        startRun();
        std::vector<game::SegmentPick> got;
        for (int i = 0; i < 4; ++i) {
            // Asks the level directly instead of through pick(), which gives just the name,
            // because the group's type is checked too. The fourth pick shows the list of three
            // starting over with A.
            got.push_back(level->GetNextSegment());
        }
        Names names;
        for (const auto& p : got) {
            names.push_back(leveltest::nameOf(p));
            EXPECT_EQ(p.group->SegmentGroupType(), SegmentGroupType::GoalMessage);
        }
        EXPECT_EQ(names, (Names{"A", "B", "C", "A"}));
        complete(SegmentGroupType::GoalMessage);
        // The player is new, yet completing the tester's segments leaves the tutorial at its first
        // step.
        EXPECT_EQ(level->CurrentTutorialSegmentIndex(), 0);
        gameOver();
        // At -1 the tester stands before its first segment, so the next mode in the loop starts
        // with A again, not with B, where the four picks left off.
        EXPECT_EQ(tester.NextSegmentIndex(), -1);
    }
}

}  // namespace
