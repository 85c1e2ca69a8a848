#pragma once
// What Audio plays through: clips by name, voices by number. The mixer backend plays through SDL2_mixer;
// the silent one (no audio device, headless runs) plays nothing; tests record the calls. Voice 0 is never
// a voice ("nothing was played").

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

class AudioBackend {
public:
    AudioBackend() = default;
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;
    virtual ~AudioBackend() = default;

    // Loads a WAV file as the named clip; its length in seconds, or a negative number when it could not be
    // loaded (the reason in *error).
    virtual float loadClip(const std::string& name, const std::filesystem::path& file,
                           std::string* error) = 0;
    // volume 0..1, pitch as a speed factor (1 = as recorded).
    virtual std::uint32_t play(const std::string& clip, float volume, float pitch, bool loop) = 0;
    virtual void setVolume(std::uint32_t voice, float volume) = 0;
    virtual void stop(std::uint32_t voice) = 0;
    // False once the voice ended or was stopped (and for voices the backend never had).
    [[nodiscard]] virtual bool playing(std::uint32_t voice) const = 0;
};

// Plays nothing; clips keep their real lengths so that timing (playlists, voice limits) stays the same.
class SilentAudioBackend final : public AudioBackend {
public:
    float loadClip(const std::string& name, const std::filesystem::path& file, std::string* error) override;
    std::uint32_t play(const std::string& clip, float volume, float pitch, bool loop) override;
    void setVolume(std::uint32_t, float) override {}
    void stop(std::uint32_t) override {}
    [[nodiscard]] bool playing(std::uint32_t) const override { return true; }

private:
    std::uint32_t next_ = 1;
};

}  // namespace engine
