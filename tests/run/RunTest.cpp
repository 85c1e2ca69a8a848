// Whole runs in a headless gameplay scene against the game core on its local backend: start, pick-ups,
// death, the hand-over of the run's figures, the game-over screen and the restart, in each mode.

#include "RunFixture.h"

#include "engine/ParticleSystem.h"
#include "run/SimulateParticleSystemRewind.h"
#include "support/LogCapture.h"
#include "world/EffectsController.h"

#include "core/GameEndedResult.h"
#include "engine/Audio.h"
#include "engine/AudioBackend.h"
#include "engine/SoundBank.h"
#include "engine/Time.h"

#include <any>
#include <memory>
#include <string>

namespace {

using game::GameMode;
using game::GameState;
using game::PlayerState;
using testing_support::RunFixture;

// The helpers below act on the ship and screens that openGameplay builds, so a test has to call it
// first; dash() also needs a run that startRun has brought into play.
class RunTest : public RunFixture {
protected:
    // The ship dashes to its next dash position (the ship checks the segment it left).
    void dash() {
        // Dash only begins the movement, so the helper steps frames until it ends. An assertion
        // that fails in here leaves this helper but not the calling test, which goes on with the
        // ship still under way.
        ship().Dash(false);
        ASSERT_TRUE(settle([this] { return !ship().IsDashing(); }, 60));
    }
    // This asks for the top screen, which suits waiting for the game-over screen to arrive. The
    // tests that expect it to stay away ask IsScreenOpen instead, which would also notice it
    // beneath another screen.
    [[nodiscard]] bool gameOverOpen() const { return screens->IsScreenOnTop(gameOver); }
};

// A sound device that has every clip (each a few seconds long) and plays it as long as it is not stopped.
class LoadedClips final : public engine::AudioBackend {
public:
    // Every clip loads with the same length of 4 seconds, and neither the name nor the path is
    // looked at. This lets a test use the real sound bank without any audio files on disk.
    float loadClip(const std::string&, const std::filesystem::path&, std::string*) override { return 4.0f; }
    // Each call hands out a new handle counting up from 1, so two sounds started one after the
    // other do not share one.
    std::uint32_t play(const std::string&, float, float, bool) override { return next_++; }
    void setVolume(std::uint32_t, float) override {}
    void stop(std::uint32_t) override {}
    // No sound is ever reported as finished, not even one that was stopped, because stop() keeps
    // no record.
    [[nodiscard]] bool playing(std::uint32_t) const override { return true; }

private:
    std::uint32_t next_ = 1;
};

// The one test that goes through the whole cycle. The steps build on each other: the orb total,
// the played time and the explosion taken before the death are compared again after the hand-over
// and after the restart.
TEST_F(RunTest, ACampaignRunFromTheAttractScrollToTheGameOverScreenAndARestart) {
    openGameplay();
    EXPECT_EQ(controller->gameState(), GameState::AutoScrolling);
    // Placed at the start and carried up by the attract scroll in the frames the screen manager takes.
    EXPECT_GE(ship().transform().position().y, game::GameController::INITIAL_PLAYER_POSITION);
    EXPECT_LT(ship().transform().position().y, game::GameController::INITIAL_PLAYER_POSITION + 0.5f);
    EXPECT_EQ(controller->CurrentShipId(), "ze01");
    // The balance before the run is kept because the totals below are this balance plus what the
    // run earned.
    const int orbsBefore = gcore->getOrbs();

    startRun();
    EXPECT_EQ(audio->calls, std::vector<std::string>{"initial start (clip)"});
    EXPECT_TRUE(gcore->isGameStarted());
    EXPECT_EQ(level->initializeSegmentsCalls, 1);

    // Five orbs at the start level (two each), a multiplier, two orbs at three each.
    for (int i = 0; i < 5; ++i) {
        router->CollectOrb();
    }
    // The pick-up raises an orb's worth from two to three for the orbs that follow and leaves the
    // earlier ones as they were: 5 x 2 + 2 x 3 = 16 with the multiplier, 5 + 2 = 7 without it.
    router->CollectMultiplier();
    router->CollectOrb();
    router->CollectOrb();
    // A reference and not a copy, so the checks after the restart read the live counters through
    // the same name.
    const game::CampaignModeBehaviour& rules = router->campaign();
    EXPECT_EQ(rules.CurrentSessionOrbsCountWithoutMultiplier(), 7);
    EXPECT_EQ(rules.CurrentSessionOrbsCountWithMultiplier(), 16);
    EXPECT_EQ(rules.TotalOrbsCount(), orbsBefore + 16);
    EXPECT_EQ(hudOrbs(), orbsBefore + 16);
    EXPECT_EQ(hudMultiplier(), 3);

    // The scripted spawner gives each segment two dash positions, so two dashes are enough to
    // complete exactly one segment.
    dash();
    dash();
    EXPECT_EQ(level->CompletedSegmentsForSession(), 1);
    driver.runFor(1.0);
    // The time is taken just before the death and compared at the hand-over, about two seconds
    // later. A timer that ran on after the death would show a clearly larger value there.
    const float played = controller->TimerSeconds();
    EXPECT_GT(played, 1.0f);

    // The template must be on the ship before Die(), since the burst is asked for straight after
    // it.
    ship().playerExplosionParticleTemplate = library.loadTemplate("ships/explosion");
    ship().Die();
    EXPECT_EQ(controller->playerState(), PlayerState::Dead);
    EXPECT_EQ(controller->gameState(), GameState::GameOver);
    EXPECT_EQ(audio->calls.back(), "game over");
    // The ship bursts where it died.
    game::SimulateParticleSystemRewind* burst = ship().explosionParticle();
    ASSERT_NE(burst, nullptr);
    driver.runFor(0.1);
    EXPECT_GT(burst->mainParticleSystem()->particleCount(), 0);
    EXPECT_NEAR(burst->transform().position().y, ship().transform().position().y, 1e-3f);
    // With the 0.1 s above this makes 1.9 s since the death, just short of the two-second wait.
    // The settle that follows then allows 60 more frames for the screen to open.
    driver.runFor(1.8);
    EXPECT_FALSE(gameOverOpen());  // the hand-over waits two seconds of game time
    // The run's own state is GameOver from the moment of death, but the core counts the game as
    // started until the hand-over. The two must not be taken for the same flag.
    EXPECT_TRUE(gcore->isGameStarted());
    ASSERT_TRUE(settle([this] { return gameOverOpen(); }, 60));
    EXPECT_FLOAT_EQ(controller->TimerSeconds(), played);  // stopped at the death
    EXPECT_FALSE(gcore->isGameStarted());
    EXPECT_EQ(gcore->getOrbs(), orbsBefore + 16);  // the run's orbs with the multiplier, booked
    // Given a pointer, any_cast returns null when the stored type differs and does not throw, so
    // this checks which kind of result the screen was entered with. An arcade run hands over
    // another type.
    EXPECT_NE(std::any_cast<core::GameEndedResult>(&gameOver->data()), nullptr);

    // The burst pointer taken at the death is used again below: the restart plays the same
    // particle object backwards and does not make a new one.
    controller->RestartGame();
    // The burst runs backwards into the place where the ship reappears, and is gone when it has grown back.
    driver.runFor(0.2);
    EXPECT_GT(burst->mainParticleSystem()->particleCount(), 0);
    EXPECT_FLOAT_EQ(burst->transform().position().y, game::GameController::INITIAL_PLAYER_POSITION);
    ASSERT_TRUE(settle([this] { return controller->gameState() == GameState::Gameplay; }, 120));
    EXPECT_EQ(burst->mainParticleSystem()->particleCount(), 0);
    EXPECT_EQ(controller->playerState(), PlayerState::Alive);
    EXPECT_EQ(rules.CurrentMultiplierLevel(), 0);
    EXPECT_EQ(rules.MultiplierLevel(), 1);  // the raised start level still applies
    EXPECT_EQ(rules.CurrentSessionOrbsCountWithMultiplier(), 0);
    EXPECT_LT(controller->TimerSeconds(), 0.5f);
    EXPECT_EQ(audio->calls.back(), "enter gameplay");  // not the first run of the scene
    EXPECT_EQ(level->CompletedSegmentsForSession(), 0);
}

// The scene is put together by hand because openGameplay would add the very objects this test
// leaves out. Time scale and camera are present, so the message must not name them.
TEST_F(RunTest, AGameplaySceneWithoutTheRunsCollaboratorsFailsAtItsStartNamingThem) {
    gcore = &startCore();
    const core::ProgressRecords& r = records();
    make<game::TimeScaleController>("TimeScale");
    make<game::CameraController>("Camera");
    controller = &make<testing_support::RecordingRun>("Run", [&r](testing_support::RecordingRun& g) {
        g.spacecraftsData = r.ships;
        g.artefactData = r.artifacts;
    });
    // The capture begins after the objects are made and covers just the three frames. A count of
    // one therefore also shows that the message is not repeated in each frame.
    const testing_support::LogCapture log;
    driver.step(3);
    EXPECT_EQ(log.count(engine::LogLevel::Error,
                        "\"Gameplay\" cannot run without LevelController, SegmentSpawner, "
                        "CollectablesController, GoalTimelineController, UIScreenManager"),
              1);
    // Nothing of the run went ahead.
    EXPECT_EQ(controller->gameState(), game::GameState::Initialization);
}

TEST_F(RunTest, ARunInASceneWithoutTheAudioDirectorAndTheEffectsPlaysThroughSilently) {
    // This has to be set before openGameplay, which reads it when it decides whether to make the
    // audio object.
    withAudio = false;
    const testing_support::LogCapture log;
    openGameplay();
    // Instance() gives null when the scene has no such object, while Get(), as the next test
    // shows, then answers with a silent one.
    ASSERT_EQ(game::AudioManager::Instance(), nullptr);
    ASSERT_EQ(game::EffectsController::Instance(), nullptr);
    gcore->toggleSound();  // the sound switch reaches a director that has no sound to switch
    startRun();
    router->CollectOrb();
    router->CollectMultiplier();
    dash();
    dash();
    EXPECT_EQ(level->CompletedSegmentsForSession(), 1);
    ship().Die();
    EXPECT_EQ(controller->gameState(), GameState::GameOver);
    ASSERT_TRUE(settle([this] { return gameOverOpen(); }, 240));
    // No step, routine or callback failed, and nothing reached for the sound library.
    EXPECT_EQ(log.count(engine::LogLevel::Error, "failed"), 0);
    EXPECT_FALSE(log.mentions("No sound"));
}

TEST_F(RunTest, TheSilentServicesGiveWayToTheScenesOwnAudioEffectsAndCameraAndComeBack) {
    // These are fetched before the scene exists, so Get() returns the silent objects. The
    // references are kept so that the end of the test can compare addresses and tell the same
    // objects from new ones.
    game::AudioManager& silent = game::AudioManager::Get();
    game::EffectsController& noEffects = game::EffectsController::Get();
    game::CameraController& still = game::CameraController::Get();
    // Their sound never comes on (not even forced, nor at the end of a pause) and no flashing starts.
    EXPECT_EQ(silent.SetSoundState(true, true), 0.0f);
    silent.SetSoundOnEnterPauseMenu();
    EXPECT_EQ(silent.SetSoundOnExitPauseMenu(true), 0.0f);
    EXPECT_FALSE(silent.isSoundEnabled());
    noEffects.StartBackgroundSpecialFlashing();
    EXPECT_FALSE(noEffects.isFlashingRoutineActive());

    openGameplay();
    // openGameplay makes the audio and camera objects but no effects controller, so the test adds
    // its own.
    auto& effects = make<game::EffectsController>("Effects");
    EXPECT_EQ(&game::AudioManager::Get(), audio);
    EXPECT_EQ(&game::EffectsController::Get(), &effects);
    EXPECT_EQ(&game::CameraController::Get(), camera);
    startRun();
    ship().Die();
    // The scene's own objects got the run's calls.
    EXPECT_EQ(audio->calls.back(), "game over");
    EXPECT_FLOAT_EQ(camera->shakeIntensity(), camera->playerDeathShakeIntensity);

    engine::GameObject::destroy(audio->gameObject());
    engine::GameObject::destroy(effects.gameObject());
    engine::GameObject::destroy(camera->gameObject());
    // One frame passes after the three objects are destroyed before Get() is asked again. From
    // here on the fixture's audio and camera pointers refer to destroyed objects and must not be
    // used.
    driver.step();
    EXPECT_EQ(&game::AudioManager::Get(), &silent);
    EXPECT_EQ(&game::EffectsController::Get(), &noEffects);
    EXPECT_EQ(&game::CameraController::Get(), &still);
}

TEST_F(RunTest, ADeathInTheTutorialRestartsAtOnceWithoutTheGameOverScreen) {
    openGameplay();
    // The level exists only after openGameplay, and the flag must be down before the run that is
    // to count as the tutorial.
    level->tutorialDone = false;
    startRun();
    router->CollectOrb();
    ship().Die();
    // A restart passes through Initialization on its way to Gameplay, so either state proves that
    // the run has left GameOver without waiting for the player.
    ASSERT_TRUE(settle(
        [this] {
            return controller->gameState() == GameState::Initialization ||
                   controller->gameState() == GameState::Gameplay;
        },
        400));
    EXPECT_FALSE(screens->IsScreenOpen(gameOver));
    EXPECT_EQ(gcore->getOrbs(), 2);  // the run was still booked
}

TEST_F(RunTest, AnArcadeRunScoresDashesChainsAndPowerUpsAndCountsLives) {
    openGameplay(GameMode::Arcade);
    const int livesBefore = gcore->getLives();
    // The router keeps a lives count of its own beside the core's. It is set before the listener
    // is added, so this change is not among the events counted.
    router->arcade().setCurrentLives(livesBefore);
    int livesEvents = 0;
    struct LivesListener {
        int* count;
        void onLives(int) { ++*count; }
    } listener{&livesEvents};
    // The event belongs to the class and outlasts this test, while the listener is a local
    // variable. It has to be removed again before the test returns, or a later event would call
    // into a dead object.
    game::EventsController::OnPlayerLivesUpdated.add(&listener, &LivesListener::onLives);

    startRun();
    EXPECT_EQ(gcore->getLives(), livesBefore - 1);  // the arcade run took a life
    EXPECT_EQ(router->arcade().ArcadeScore(), 0);   // the opening dash: -1 -> 0
    // The score starts at -1 so that the opening dash brings it to 0. These two dashes add one
    // each, then the chain and the collectable add three each: 2 + 3 + 3 = 8.
    dash();
    dash();
    router->CollectArcadeScoreChainDash();
    router->CollectArcadeScore(router->arcade().CurrentScoreCollectableValue());
    EXPECT_EQ(router->arcade().ArcadeScore(), 2 + 3 + 3);
    EXPECT_EQ(hudArcadeScore(), 8);

    router->arcade().setCurrentLives(router->arcade().CurrentLives());  // unchanged: no event
    // The core took a life at the start of the run but the router's count did not follow, so the
    // two stand one apart here. Starting from 5, the core goes 4 to 5 and the router 5 to 6.
    router->CollectArcadeExtraLife();
    EXPECT_EQ(router->arcade().CurrentLives(), livesBefore + 1);
    EXPECT_TRUE(router->arcade().HasCollectedLifeInCurrentSession());
    EXPECT_EQ(gcore->getLives(), livesBefore);
    EXPECT_EQ(livesEvents, 1);
    game::EventsController::OnPlayerLivesUpdated.remove(&listener, &LivesListener::onLives);

    ship().Die();
    ASSERT_TRUE(settle([this] { return gameOverOpen(); }, 200));
    EXPECT_EQ(gcore->getArcadeScore(), 8);
    EXPECT_NE(std::any_cast<core::ArcadeEndedResult>(&gameOver->data()), nullptr);
}

TEST_F(RunTest, AChallengeFinishedDissolvesTheShipShowsItsRewardAndAdvances) {
    openGameplay(GameMode::Challenge);
    const int livesBefore = gcore->getLives();
    ASSERT_EQ(level->CurrentChallengeIndex(), 0);
    startRun();
    EXPECT_EQ(gcore->getLives(), livesBefore - 1);
    // Finishing ends the run without Die(): the ship becomes Decomposed, not Dead, and the
    // challenge index moves on at once, well before the screen opens.
    router->CollectChallengeFinish();
    EXPECT_EQ(controller->playerState(), PlayerState::Decomposed);
    EXPECT_EQ(controller->gameState(), GameState::GameOver);
    EXPECT_EQ(challengeTitle(), "Challenge complete!");
    EXPECT_EQ(challengeReward(), "You won 2 lives");
    EXPECT_EQ(level->CurrentChallengeIndex(), 1);
    driver.runFor(4.9);
    EXPECT_FALSE(gameOverOpen());  // the success message runs 5 s
    ASSERT_TRUE(settle([this] { return gameOverOpen(); }, 30));
    // Starting from 5 lives, the run takes one (4), the success gives it back (5) and the reward
    // adds two (7), which is two more than before.
    EXPECT_EQ(gcore->getLives(), livesBefore + 2);  // the run's life back and the reward
    EXPECT_EQ(gcore->getChallengeManager().getFinishedChallengesCount(false), 1);
}

TEST_F(RunTest, AFailedChallengeShowsTheFastMessageAndStays) {
    openGameplay(GameMode::Challenge);
    startRun();
    ship().Die();
    EXPECT_EQ(challengeTitle(), "Challenge failed");
    EXPECT_EQ(challengeReward(), "");
    // The failure message is shorter than the 5 s of a success: the screen is still closed after
    // 3.4 s and must open within the next 30 frames.
    driver.runFor(3.4);
    EXPECT_FALSE(gameOverOpen());
    ASSERT_TRUE(settle([this] { return gameOverOpen(); }, 30));
    EXPECT_EQ(level->CurrentChallengeIndex(), 0);
    EXPECT_EQ(gcore->getChallengeManager().getFinishedChallengesCount(false), 0);
}

TEST_F(RunTest, AppPauseBanksTheCampaignOrbsSoFarAndTheEndAddsOnlyTheRest) {
    openGameplay();
    startRun();
    for (int i = 0; i < 3; ++i) {
        router->CollectOrb();
    }
    // The pause books the three orbs so far, 3 x 2 = 6, while the run is still going. The run has
    // to remember this amount: the end may add only the fourth orb's 2, giving 8, where booking
    // everything again would give 14.
    engine.notifyPause(true);
    EXPECT_EQ(gcore->getOrbs(), 6);
    flush();
    engine.notifyPause(false);
    router->CollectOrb();
    ship().Die();
    ASSERT_TRUE(settle([this] { return gameOverOpen(); }, 200));
    EXPECT_EQ(gcore->getOrbs(), 8);
    // A new process reads what was committed.
    EXPECT_EQ(restartCore().getOrbs(), 8);
}

TEST_F(RunTest, TheTimerCountsRealSecondsUnderTheRampAndStandsWhilePaused) {
    openGameplay();
    // The ramp is set once the level exists and before the run starts it: within one second the
    // time scale climbs to 1.5.
    level->Info().difficulties[0].TimeScaleIncreaseDuration = 1.0f;
    level->Info().difficulties[0].TimeScaleIncreaseToValue = 1.5f;
    startRun();
    EXPECT_TRUE(timeScale->isRampRunning());
    driver.runFor(2.0);
    EXPECT_NEAR(engine::Time::timeScale(), 1.5f, 1e-5);
    // A timer fed with scaled time would show at least 2.5 here, one second at 1 or faster and one
    // at 1.5, so the narrow tolerance tells the two apart.
    EXPECT_NEAR(controller->TimerSeconds(), 2.0f, 0.05f);

    controller->setIsGamePaused(true);
    driver.runFor(3.0);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_NEAR(controller->TimerSeconds(), 2.0f, 0.05f);
    controller->setIsGamePaused(false);
    driver.runFor(1.0);
    EXPECT_NEAR(controller->TimerSeconds(), 3.0f, 0.05f);

    ship().Die();
    EXPECT_FLOAT_EQ(timeScale->DifficultyTimeScale, 1.0f);  // the run's end undoes the ramp
}

TEST_F(RunTest, OneFrameOfARunFiresItsEventsInOrder) {
    std::vector<std::string> order;
    // All five handlers write into one list, which makes the order between different events
    // visible and not just the order within each.
    struct Recorder {
        std::vector<std::string>* out;
        void state(GameState from, GameState to) {
            out->push_back(std::string("state ") + game::gameStateName(from) + ">" + game::gameStateName(to));
        }
        void player(PlayerState s) { out->push_back(std::string("player ") + game::playerStateName(s)); }
        void orbs(int total) { out->push_back("orbs " + std::to_string(total)); }
        void pause(bool paused) { out->push_back(paused ? "paused" : "resumed"); }
        void mode(GameMode m) { out->push_back(std::string("mode ") + game::gameModeName(m)); }
    } recorder{&order};
    using game::EventsController;
    // The handlers are added before the scene is built because the first state events fire during
    // its opening frames.
    EventsController::OnGameStateUpdated.add(&recorder, &Recorder::state);
    EventsController::OnPlayerStateUpdated.add(&recorder, &Recorder::player);
    EventsController::OnOrbsCollected.add(&recorder, &Recorder::orbs);
    EventsController::OnPauseStateChanged.add(&recorder, &Recorder::pause);
    EventsController::OnGameModeChanged.add(&recorder, &Recorder::mode);

    openGameplay();
    // The first frame: Initialization fires even though the state is unchanged, then the attract scroll.
    EXPECT_EQ(order, (std::vector<std::string>{"state Initialization>Initialization",
                                               "state Initialization>AutoScrolling"}));
    startRun();
    order.clear();
    controller->setGameMode(GameMode::Campaign);  // unchanged: nothing
    controller->setIsGamePaused(true);
    controller->setIsGamePaused(true);
    controller->setIsGamePaused(false);
    router->CollectOrb();
    ship().Die();
    // Setting the state it already has still fires an event, unlike the repeated mode and pause
    // calls above, which are silent. Listeners must therefore cope with a GameOver that follows a
    // GameOver.
    controller->UpdateGameState(GameState::GameOver);
    EXPECT_EQ(order, (std::vector<std::string>{"paused", "resumed", "orbs 2", "player Dead",
                                               "state Gameplay>GameOver", "state GameOver>GameOver"}));

    EventsController::OnGameStateUpdated.remove(&recorder, &Recorder::state);
    EventsController::OnPlayerStateUpdated.remove(&recorder, &Recorder::player);
    EventsController::OnOrbsCollected.remove(&recorder, &Recorder::orbs);
    EventsController::OnPauseStateChanged.remove(&recorder, &Recorder::pause);
    EventsController::OnGameModeChanged.remove(&recorder, &Recorder::mode);
}

TEST_F(RunTest, PickUpsOutsideGameplayAreIgnoredButTheChainScoreCounts) {
    openGameplay(GameMode::Arcade);
    // No run was started, so the scene is still in its attract scroll when these calls arrive.
    router->CollectOrb();
    router->CollectArcadeScore(5);
    router->CollectShield();
    EXPECT_EQ(router->campaign().CurrentSessionOrbsCountWithMultiplier(), 0);
    EXPECT_EQ(router->ShieldCountForSession(), 0);
    router->CollectArcadeScoreChainDash();
    // The score is still at its starting -1, as no opening dash took place. Had the 5 points above
    // counted, the result would be 7 and not 2.
    EXPECT_EQ(router->arcade().ArcadeScore(), -1 + 3);
}

TEST_F(RunTest, TheHiddenPickUpBooksTheRunWithoutTheEventAndOpensTheMiniGame) {
    openGameplay();
    startRun();
    router->CollectOrb();
    int stateEvents = 0;
    struct Counter {
        int* n;
        void on(GameState, GameState) { ++*n; }
    } counter{&stateEvents};
    // The counter is added only after the start of the run, so it hears nothing but what the
    // hidden pick-up causes.
    game::EventsController::OnGameStateUpdated.add(&counter, &Counter::on);
    router->CollectMi();
    game::EventsController::OnGameStateUpdated.remove(&counter, &Counter::on);
    EXPECT_EQ(controller->gameState(), GameState::GameOver);
    EXPECT_EQ(stateEvents, 0);
    EXPECT_FALSE(gcore->isGameStarted());
    // The orb is booked within the call itself, without the two-second wait that follows a death.
    EXPECT_EQ(gcore->getOrbs(), 2);
    ASSERT_TRUE(transitioner->MiniGameMetaInformation.has_value());
    EXPECT_FALSE(transitioner->MiniGameMetaInformation->DeepLinkToArtifactsScreen);
    EXPECT_EQ(transitioner->lastRequestedScene(), "Mini");
    ASSERT_TRUE(settle([this] { return !transitioner->isTransitioning(); },
                       180));               // the sound fades out for a second first
    EXPECT_FALSE(audio->isSoundEnabled());  // the run's sound is off before the scene changes
    EXPECT_FALSE(screens->IsScreenOpen(gameOver));
}

TEST_F(RunTest, TheArtefactScreenOpensTheMiniGameWithoutBookingARun) {
    openGameplay();
    // The same mini game is reached from two places. The flag checked below tells them apart: true
    // from this screen, false from the pick-up during a run.
    screens->OpenScreen(artefacts, {}, false);
    controller->OpenEyeContact();
    ASSERT_TRUE(transitioner->MiniGameMetaInformation.has_value());
    EXPECT_TRUE(transitioner->MiniGameMetaInformation->DeepLinkToArtifactsScreen);
    EXPECT_FALSE(artefacts->isInteractable());
    EXPECT_EQ(controller->gameState(), GameState::AutoScrolling);
}

TEST_F(RunTest, ASwitchedShipReplacesTheOldOneAFrameLaterAtItsPlace) {
    openGameplay();
    gcore->addOrbs(500, true);  // what the second ship asks
    game::Player* old = &ship();
    // The position is copied, because the old ship is replaced before it is compared.
    const glm::vec3 at = old->transform().position();
    controller->SwitchShip("ze01");  // already in use: nothing
    EXPECT_EQ(game::Player::Instance(), old);
    controller->SwitchShip("ze02");
    EXPECT_EQ(game::Player::Instance(), nullptr);  // gone for its readers at once
    // Between the switch and the new ship there is a gap in which Instance() is null, so code that
    // runs in these frames has to allow for having no ship.
    driver.step();
    driver.step();
    ASSERT_NE(game::Player::Instance(), nullptr);
    EXPECT_EQ(game::Player::Instance()->transform().position(), at);
    EXPECT_EQ(gcore->getCurrentShip(), controller->CurrentShipId());
}

TEST_F(RunTest, AMegaJumpCarriesTheShipToTheEndOfTheNextSpecialSegment) {
    openGameplay();
    // The spawner takes one kind per segment from this queue and falls back to Slow once it is
    // empty, so there is just one Special segment the jump can aim for.
    spawner->upcoming = {game::SegmentGroupType::Slow, game::SegmentGroupType::Special,
                         game::SegmentGroupType::Slow};
    startRun();
    router->CollectMegaJump();
    EXPECT_TRUE(controller->IsMegaJumpRunning());
    EXPECT_TRUE(ship().AreCollisionsDisabled);
    EXPECT_EQ(camera->followType(), game::CameraFollowType::AutoScrolling);
    EXPECT_EQ(router->MegaJumpsCountForSession(), 1);
    ASSERT_TRUE(settle([this] { return !controller->IsMegaJumpRunning(); }, 300));
    // The last chained dash went to the special segment's last dash position (the ship has its next
    // target from half way on).
    const game::DashPositionBase* reached = ship().PreviousDashPosition.get();
    ASSERT_NE(reached, nullptr);
    EXPECT_TRUE(reached->IsLastDashPositionForSegment);
    EXPECT_TRUE(reached->RelatedSegment->hasGroupType(game::SegmentGroupType::Special));
    EXPECT_FALSE(ship().AreCollisionsDisabled);
    EXPECT_TRUE(game::PlayerInput::IsDashInputEnabled);
    EXPECT_EQ(camera->followType(), game::CameraFollowType::Gameplay);
}

TEST_F(RunTest, ASparkVibratesAfterItsDelayUnlessTheRunEndedMeanwhile) {
    openGameplay();
    startRun();
    game::EventsController::TriggerOnCollisionSparks(game::ScreenSide::Left);
    driver.runFor(0.1);
    EXPECT_EQ(controller->vibrations, std::vector<game::ScreenSide>{game::ScreenSide::Left});
    game::EventsController::TriggerOnCollisionSparks(game::ScreenSide::Right);
    // The second spark is still waiting when the ship dies, so its vibration is dropped and the
    // list keeps only the first entry.
    ship().Die();  // within the 0.08 s
    driver.runFor(0.1);
    EXPECT_EQ(controller->vibrations.size(), 1u);
}

TEST_F(RunTest, TheTransitionerHearsTheSceneIsReadyOnlyOnceTheIntroWasWatched) {
    openGameplay();  // a first launch: the intro plays on top and confirms the scene itself
    EXPECT_EQ(transitioner->readyConfirmations, 0);
}

TEST_F(RunTest, ALaterLaunchConfirmsTheSceneWhenTheScreensAreSetUp) {
    // The callback runs once the core is up and before any scene object is made, so the intro
    // already counts as watched when the screens are set up.
    openGameplay(GameMode::Campaign, [](core::GCore& game) { game.setHasWatchedIntro(); });
    EXPECT_EQ(transitioner->readyConfirmations, 1);
}

TEST_F(RunTest, CloudDataIsReadAfreshBetweenRunsOnlyAndTheSoundFollowsIt) {
    openGameplay();
    gcore->addOrbs(300, true);
    // The core already holds the 300 orbs, yet the router's total stays 0, because the update
    // arrives outside the time between runs.
    progress().onStorageDataUpdated(false);  // before the first run: the attract scroll drops it
    EXPECT_EQ(router->campaign().TotalOrbsCount(), 0);

    startRun();
    ship().Die();
    ASSERT_TRUE(settle([this] { return screens->IsScreenOnTop(gameOver); }, 200));
    // The calls so far are remembered because the start of the run has its own; only the one
    // further call made by the update matters.
    const int resets = level->initializeDifficultyCalls;
    gcore->addOrbs(200, true);
    progress().set("snd", false);
    progress().onStorageDataUpdated(false);
    // The run collected nothing, so the total is the two gifts, 300 + 200, now read afresh from
    // the core.
    EXPECT_EQ(router->campaign().TotalOrbsCount(), 500);
    EXPECT_EQ(hudOrbs(), 500);
    EXPECT_EQ(router->arcade().CurrentLives(), gcore->getLives());
    EXPECT_EQ(level->initializeDifficultyCalls, resets + 1);
    EXPECT_FALSE(goalPanel->shown().DescriptionTexts.empty());  // the hub's goal panel was refreshed
    EXPECT_FALSE(audio->isSoundEnabled());
    EXPECT_GE(settings->soundToggles, 1);
}

TEST_F(RunTest, TheGameOverScreenHasItsOwnMusicFromTheDeathToTheNextRun) {
    // The device and the bank are in place before the scene opens, so the audio director finds
    // working sound when it starts. The folder given for the clips need not exist, since this
    // device does not open files.
    engine.audio().setBackend(std::make_unique<LoadedClips>());
    engine.audio().useBank(engine::SoundBank::load(QUORVEL_CONTENT_DIR "/audio/SoundBank.json"), "/nowhere");
    openGameplay();
    ASSERT_TRUE(audio->isSoundEnabled());
    startRun();
    ASSERT_NE(engine.audio().currentTrack(), "") << "the run has music";
    ship().Die();
    ASSERT_EQ(controller->gameState(), GameState::GameOver);

    // The death stops the run's music; the game-over screen's music follows the sting.
    ASSERT_TRUE(settle([this] { return engine.audio().currentTrack() == "music_rest"; },
                       static_cast<int>(game::AudioManager::GAME_OVER_MUSIC_DELAY * 60.0f) + 30));
    ASSERT_TRUE(settle([this] { return gameOverOpen(); }, 200));
    // This is more than seven times the 4 s length given for each clip, so the music has to last
    // beyond a single play of its clip to pass.
    driver.runFor(30.0);
    EXPECT_EQ(engine.audio().currentTrack(), "music_rest") << "it plays on while the screen is open";

    // The next run brings its own music back.
    controller->RestartGame();
    ASSERT_TRUE(settle([this] { return controller->gameState() == GameState::Gameplay; }, 120));
    EXPECT_NE(engine.audio().currentTrack(), "music_rest");
    EXPECT_NE(engine.audio().currentTrack(), "");
}

}  // namespace
