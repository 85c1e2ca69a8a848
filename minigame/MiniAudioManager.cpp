/*
 * Switches the mini-game's sound by fading between two audio snapshots, and plays its effects from
 * pools of sources. SetSoundState returns the seconds its fade takes so a caller can wait for it.
 * Death and fire sounds take a free source, while blink sounds occupy the first sources of their
 * pool and playlingBlinkSounds remembers how many were started.
 */
#include "minigame/MiniAudioManager.h"

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/TypeRegistry.h"

#include <algorithm>

namespace skarnet {

void MiniAudioManager::registerType(engine::TypeRegistry& types) {
    types.component<MiniAudioManager>("MiniAudioManager")
        .field("soundsAvailable", &MiniAudioManager::soundsAvailable)
        .field("mainAudioSources", &MiniAudioManager::mainAudioSources)
        .field("deathSources", &MiniAudioManager::deathSources)
        .field("fireSources", &MiniAudioManager::fireSources)
        .field("blinkSources", &MiniAudioManager::blinkSources)
        .field("randomSourceAvailable", &MiniAudioManager::randomSourceAvailable)
        .field("randomSourceTimeMin", &MiniAudioManager::randomSourceTimeMin)
        .field("randomSourceTimeMax", &MiniAudioManager::randomSourceTimeMax)
        .field("randomSource", &MiniAudioManager::randomSource);
}

void MiniAudioManager::awake() {
    // Applied with no fade, so the audio matches the flag from the beginning; SetSoundState does
    // nothing when the state is unchanged and couldn't do it.
    gameObject().engine().audio().transitionToSnapshot(soundsAvailable ? SNAPSHOT_ON : SNAPSHOT_OFF, 0.0f);
}

void MiniAudioManager::start() {
    playlingBlinkSounds = 0;
}

float MiniAudioManager::SetSoundState(bool on) {
    if (on == soundsAvailable) {
        return 0.0f;
    }
    soundsAvailable = on;
    engine::Audio& audio = gameObject().engine().audio();
    if (!on) {
        audio.transitionToSnapshot(SNAPSHOT_OFF, SNAPSHOT_TRANSITION_SECONDS);
        return SNAPSHOT_TRANSITION_SECONDS;
    }
    audio.transitionToSnapshot(SNAPSHOT_ON, SNAPSHOT_TRANSITION_SECONDS);
    // Sources already running are left alone, since switching off changes the snapshot without
    // stopping them.
    for (const auto& ref : mainAudioSources) {
        if (engine::AudioSource* source = ref.get(); source != nullptr && !source->isPlaying()) {
            source->play();
        }
    }
    if (randomSourceAvailable) {
        // One delayed sound per switch to on: an earlier wait that has not played yet gives way.
        stopRoutine(randomRoutine_);
        randomRoutine_ = startRoutine(PlaySound());
    }
    return SNAPSHOT_TRANSITION_SECONDS;
}

engine::Routine MiniAudioManager::PlaySound() {
    engine::Random& random = engine::Random::game();
    co_await engine::WaitSeconds{random.range(randomSourceTimeMin, randomSourceTimeMax)};
    if (engine::AudioSource* source = randomSource.get()) {
        source->play();
    }
    co_await engine::WaitSeconds{random.range(randomSourceTimeMin, randomSourceTimeMax)};
}

// With all sources busy, missing or disabled, the sound is dropped rather than cutting off one
// that is playing.
void MiniAudioManager::playFirstFree(const Sources& pool) {
    for (const auto& ref : pool) {
        engine::AudioSource* source = ref.get();
        if (source != nullptr && source->isActiveAndEnabled() && !source->isPlaying()) {
            source->play();
            return;
        }
    }
}

void MiniAudioManager::PlayEnemyDeathSound() {
    playFirstFree(deathSources);
}

void MiniAudioManager::PlayFireSound() {
    playFirstFree(fireSources);
}

void MiniAudioManager::PlayBlinkSounds(int enemiesCount) {
    const int target = std::min(static_cast<int>(blinkSources.size()), enemiesCount);
    // Starts just those not yet counted: with 4 sources and 10 enemies the target is 4, and a
    // second call finds the count at 4 and starts none.
    for (int i = std::max(playlingBlinkSounds, 0); i < target; ++i) {
        if (engine::AudioSource* source = blinkSources[static_cast<std::size_t>(i)].get()) {
            source->play();
        }
    }
    playlingBlinkSounds = std::max(playlingBlinkSounds, target);
}

void MiniAudioManager::StopBlinkSounds() {
    for (const auto& ref : blinkSources) {
        if (engine::AudioSource* source = ref.get()) {
            source->stop();
        }
    }
    // Without this reset the next match would find the sources counted as started and leave them
    // silent.
    playlingBlinkSounds = 0;
}

}  // namespace skarnet
