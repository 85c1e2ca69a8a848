#include "app/SoundAndInput.h"

#include "engine/ActionMap.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/MixerAudioBackend.h"
#include "engine/SoundBank.h"

#include <string>

namespace app {

void useSoundAndInput(engine::Engine& engine) {
    engine.input().setActionMap(engine::ActionMap::load(QUORVEL_INPUT_MAP));
    engine::Audio& audio = engine.audio();
    std::string error;
    if (auto mixer = engine::MixerAudioBackend::open(&error)) {
        audio.setBackend(std::move(mixer));
    } else {
        engine::Log::info("No audio device, the game runs silent ({})", error);
    }
    audio.useBank(engine::SoundBank::load(std::string(QUORVEL_AUDIO_DIR) + "/SoundBank.json"),
                  QUORVEL_AUDIO_DIR);
}

}  // namespace app
