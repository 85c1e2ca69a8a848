// The audio director against a recording sound backend: what each hook and bus event plays, the sound
// switch and the pause, the random clip's schedule, the loops' reference counts (the laser's above all)
// and the gate that lets only the obstacles near the ship make their action sounds.

#include "engine/Audio.h"
#include "engine/AudioBackend.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Random.h"
#include "engine/SoundBank.h"
#include "engine/Time.h"
#include "level/SegmentBase.h"
#include "run/AudioManager.h"
#include "run/DashPositionBase.h"
#include "run/EventsController.h"
#include "run/GameTestTypes.h"
#include "world/ObstacleBase.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using game::AudioManager;
using game::EventsController;

// Writes down the clips started and stopped (volumes are read from the library itself).
class RecordingBackend final : public engine::AudioBackend {
public:
    explicit RecordingBackend(Lines& calls) : calls_(calls) {}
    // One-shots are short and end on their own; loops last.
    float loadClip(const std::string& name, const std::filesystem::path&, std::string*) override {
        return name.rfind("event ", 0) == 0 ? 0.1f : 3.0f;
    }
    std::uint32_t play(const std::string& clip, float, float, bool loop) override {
        calls_.push_back(fmt::format("play {}{}", clip, loop ? " (loop)" : ""));
        live_[next_] = clip;
        return next_++;
    }
    void setVolume(std::uint32_t, float) override {}
    void stop(std::uint32_t voice) override {
        if (live_[voice].rfind("event ", 0) != 0) {
            calls_.push_back("stop " + live_[voice]);
        }
        live_.erase(voice);
    }
    [[nodiscard]] bool playing(std::uint32_t voice) const override { return live_.count(voice) != 0; }

private:
    Lines& calls_;
    std::map<std::uint32_t, std::string> live_;
    std::uint32_t next_ = 1;
};

// A bank in which every event the director fires plays one clip named after it, and every group one clip
// named after the group: the recording then reads as the director's decisions.
engine::SoundBank directorBank() {
    const AudioManager names;
    std::string groups;
    std::string events;
    const auto group = [&groups](const std::string& name, bool loop) {
        groups += fmt::format(R"("{}": {{ "clips": ["{}"], "loop": {}, "voices": 2 }},)", name, name,
                              loop ? "true" : "false");
    };
    const auto event = [&events, &group](const std::string& name) {
        group("event " + name, false);
        events += fmt::format(R"("{}": [ {{ "do": "play", "group": "event {}" }} ],)", name, name);
    };
    for (const std::string* e :
         {&names.eventOnInitialGameStart, &names.eventOnGameOver,           &names.eventOnGameplay,
          &names.eventOnPlayerDash,       &names.eventOnPlayerHit,          &names.eventOnPlayerLoop,
          &names.eventOnPlayerInGravity,  &names.eventOnPlayerQuorvel,      &names.eventOnPlayerQuorvelEnd,
          &names.eventOnPlayerMegaJump,   &names.eventOnPlayerShieldOn,     &names.eventOnPlayerShieldOff,
          &names.eventOnPlayerRevive,     &names.eventOnSprintAlarmOn,      &names.eventOnSprintAlarmOff,
          &names.eventPlayRandomClip,     &names.eventOnPlayerMultiplier,   &names.eventSoundOnInit,
          &names.eventSoundOnMenu,        &names.eventPlayArcadeRandomClip, &names.eventOnGameOverMusic}) {
        event(*e);
    }
    for (const std::string* g :
         {&names.soundGroupOnOrbCollected, &names.soundGroupOnOrbAbsorbed, &names.soundGroupSprintAlarm,
          &names.soundGroupObsChangeDirection, &names.soundGroupObsChangeRotation,
          &names.soundGroupObsClosing, &names.soundGroupObsLaserStart, &names.soundGroupUIClick,
          &names.soundGroupUIClickFalse}) {
        group(*g, false);
    }
    for (const std::string* g : {&names.soundGroupOrbFieldAmbient, &names.soundGroupObsRotation,
                                 &names.soundGroupObsLaserActive01}) {
        group(*g, true);
    }
    group("Hum", true);
    groups.pop_back();
    events.pop_back();
    return engine::SoundBank::parse(fmt::format(R"({{ "buses": {{ "sfx": 1.0 }},
          "snapshots": {{ "SoundOn": {{ "sfx": 1.0 }}, "SoundOff": {{ "sfx": 0.0 }}, "PauseMenu": {{ "sfx": 0.0 }} }},
          "groups": {{ {} }}, "events": {{ {} }} }})",
                                                groups, events),
                                    "director.json");
}

