#pragma once
// Plays through SDL2_mixer on the audio device SDL picks (SDL_AUDIODRIVER chooses the driver: "disk"
// writes the mix to a file, which is how the tests hear it). 44.1 kHz, 16-bit stereo, 48 voices. Pitch
// is played by a resampled copy of the clip, made once per clip and pitch step (a hundredth).

#include "engine/AudioBackend.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct Mix_Chunk;

namespace engine {

class MixerAudioBackend final : public AudioBackend {
public:
    // nullptr with the reason in *error when no audio device can be opened.
    [[nodiscard]] static std::unique_ptr<MixerAudioBackend> open(std::string* error);
    ~MixerAudioBackend() override;

    float loadClip(const std::string& name, const std::filesystem::path& file, std::string* error) override;
    std::uint32_t play(const std::string& clip, float volume, float pitch, bool loop) override;
    void setVolume(std::uint32_t voice, float volume) override;
    void stop(std::uint32_t voice) override;
    [[nodiscard]] bool playing(std::uint32_t voice) const override;

    static constexpr int kVoices = 48;

private:
    MixerAudioBackend() = default;
    struct Pitched {
        std::vector<std::uint8_t> samples;
        Mix_Chunk* chunk = nullptr;
    };
    [[nodiscard]] int channelOf(std::uint32_t voice) const;
    Mix_Chunk* pitched(const std::string& clip, Mix_Chunk* original, float pitch);

    std::map<std::string, Mix_Chunk*, std::less<>> clips_;
    std::map<std::pair<std::string, int>, Pitched> pitched_;
    std::array<std::uint32_t, kVoices> generation_{};
};

}  // namespace engine
