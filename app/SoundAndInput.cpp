/*
 * Loads the action map and the sound bank at once, but gives the audio side a function that opens
 * the device later.
 */
#include "app/SoundAndInput.h"

#include "engine/ActionMap.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/MixerAudioBackend.h"
#include "engine/SoundBank.h"

#include <memory>
#include <string>

namespace app {

void useSoundAndInput(engine::Engine& engine) {
    engine.input().setActionMap(engine::ActionMap::load(QUORVEL_INPUT_MAP));
    // The device is opened after the first frame, on the sound's loading thread.
    engine.audio().useDevice(
        []() -> std::unique_ptr<engine::AudioBackend> {
            // Nothing is captured, so this can run on another thread after useSoundAndInput has
            // returned.
            std::string error;
            auto mixer = engine::MixerAudioBackend::open(&error);
            if (!mixer) {
                engine::Log::info("No audio device, the game runs silent ({})", error);
            }
            // Null is passed on, so a missing device does not stop the program.
            return mixer;
        },
        engine::SoundBank::load(std::string(QUORVEL_AUDIO_DIR) + "/SoundBank.json"), QUORVEL_AUDIO_DIR);
}

}  // namespace app