// An obstacle of a segment, as the gate sees it (its motion is not needed here).
class StillObstacle : public game::ObstacleBase {
public:
    void CalculateMovementBounds() override {}
    void CalculateHoleTargetPosition() override {}
    void CalculateMoveTargetPosition() override {}
};

class AudioManagerTest : public testing::Test {
protected:
    static constexpr double FRAME = 1.0 / 60.0;

    AudioManagerTest() {
        testing_support::useGameTypes();
        engine.audio().setBackend(std::make_unique<RecordingBackend>(calls));
        engine.audio().useBank(directorBank(), "/nowhere");
        engine::Random::game().setSeed(7);
        director = &engine::GameObject::create("Audio").addComponent<AudioManager>();
        driver.step();
    }
    ~AudioManagerTest() override {
        for (engine::GameObject* object : std::vector<engine::GameObject*>(engine.objects())) {
            engine::GameObject::destroy(*object);
        }
        driver.step();
    }
    Lines take() { return std::exchange(calls, {}); }
    void seconds(double s) { driver.step(static_cast<int>(s / FRAME + 0.5)); }
    [[nodiscard]] float volume(const std::string& group) { return engine.audio().groupVolume(group); }
    [[nodiscard]] bool playing(const std::string& group) { return engine.audio().isGroupPlaying(group); }
    void soundOn() {
        director->SetSoundState(true, false);
        take();
    }

    // A segment with obstacles at the heights given, and the dash position below them that lists them.
    struct Course {
        game::SegmentBase* segment = nullptr;
        std::vector<game::ObstacleBase*> obstacles;
        std::shared_ptr<game::IdleDashPosition> below;
        std::shared_ptr<game::IdleDashPosition> next;
    };
    Course course(const std::vector<float>& heights, bool actionSounds = true) {
        Course c;
        engine::GameObject& root = engine::GameObject::create("Segment");
        c.segment = &root.addComponent<game::SegmentBase>();
        c.segment->playActionSounds = actionSounds;
        c.below = std::make_shared<game::IdleDashPosition>(glm::vec3(0, 0, 0), false, false, c.segment);
        c.next = std::make_shared<game::IdleDashPosition>(glm::vec3(0, 3, 0), false, false, c.segment);
        for (const float y : heights) {
            engine::GameObject& o = engine::GameObject::create("Obstacle");
            o.transform().setParent(&root.transform());
            o.transform().setPosition({0.0f, y, 0.0f});
            auto& obstacle = o.addComponent<StillObstacle>();
            obstacle.Segment = c.segment;
            c.obstacles.push_back(&obstacle);
            c.below->AddObstacleAfterDashPosition(&obstacle);
        }
        return c;
    }

    Lines calls;  // before the engine, which stops its voices as it goes
    engine::Engine engine;
    engine::HeadlessDriver driver{engine, FRAME};
    AudioManager* director = nullptr;
};

