#include "engine/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

// A voice is its channel and the channel's play count, so a voice that ended is never confused with the
// next sound on the same channel.
std::uint32_t voiceOf(int channel, std::uint32_t generation) {
    return (generation << 8) | static_cast<std::uint32_t>(channel + 1);
}

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open(std::string* error) {
    const auto fail = [error](const char* step) -> std::unique_ptr<MixerAudioBackend> {
        if (error != nullptr) {
            *error = std::string(step) + ": " + SDL_GetError();
        }
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return fail("no audio driver");
    }
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, kChannels, 1024, nullptr, 0) != 0) {
        auto none = fail("no audio device");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return none;
    }
    Mix_AllocateChannels(kVoices);
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend());
}

MixerAudioBackend::~MixerAudioBackend() {
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : clips_) {
        Mix_FreeChunk(chunk);
    }
    for (auto& [key, copy] : pitched_) {
        Mix_FreeChunk(copy.chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

float MixerAudioBackend::loadClip(const std::string& name, const std::filesystem::path& file,
                                  std::string* error) {
    Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
    if (chunk == nullptr) {
        if (error != nullptr) {
            *error = Mix_GetError();
        }
        return -1.0f;
    }
    if (const auto old = clips_.find(name); old != clips_.end()) {
        Mix_FreeChunk(old->second);
    }
    clips_[name] = chunk;
    // Chunks are converted to the device's format on loading.
    return static_cast<float>(chunk->alen) / static_cast<float>(kChannels * 2) / static_cast<float>(kRate);
}

Mix_Chunk* MixerAudioBackend::pitched(const std::string& clip, Mix_Chunk* original, float pitch) {
    const int step = static_cast<int>(std::lround(pitch * 100.0f));
    if (step == 100) {
        return original;
    }
    const auto key = std::make_pair(clip, step);
    if (const auto found = pitched_.find(key); found != pitched_.end()) {
        return found->second.chunk;
    }
    // Linear resampling of 16-bit stereo frames: a faster speed is a higher pitch and a shorter sound.
    const double speed = step / 100.0;
    const auto* in = reinterpret_cast<const std::int16_t*>(original->abuf);
    const std::size_t frames = original->alen / (kChannels * 2);
    const auto outFrames = static_cast<std::size_t>(static_cast<double>(frames) / speed);
    Pitched copy;
    copy.samples.resize(outFrames * kChannels * 2);
    auto* out = reinterpret_cast<std::int16_t*>(copy.samples.data());
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double at = static_cast<double>(i) * speed;
        const auto a = std::min(static_cast<std::size_t>(at), frames - 1);
        const std::size_t b = std::min(a + 1, frames - 1);
        const double t = at - static_cast<double>(a);
        for (int c = 0; c < kChannels; ++c) {
            const double v = in[a * kChannels + static_cast<std::size_t>(c)] * (1.0 - t) +
                             in[b * kChannels + static_cast<std::size_t>(c)] * t;
            out[i * kChannels + static_cast<std::size_t>(c)] = static_cast<std::int16_t>(std::lround(v));
        }
    }
    copy.chunk = Mix_QuickLoad_RAW(copy.samples.data(), static_cast<Uint32>(copy.samples.size()));
    Mix_Chunk* chunk = copy.chunk;
    pitched_.emplace(key, std::move(copy));
    return chunk;
}

std::uint32_t MixerAudioBackend::play(const std::string& clip, float volume, float pitch, bool loop) {
    const auto found = clips_.find(clip);
    if (found == clips_.end() || found->second->alen == 0) {
        return 0;
    }
    Mix_Chunk* chunk = pitched(clip, found->second, pitch);
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kVoices) {
        return 0;  // every voice busy
    }
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    const std::uint32_t generation = ++generation_[static_cast<std::size_t>(channel)];
    return voiceOf(channel, generation);
}

int MixerAudioBackend::channelOf(std::uint32_t voice) const {
    const int channel = static_cast<int>(voice & 0xFFu) - 1;
    if (channel < 0 || channel >= kVoices || generation_[static_cast<std::size_t>(channel)] != (voice >> 8)) {
        return -1;
    }
    return channel;
}

void MixerAudioBackend::setVolume(std::uint32_t voice, float volume) {
    if (const int channel = channelOf(voice); channel >= 0) {
        Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    }
}

void MixerAudioBackend::stop(std::uint32_t voice) {
    if (const int channel = channelOf(voice); channel >= 0) {
        Mix_HaltChannel(channel);
    }
}

bool MixerAudioBackend::playing(std::uint32_t voice) const {
    const int channel = channelOf(voice);
    return channel >= 0 && Mix_Playing(channel) != 0;
}

}  // namespace engine
