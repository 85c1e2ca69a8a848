#pragma once
// Plays through SDL2_mixer on the audio device SDL picks (SDL_AUDIODRIVER chooses the driver: "disk"
// writes the mix to a file, which is how the tests hear it); the library is opened with the first
// device. 44.1 kHz, 16-bit, 48 voices, one channel: every clip is mono and none is panned, so a stereo mix
// would only hold each sample twice (SDL spreads the mono mix over the speakers). A clip in the device's
// format plays from its file mapped into memory: its pages are the system's file cache, and a clip never
// played takes none of the process's memory; another format is converted on loading. Pitch is played by a
// resampled copy of the clip, made once per clip and pitch step (a hundredth); the copies not sounding are
// dropped, least recently played first, once together they pass kPitchedBytes. Long clips (music) are
// streamed from their files instead of held, and always play unpitched.

#include "engine/AudioBackend.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct Mix_Chunk;

namespace engine {

class MixerAudioBackend final : public AudioBackend {
public:
    // Opens the mixer library (at the first call) and the device; nullptr with the reason in *error when
    // either cannot be opened. Any thread, one call at a time and none beside SDL's other set-up calls.
    [[nodiscard]] static std::unique_ptr<MixerAudioBackend> open(std::string* error);
    ~MixerAudioBackend() override;

    float loadClip(const std::string& name, const std::filesystem::path& file, std::string* error) override;
    std::uint32_t play(const std::string& clip, float volume, float pitch, bool loop) override;
    void setVolume(std::uint32_t voice, float volume) override;
    void stop(std::uint32_t voice) override;
    [[nodiscard]] bool playing(std::uint32_t voice) const override;

    // The bytes of samples held in the process's own memory: the converted clips' and the pitched copies'
    // (a mapped or streamed clip's samples stay in its file).
    [[nodiscard]] std::size_t clipBytes() const;
    [[nodiscard]] std::size_t pitchedBytes() const { return pitchedBytes_; }
    // The device's channels (1: mono, 2: stereo).
    [[nodiscard]] int channels() const { return channels_; }

    static constexpr int kVoices = 48;
    static constexpr std::size_t kPitchedBytes = std::size_t{2} << 20;
    // Clips with more samples than this (about 12 s) are read from their files as they play, not held.
    static constexpr std::uint32_t kStreamBytes = 1u << 20;

private:
    MixerAudioBackend(int rate, std::uint16_t format, int channels)
        : rate_(rate), format_(format), channels_(channels) {}
    struct Clip {
        Mix_Chunk* chunk = nullptr;
        std::uint8_t* wav = nullptr;  // the file's samples the chunk plays from; nullptr: the chunk owns them
        // A clip in the device's format: the chunk plays from the file mapped into memory.
        void* mapping = nullptr;
        std::size_t mappingBytes = 0;
        // A streamed clip: the chunk plays these unwritten pages, the file's samples laid over them.
        void* silence = nullptr;
        std::uint32_t streamBytes = 0;
        std::uint64_t streamOffset = 0;
        std::filesystem::path file;
    };
    // Where the samples of a PCM WAV file lie, from its chunks; nullopt for anything else.
    struct WavLayout {
        int rate = 0;
        int channels = 0;
        int bits = 0;
        std::uint64_t offset = 0;
        std::uint32_t bytes = 0;
    };
    static std::optional<WavLayout> findWavData(const std::filesystem::path& file);
    [[nodiscard]] bool playsAsStored(const WavLayout& wav) const;
    [[nodiscard]] std::optional<Clip> mapped(const std::filesystem::path& file, const WavLayout& wav) const;
    [[nodiscard]] std::optional<Clip> streamed(const std::filesystem::path& file, const WavLayout& wav) const;
    struct Pitched {
        std::vector<std::uint8_t> samples;
        Mix_Chunk* chunk = nullptr;
        std::uint64_t lastPlayed = 0;
    };
    [[nodiscard]] int channelOf(std::uint32_t voice) const;
    [[nodiscard]] bool sounding(const Mix_Chunk* chunk) const;
    Mix_Chunk* pitched(const std::string& clip, const Mix_Chunk* original, float pitch);
    void dropPitchedCopies(const Mix_Chunk* keep);
    void release(Clip& clip);

    int rate_;
    std::uint16_t format_;
    int channels_;
    std::map<std::string, Clip, std::less<>> clips_;
    std::map<std::pair<std::string, int>, Pitched> pitched_;
    std::size_t pitchedBytes_ = 0;
    std::uint64_t plays_ = 0;
    std::array<std::uint32_t, kVoices> generation_{};
    std::array<const Mix_Chunk*, kVoices> started_{};  // the chunk each channel was last given
};

}  // namespace engine