TEST_F(AudioManagerTest, HooksAndBusEventsPlayTheirSoundsOnlyWhileTheSoundIsOn) {
    // Silent from the start: nothing of the run reaches the library until the sound is switched on.
    director->OnPlayerDash();
    EventsController::TriggerOnCollisionSparks(game::ScreenSide::Left);
    director->PlayUIClick();
    EXPECT_EQ(take(), Lines{});

    EXPECT_FLOAT_EQ(director->SetSoundState(true, false), AudioManager::SOUND_CONTROL_FADE_TIME);
    EXPECT_EQ(take(), Lines{"play event SoundOnInit"});  // no run controller: the menus' sound-on

    director->OnPlayerDash();
    director->OnPlayerInGravity();
    director->OnPlayerMegaJump();
    director->OnPlayerMultiplier();
    director->OnPlayerRevive();
    director->OnOrbCollected();
    director->OnOrbAbsorbed();
    director->PlaySprintAlarm();
    director->PlayUIClick();
    director->PlayUIClickFalse();
    EventsController::TriggerOnCollisionSparks(game::ScreenSide::Right);
    EventsController::TriggerOnShield(true);
    EventsController::TriggerOnShield(false);
    EXPECT_EQ(
        take(),
        (Lines{"play event OnPlayerDash", "play event OnPlayerInGravity", "play event OnPlayerMegaJump",
               "play event OnPlayerMultiplier", "play event OnPlayerRevive", "play OrbCollected",
               "play OrbAbsorbed", "play SprintAlarm", "play UIClick", "play UIClickFalse",
               "play event OnPlayerHit", "play event OnPlayerShieldOn", "play event OnPlayerShieldOff"}));

    // The long-distance dash's end sounds once, at the first dash end after its start.
    director->OnPlayerQuorvel();
    EventsController::TriggerOnPlayerDashEnded();
    EventsController::TriggerOnPlayerDashEnded();
    EXPECT_EQ(take(), (Lines{"play event OnPlayerQuorvel", "play event OnPlayerQuorvelEnd"}));

    // A director that is switched off hears the bus no more.
    director->gameObject().setActive(false);
    EventsController::TriggerOnShield(true);
    EXPECT_EQ(take(), Lines{});
}

TEST_F(AudioManagerTest, TheSoundSwitchFadesThenStopsEverythingUnlessItComesBackWithinTheSecond) {
    soundOn();
    EXPECT_FLOAT_EQ(director->SetSoundState(true, false), 0.0f) << "no change, no force";
    EXPECT_EQ(take(), Lines{});
    director->PlayObstacleAmbient("Hum");
    take();

    // Off: the snapshot falls over a second, then every sound stops.
    EXPECT_FLOAT_EQ(director->SetSoundState(false, false), 1.0f);
    seconds(0.5);
    EXPECT_TRUE(playing("Hum"));
    seconds(0.6);
    EXPECT_EQ(take(), Lines{"stop Hum"});

    // Off and on again within the second: the pending stop is cancelled, and the loop whose users the
    // switch-off forgot fades out instead of humming on with nobody left to release it.
    soundOn();
    director->PlayObstacleAmbient("Hum");
    seconds(2.0);
    ASSERT_NEAR(volume("Hum"), 1.0f, 1e-3f);
    director->SetSoundState(false, false);
    seconds(0.5);
    soundOn();
    seconds(1.0);
    EXPECT_TRUE(playing("Hum")) << "the stop of everything was cancelled";
    seconds(1.0);
    EXPECT_NEAR(volume("Hum"), 0.0f, 1e-3f);
    EXPECT_EQ(director->loopUsers("Hum"), 0);
}

TEST_F(AudioManagerTest, ThePauseStopsEverythingAndItsEndBringsBackTheLoopsThatStillHaveUsers) {
    soundOn();
    director->PlayObstacleAmbient("Hum");
    seconds(2.0);
    take();
    EXPECT_FLOAT_EQ(director->SetSoundOnEnterPauseMenu(), 0.0f);
    EXPECT_EQ(take(), Lines{"stop Hum"});
    EXPECT_TRUE(director->isOnPause());
    EXPECT_FLOAT_EQ(director->SetSoundState(false, true), 0.0f) << "the switch waits for the pause's end";
    EXPECT_TRUE(director->isSoundEnabled());

    EXPECT_FLOAT_EQ(director->SetSoundOnExitPauseMenu(true), 1.0f);
    EXPECT_EQ(take(), (Lines{"play event SoundOnInit", "play Hum (loop)"}));
    seconds(2.0);
    EXPECT_NEAR(volume("Hum"), 1.0f, 1e-3f);
    director->StopObstacleAmbient("Hum");
    seconds(2.0);
    EXPECT_NEAR(volume("Hum"), 0.0f, 1e-3f) << "its one user released it";
}

