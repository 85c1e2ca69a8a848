// The mini-game's sound: the pools (first free source, silence when all are busy), the blink sounds, the
// switch of the whole mix through the mixer's on and off snapshots, and the state the scene starts in.

#include "minigame/MiniFixture.h"

#include <gtest/gtest.h>

namespace {

using testing_support::MiniFixture;

class MiniSoundTest : public MiniFixture {};

TEST_F(MiniSoundTest, TheSceneFollowsTheGamesSoundSettingFromItsFirstFrame) {
    openMini();
    EXPECT_TRUE(audio->soundsAvailable);
    driver.runFor(skarnet::MiniAudioManager::SNAPSHOT_TRANSITION_SECONDS);
    EXPECT_FLOAT_EQ(miniBus(), 1.0f);
    EXPECT_EQ(clips->sounding("music_mini"), 1);
    EXPECT_EQ(clips->sounding("mini_drone"), 1);
}

TEST_F(MiniSoundTest, WithTheSoundOffTheMixIsSilentFromTheStartAndStaysSo) {
    // The bank starts the mini-game's bus at full volume: the scene's own off state must win at once.
    ASSERT_FLOAT_EQ(miniBus(), 1.0f);
    core::GCore& gcore = startCore();
    gcore.toggleSound();
    ASSERT_FALSE(gcore.getSoundState());
    engine::GameObject::create("Transitioner").addComponent<core::SceneTransitioner>();
    scenes.loadScene("Mini");
    driver.step(3);
    auto* manager = engine::GameObject::findObjectOfType<skarnet::MiniAudioManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->soundsAvailable);
    EXPECT_FLOAT_EQ(miniBus(), 0.0f);
    EXPECT_EQ(clips->sounding("music_mini"), 0);
    EXPECT_FLOAT_EQ(manager->SetSoundState(false), 0.0f) << "already off: nothing to wait for";
}

TEST_F(MiniSoundTest, SwitchingChangesTheMixOnceAndAgainOnlyWhenTheStateChanges) {
    openMini();
    driver.runFor(0.6);
    const int musicStarts = clips->started["music_mini"];
    EXPECT_FLOAT_EQ(audio->SetSoundState(true), 0.0f);
    EXPECT_EQ(clips->started["music_mini"], musicStarts) << "a second on starts nothing";

    EXPECT_FLOAT_EQ(audio->SetSoundState(false), 0.5f);
    driver.runFor(0.25);
    EXPECT_GT(miniBus(), 0.0f);
    EXPECT_LT(miniBus(), 1.0f);
    driver.runFor(0.3);
    EXPECT_FLOAT_EQ(miniBus(), 0.0f);

    EXPECT_FLOAT_EQ(audio->SetSoundState(true), 0.5f);
    driver.runFor(0.55);
    EXPECT_FLOAT_EQ(miniBus(), 1.0f);
    EXPECT_EQ(clips->started["music_mini"], musicStarts) << "the music that still plays is not restarted";
}

TEST_F(MiniSoundTest, APoolPlaysItsFirstFreeSourceAndNothingWhenAllAreBusy) {
    openMini();
    const std::size_t fire = audio->fireSources.size();
    ASSERT_EQ(fire, 6u);
    for (std::size_t shot = 0; shot < fire + 1; ++shot) {
        audio->PlayFireSound();
    }
    EXPECT_EQ(clips->started["mini_fire"], static_cast<int>(fire)) << "the last shot is silent";
    driver.runFor(0.3);  // the shots are over
    audio->fireSources.front().get()->gameObject().setActive(false);
    audio->PlayFireSound();
    EXPECT_EQ(clips->sounding("mini_fire"), 1);
    EXPECT_FALSE(audio->fireSources.front().get()->isPlaying()) << "an inactive source is never used";
    EXPECT_TRUE(audio->fireSources[1].get()->isPlaying());

    audio->deathSources.clear();
    audio->PlayEnemyDeathSound();  // an empty pool plays nothing
    EXPECT_EQ(clips->started["mini_death"], 0);
}

TEST_F(MiniSoundTest, AMatchBlinksWithAsManySourcesAsItHasUpToItsEnemiesAndStopsAtGameOver) {
    openMini();
    ASSERT_EQ(audio->blinkSources.size(), 8u);
    rules->StartOver();  // ten enemies, eight sources
    EXPECT_EQ(clips->sounding("mini_blink_loop"), 8);
    EXPECT_EQ(audio->playlingBlinkSounds, 8);
    rules->GameOver();
    EXPECT_EQ(clips->sounding("mini_blink_loop"), 0);
    EXPECT_EQ(audio->playlingBlinkSounds, 0);

    audio->PlayBlinkSounds(3);
    EXPECT_EQ(clips->sounding("mini_blink_loop"), 3);
    audio->PlayBlinkSounds(5);  // the three playing stay, two more start
    EXPECT_EQ(clips->sounding("mini_blink_loop"), 5);
    EXPECT_EQ(clips->started["mini_blink_loop"], 8 + 5);
}

}  // namespace
