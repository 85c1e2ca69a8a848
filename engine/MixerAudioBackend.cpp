#include "engine/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 1;
constexpr int kSampleBytes = 2;  // 16-bit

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
    int rate = kRate;
    Uint16 format = AUDIO_S16SYS;
    int channels = kChannels;
    Mix_QuerySpec(&rate, &format, &channels);
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(rate, format, channels));
}

MixerAudioBackend::~MixerAudioBackend() {
    Mix_HaltChannel(-1);
    for (auto& [name, clip] : clips_) {
        release(clip);
    }
    for (auto& [key, copy] : pitched_) {
        Mix_FreeChunk(copy.chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudioBackend::release(Clip& clip) {
    for (int channel = 0; channel < kVoices; ++channel) {
        if (started_[static_cast<std::size_t>(channel)] == clip.chunk) {
            Mix_HaltChannel(channel);
            started_[static_cast<std::size_t>(channel)] = nullptr;
        }
    }
    Mix_FreeChunk(clip.chunk);
    SDL_FreeWAV(clip.wav);
    clip = Clip{};
}

float MixerAudioBackend::loadClip(const std::string& name, const std::filesystem::path& file,
                                  std::string* error) {
    const auto fail = [error](const char* reason) {
        if (error != nullptr) {
            *error = reason;
        }
        return -1.0f;
    };
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 bytes = 0;
    if (SDL_LoadWAV(file.string().c_str(), &spec, &samples, &bytes) == nullptr) {
        return fail(SDL_GetError());
    }
    Clip clip;
    if (spec.freq == rate_ && spec.format == format_ && spec.channels == channels_) {
        // Played from the file's own samples: the chunk does not own them.
        clip.chunk = Mix_QuickLoad_RAW(samples, bytes);
        clip.wav = samples;
    } else {
        SDL_FreeWAV(samples);
        clip.chunk = Mix_LoadWAV(file.string().c_str());
    }
    if (clip.chunk == nullptr) {
        SDL_FreeWAV(clip.wav);
        return fail(Mix_GetError());
    }
    if (const auto old = clips_.find(name); old != clips_.end()) {
        release(old->second);
        std::erase_if(pitched_, [&](const auto& copy) {
            if (copy.first.first != name) {
                return false;
            }
            pitchedBytes_ -= copy.second.samples.size();
            Mix_FreeChunk(copy.second.chunk);
            return true;
        });
    }
    const Uint32 length = clip.chunk->alen;
    clips_[name] = clip;
    return static_cast<float>(length) / static_cast<float>(channels_ * kSampleBytes) /
           static_cast<float>(rate_);
}

std::size_t MixerAudioBackend::clipBytes() const {
    std::size_t bytes = pitchedBytes_;
    for (const auto& [name, clip] : clips_) {
        bytes += clip.chunk->alen;
    }
    return bytes;
}

bool MixerAudioBackend::sounding(const Mix_Chunk* chunk) const {
    for (int channel = 0; channel < kVoices; ++channel) {
        if (started_[static_cast<std::size_t>(channel)] == chunk && Mix_Playing(channel) != 0) {
            return true;
        }
    }
    return false;
}

void MixerAudioBackend::dropPitchedCopies(const Mix_Chunk* keep) {
    // Least recently played first; a copy that sounds stays (the bound is passed until it ends), and so does
    // the one about to play.
    while (pitchedBytes_ > kPitchedBytes) {
        auto oldest = pitched_.end();
        for (auto it = pitched_.begin(); it != pitched_.end(); ++it) {
            if ((oldest == pitched_.end() || it->second.lastPlayed < oldest->second.lastPlayed) &&
                it->second.chunk != keep && !sounding(it->second.chunk)) {
                oldest = it;
            }
        }
        if (oldest == pitched_.end()) {
            return;
        }
        pitchedBytes_ -= oldest->second.samples.size();
        Mix_FreeChunk(oldest->second.chunk);
        pitched_.erase(oldest);
    }
}

Mix_Chunk* MixerAudioBackend::pitched(const std::string& clip, const Mix_Chunk* original, float pitch) {
    const int step = static_cast<int>(std::lround(pitch * 100.0f));
    if (step == 100) {
        return const_cast<Mix_Chunk*>(original);
    }
    const auto key = std::make_pair(clip, step);
    if (const auto found = pitched_.find(key); found != pitched_.end()) {
        found->second.lastPlayed = ++plays_;
        return found->second.chunk;
    }
    // Linear resampling of 16-bit frames: a faster speed is a higher pitch and a shorter sound.
    const double speed = step / 100.0;
    const auto channels = static_cast<std::size_t>(channels_);
    const auto* in = reinterpret_cast<const std::int16_t*>(original->abuf);
    const std::size_t frames = original->alen / (channels * kSampleBytes);
    const auto outFrames = static_cast<std::size_t>(static_cast<double>(frames) / speed);
    Pitched copy;
    copy.samples.resize(outFrames * channels * kSampleBytes);
    auto* out = reinterpret_cast<std::int16_t*>(copy.samples.data());
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double at = static_cast<double>(i) * speed;
        const auto a = std::min(static_cast<std::size_t>(at), frames - 1);
        const std::size_t b = std::min(a + 1, frames - 1);
        const double t = at - static_cast<double>(a);
        for (std::size_t c = 0; c < channels; ++c) {
            const double v = in[a * channels + c] * (1.0 - t) + in[b * channels + c] * t;
            out[i * channels + c] = static_cast<std::int16_t>(std::lround(v));
        }
    }
    copy.chunk = Mix_QuickLoad_RAW(copy.samples.data(), static_cast<Uint32>(copy.samples.size()));
    copy.lastPlayed = ++plays_;
    Mix_Chunk* chunk = copy.chunk;
    pitchedBytes_ += copy.samples.size();
    pitched_.emplace(key, std::move(copy));
    dropPitchedCopies(chunk);
    return chunk;
}

std::uint32_t MixerAudioBackend::play(const std::string& clip, float volume, float pitch, bool loop) {
    const auto found = clips_.find(clip);
    if (found == clips_.end() || found->second.chunk->alen == 0) {
        return 0;
    }
    Mix_Chunk* chunk = pitched(clip, found->second.chunk, pitch);
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kVoices) {
        return 0;  // every voice busy
    }
    started_[static_cast<std::size_t>(channel)] = chunk;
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