TEST_F(AudioManagerTest, TheRandomClipComesTenToTwentySecondsAfterTheStartThenEveryFortyToFifty) {
    director->OnEnterGameplay();
    EXPECT_LT(director->randomClipTime(), 0.0) << "never scheduled while the sound is off";
    soundOn();
    for (int run = 0; run < 3; ++run) {
        const double start = engine::Time::time();
        director->OnInitialGameStart(true);
        take();
        const double first = director->randomClipTime() - start;
        EXPECT_GE(first, 10.0);
        EXPECT_LE(first, 20.0);
        seconds(first + 0.1);
        EXPECT_EQ(take(), Lines{"play event PlayRandomClip"});
        const double gap = director->randomClipTime() - engine::Time::time();
        EXPECT_GE(gap, 39.9);
        EXPECT_LE(gap, 50.0);
        director->OnGameOver();  // forgets the schedule
        EXPECT_LT(director->randomClipTime(), 0.0);
        take();
    }
    director->OnInitialGameStart(false);
    EXPECT_LT(director->randomClipTime(), 0.0);
}

TEST_F(AudioManagerTest, TheGameOverScreenGetsItsMusicAfterTheStingUnlessTheNextRunComesFirst) {
    using game::GameState;
    soundOn();
    director->OnEnterGameplay();
    take();

    // The death: the sting at once, the screen's music once the sting and the run's fade have had their time.
    EventsController::TriggerOnGameStateUpdated(GameState::Gameplay, GameState::GameOver);
    director->OnGameOver();
    EXPECT_EQ(take(), Lines{"play event OnGameOver"});
    seconds(AudioManager::GAME_OVER_MUSIC_DELAY - 0.1);
    EXPECT_EQ(take(), Lines{});
    seconds(0.2);
    EXPECT_EQ(take(), Lines{"play event OnGameOverMusic"});
    seconds(10.0);
    EXPECT_EQ(take(), Lines{}) << "started once; the playlist loops by itself";

    // The game-over clock is unscaled: a stopped game does not hold the music back.
    engine::Time::setTimeScale(0.0f);
    EventsController::TriggerOnGameStateUpdated(GameState::Gameplay, GameState::GameOver);
    seconds(AudioManager::GAME_OVER_MUSIC_DELAY + 0.1);
    EXPECT_EQ(take(), Lines{"play event OnGameOverMusic"});
    engine::Time::setTimeScale(1.0f);

    // A run that starts before the music is due (a restart at once) keeps its own music.
    EventsController::TriggerOnGameStateUpdated(GameState::Gameplay, GameState::GameOver);
    seconds(1.0);
    EventsController::TriggerOnGameStateUpdated(GameState::GameOver, GameState::Gameplay);
    director->OnEnterGameplay();
    seconds(AudioManager::GAME_OVER_MUSIC_DELAY);
    EXPECT_EQ(take(), Lines{"play event OnGameplay"});
    EXPECT_LT(director->gameOverMusicTime(), 0.0);

    // With the sound off the due music stays silent.
    EventsController::TriggerOnGameStateUpdated(GameState::Gameplay, GameState::GameOver);
    director->SetSoundState(false, false);
    seconds(AudioManager::GAME_OVER_MUSIC_DELAY + 0.1);
    EXPECT_EQ(take(), Lines{});
}

