#pragma once
// MiniAudioManager: the mini-game's sound. It plays the scene's plain audio sources (pools of shot, enemy
// death and blink sounds, continuous sounds, a delayed extra sound) on the mixer's "mini" bus and switches
// the whole mix on or off with the mixer snapshots "SnapshotOn" and "SnapshotOff". The main game's audio
// director plays no part here.
//
// The mixer is put in the state of soundsAvailable at creation, at once: the flag and what is heard never
// disagree, whichever state the main game left the mixer in.

#include "engine/AudioSource.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/RoutineHandle.h"

#include <string_view>
#include <vector>

namespace engine {
class TypeRegistry;
}

namespace skarnet {

class MiniAudioManager : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    static constexpr std::string_view SNAPSHOT_ON = "SnapshotOn";
    static constexpr std::string_view SNAPSHOT_OFF = "SnapshotOff";
    static constexpr float SNAPSHOT_TRANSITION_SECONDS = 0.5f;

    using Sources = std::vector<engine::ComponentRef<engine::AudioSource>>;

    bool soundsAvailable = false;
    Sources mainAudioSources;
    Sources deathSources;
    Sources fireSources;
    Sources blinkSources;
    int playlingBlinkSounds = 0;
    bool randomSourceAvailable = false;
    float randomSourceTimeMin = 4.0f;
    float randomSourceTimeMax = 9.0f;
    engine::ComponentRef<engine::AudioSource> randomSource;

    // Seconds the caller should wait for the mix to fade: 0 when the state is already the asked one
    // (nothing changes), else SNAPSHOT_TRANSITION_SECONDS.
    float SetSoundState(bool on);
    // The first free source of the pool (active, enabled, not playing) plays; none free, no sound.
    void PlayEnemyDeathSound();
    void PlayFireSound();
    // Blink sources from playlingBlinkSounds up to min(sources, enemiesCount) - 1 start.
    void PlayBlinkSounds(int enemiesCount);
    void StopBlinkSounds();
    // Waits a random time in [min, max], plays randomSource once, waits again.
    engine::Routine PlaySound();

    void awake() override;
    void start() override;

private:
    static void playFirstFree(const Sources& pool);
    engine::RoutineHandle randomRoutine_;
};

}  // namespace skarnet
