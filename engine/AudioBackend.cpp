/*
 * Measures WAV files without keeping their samples and hands out voice numbers counting up from 1,
 * so timing works with no sound device.
 */
#include "engine/AudioBackend.h"

#include <SDL.h>

namespace engine {

float SilentAudioBackend::loadClip(const std::string& name, const std::filesystem::path& file,
                                   std::string* error) {
    static_cast<void>(name);
    SDL_AudioSpec wave{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(file.string().c_str(), &wave, &buffer, &length) == nullptr) {
        if (error != nullptr) {
            *error = SDL_GetError();
        }
        return -1.0f;
    }
    SDL_FreeWAV(buffer);
    // 16-bit stereo takes 16 / 8 * 2 = 4 bytes a frame, so 176400 bytes at 44100 Hz last 1 second.
    const auto frameBytes = static_cast<float>(SDL_AUDIO_BITSIZE(wave.format) / 8 * wave.channels);
    return static_cast<float>(length) / frameBytes / static_cast<float>(wave.freq);
}

std::uint32_t SilentAudioBackend::play(const std::string&, float, float, bool) {
    return next_++;
}

}  // namespace engine