TEST_F(AudioManagerTest, TheLaserLoopIsCountedAndFadesOnlyWhenItsLastUserLetsGo) {
    soundOn();
    Course c = course({1.0f, 2.0f, 2.5f});
    EXPECT_FALSE(director->PlayObstacleLaser(c.obstacles[0])) << "no dash position passed yet: out of range";
    EventsController::TriggerOnPlayerDashPositionPassed(c.below.get(), c.next.get());
    const std::string& laser = director->soundGroupObsLaserActive01;

    ASSERT_TRUE(director->PlayObstacleLaser(c.obstacles[0]));
    // Started at the group's own volume (not muted first) and faded to full.
    EXPECT_EQ(take(), Lines{"play " + laser + " (loop)"});
    EXPECT_NEAR(volume(laser), 1.0f, 1e-3f);
    ASSERT_TRUE(director->PlayObstacleLaser(c.obstacles[1]));
    EXPECT_EQ(take(), Lines{}) << "a second laser adds a user to the one loop";
    EXPECT_EQ(director->loopUsers(laser), 2);

    director->StopObstacleLaser(c.obstacles[0]);
    seconds(1.0);
    EXPECT_NEAR(volume(laser), 1.0f, 1e-3f) << "one user left";
    director->StopObstacleLaser(c.obstacles[1]);
    seconds(1.0);
    EXPECT_NEAR(volume(laser), 0.5f, 0.02f);
    // A third laser during the fade brings it back up without restarting it.
    ASSERT_TRUE(director->PlayObstacleLaser(c.obstacles[2]));
    seconds(2.0);
    EXPECT_NEAR(volume(laser), 1.0f, 1e-3f);
    EXPECT_EQ(take(), Lines{});
    director->StopObstacleLaser(c.obstacles[2]);
    seconds(2.1);
    EXPECT_NEAR(volume(laser), 0.0f, 1e-3f);
    EXPECT_TRUE(playing(laser)) << "released loops are faded, not stopped";
    // Releases beyond the count change nothing.
    director->StopObstacleLaser(c.obstacles[2]);
    EXPECT_EQ(director->loopUsers(laser), 0);
    ASSERT_TRUE(director->PlayObstacleLaser(c.obstacles[0]));
    EXPECT_EQ(director->loopUsers(laser), 1);
}

TEST_F(AudioManagerTest, OnlyObstaclesAfterThePassedDashPositionOfASoundingSegmentMakeActionSounds) {
    soundOn();
    Course near = course({1.0f, 2.0f});
    Course mute = course({4.0f}, false);
    Course far = course({9.0f});
    EventsController::TriggerOnPlayerDashPositionPassed(near.below.get(), near.next.get());
    director->PlayObstacleClosing(near.obstacles[1]);
    director->PlayObstacleChangeDirection(near.obstacles[0]);
    director->PlayObstacleChangeRotation(near.obstacles[0]);
    director->PlayObstacleLaserStart(near.obstacles[0]);
    director->PlayObstacleClosing(far.obstacles[0]);  // not listed after the passed position
    EXPECT_EQ(take(), (Lines{"play " + director->soundGroupObsClosing,
                             "play " + director->soundGroupObsChangeDirection,
                             "play " + director->soundGroupObsChangeRotation,
                             "play " + director->soundGroupObsLaserStart}));
    EXPECT_TRUE(director->isSegmentActive(near.segment));

    // The next dash position hands the gate on: the first segment falls silent.
    EventsController::TriggerOnPlayerDashPositionPassed(mute.below.get(), mute.next.get());
    director->PlayObstacleClosing(near.obstacles[1]);
    director->PlayObstacleClosing(mute.obstacles[0]);  // its segment plays no action sounds
    EXPECT_EQ(take(), Lines{});
    EXPECT_FALSE(director->isSegmentActive(near.segment));
    EXPECT_TRUE(director->isObstacleActive(mute.obstacles[0]));

    // A destroyed obstacle drops out; the sound switched off forgets the gate.
    EventsController::TriggerOnPlayerDashPositionPassed(far.below.get(), far.next.get());
    engine::GameObject::destroy(far.obstacles[0]->gameObject());
    EXPECT_FALSE(director->CanPlayActionSound(far.obstacles[0]));
    driver.step();
    EventsController::TriggerOnPlayerDashPositionPassed(near.below.get(), near.next.get());
    director->SetSoundState(false, false);
    EXPECT_FALSE(director->isSegmentActive(near.segment));
    director->PlayObstacleClosing(near.obstacles[0]);
    EXPECT_EQ(take(), Lines{});
}

}  // namespace
