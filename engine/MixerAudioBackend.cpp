/*
 * Loads WAV clips under names and plays them on a fixed set of mixer channels, calling the library
 * through functions looked up at run time. Loading holds a clip in one of four ways: streamed,
 * mapped, as SDL read it, or converted; release undoes whichever was used. Playing picks the
 * clip's chunk or a resampled copy, starts a channel and notes the chunk in started_, which is
 * consulted before a clip's memory or an old copy is dropped. The voice handed back encodes
 * channel and play count, so later calls on an outdated voice do nothing. Chunks mostly point at
 * memory they do not own, so channels are halted and chunks freed before that memory goes.
 */
#include "engine/MixerAudioBackend.h"

#include "engine/SharedLibrary.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 1;
constexpr int kSampleBytes = 2;  // 16-bit

// A voice is its channel and the channel's play count, so a voice that ended is never confused with the
// next sound on the same channel.
std::uint32_t voiceOf(int channel, std::uint32_t generation) {
    // The low byte holds the channel plus one, so that 0 stays free to mean "not played". Channel
    // 4 on its third play gives (3 << 8) | 5 = 773.
    return (generation << 8) | static_cast<std::uint32_t>(channel + 1);
}

// The mixer library, opened when the first device is: it brings a chain of codec libraries (MIDI, module
// music, the compressed formats) that only sound needs, and nothing of it should delay a program's first
// frame. Opened once under the static's guard and never closed, since SDL's audio thread may still be in
// one of its mixing callbacks when the program ends.
struct MixerLibrary {
    // Must stay the first member: the initialisers below run in order of declaration and look
    // their functions up in it.
    SharedLibrary library{"libSDL2_mixer-2.0.so.0"};
    template <typename Function>
    Function* find(const char* name) {
        return library.function<Function>(name);
    }
    // decltype takes only the type from SDL_mixer.h, so the program needs no link to the library
    // itself.
    decltype(&Mix_OpenAudioDevice) openAudioDevice =
        find<decltype(Mix_OpenAudioDevice)>("Mix_OpenAudioDevice");
    decltype(&Mix_AllocateChannels) allocateChannels =
        find<decltype(Mix_AllocateChannels)>("Mix_AllocateChannels");
    decltype(&Mix_QuerySpec) querySpec = find<decltype(Mix_QuerySpec)>("Mix_QuerySpec");
    decltype(&Mix_CloseAudio) closeAudio = find<decltype(Mix_CloseAudio)>("Mix_CloseAudio");
    decltype(&Mix_QuickLoad_RAW) quickLoadRaw = find<decltype(Mix_QuickLoad_RAW)>("Mix_QuickLoad_RAW");
    decltype(&Mix_LoadWAV_RW) loadWavRw = find<decltype(Mix_LoadWAV_RW)>("Mix_LoadWAV_RW");
    decltype(&Mix_FreeChunk) freeChunk = find<decltype(Mix_FreeChunk)>("Mix_FreeChunk");
    decltype(&Mix_PlayChannelTimed) playChannelTimed =
        find<decltype(Mix_PlayChannelTimed)>("Mix_PlayChannelTimed");
    decltype(&Mix_HaltChannel) haltChannel = find<decltype(Mix_HaltChannel)>("Mix_HaltChannel");
    decltype(&Mix_Playing) playing = find<decltype(Mix_Playing)>("Mix_Playing");
    decltype(&Mix_Volume) volume = find<decltype(Mix_Volume)>("Mix_Volume");
    decltype(&Mix_RegisterEffect) registerEffect = find<decltype(Mix_RegisterEffect)>("Mix_RegisterEffect");
    decltype(&Mix_UnregisterAllEffects) unregisterAllEffects =
        find<decltype(Mix_UnregisterAllEffects)>("Mix_UnregisterAllEffects");
    // Empty when the library and every function were found.
    std::string fault;

    // Runs after every lookup above. A function added to the table must be added to this test too,
    // or a library lacking it would go unnoticed until the call.
    MixerLibrary() {
        if (!library.loaded() || !openAudioDevice || !allocateChannels || !querySpec || !closeAudio ||
            !quickLoadRaw || !loadWavRw || !freeChunk || !playChannelTimed || !haltChannel || !playing ||
            !volume || !registerEffect || !unregisterAllEffects) {
            fault = "the sound library cannot be loaded: " + library.error();
        }
    }
};

// Every backend's calls go through here; a backend exists only once the library was found.
const MixerLibrary& mixer() {
    static const MixerLibrary* const loaded = new MixerLibrary;
    return *loaded;
}

}  // namespace

// Walks the file's chunks until the samples are found. The size returned is what the header
// claims; mapped compares it with the file's real length. Whatever gives nullopt here is left to
// SDL_LoadWAV in loadClip.
std::optional<MixerAudioBackend::WavLayout> MixerAudioBackend::findWavData(
    const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.string().c_str(), "rb");
    if (f == nullptr) {
        return std::nullopt;
    }
    // Puts the little-endian bytes together by hand, whatever the machine's own order: 0x44 0xAC
    // becomes 0xAC44, which is 44100.
    const auto u16 = [](const unsigned char* p) { return static_cast<std::uint32_t>(p[0] | (p[1] << 8)); };
    const auto u32 = [&](const unsigned char* p) { return u16(p) | (u16(p + 2) << 16); };
    std::optional<WavLayout> found;
    WavLayout wav;
    bool format = false;
    unsigned char head[12];
    if (std::fread(head, 1, 12, f) == 12 && std::memcmp(head, "RIFF", 4) == 0 &&
        std::memcmp(head + 8, "WAVE", 4) == 0) {
        // The position just past what has been walked. With a 16-byte format chunk it goes from 12
        // to 20 (its header), to 36 (its body), then to 44 after the data header, which is where
        // the samples start.
        std::uint64_t at = 12;
        unsigned char chunk[8];
        while (std::fread(chunk, 1, 8, f) == 8) {
            const std::uint32_t size = u32(chunk + 4);
            at += 8;
            if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
                unsigned char fmt[16];
                if (std::fread(fmt, 1, 16, f) != 16 || u16(fmt) != 1) {
                    break;  // only plain PCM
                }
                wav.channels = static_cast<int>(u16(fmt + 2));
                wav.rate = static_cast<int>(u32(fmt + 4));
                wav.bits = static_cast<int>(u16(fmt + 14));
                format = true;
                // Chunk bodies are padded to an even length, so one of 17 bytes takes 18. The seek
                // is from the file's start, so the 16 bytes already read make no difference.
                std::fseek(f, static_cast<long>(at + size + (size & 1u)), SEEK_SET);
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                // Samples met before any format chunk cannot be interpreted, so the walk then ends
                // with nothing found.
                if (format) {
                    wav.offset = at;
                    wav.bytes = size;
                    found = wav;
                }
                break;
            } else {
                std::fseek(f, static_cast<long>(at + size + (size & 1u)), SEEK_SET);
            }
            at += size + (size & 1u);
        }
    }
    std::fclose(f);
    return found;
}

namespace {

// One play of a streamed clip: the channel's chunk is silence of the clip's length (pages never written,
// so they take no memory), and this effect puts the file's samples in its place as the mix reaches them.
struct StreamPlay {
    // Owned by this play and closed in streamDone; every play opens the file for itself.
    int fd = -1;
    std::uint64_t offset = 0;
    std::uint32_t bytes = 0;
    // The next byte to read, counted from offset and kept below bytes.
    std::uint32_t at = 0;
};

// Called while the channel is being mixed, outside the thread that called play. It touches nothing
// but its own StreamPlay, so it needs no lock, and two plays of one clip keep separate places.
void streamInto(int, void* out, int length, void* data) {
    auto* play = static_cast<StreamPlay*>(data);
    auto* into = static_cast<std::uint8_t*>(out);
    auto left = static_cast<std::size_t>(length);
    while (left > 0) {
        // Stops at the end of the samples, so that chunks following them in the file are not
        // heard.
        const std::size_t n = std::min<std::size_t>(left, play->bytes - play->at);
        const ssize_t got = ::pread(play->fd, into, n, static_cast<off_t>(play->offset + play->at));
        // On an error or a file cut short the rest of the buffer is silence; the place is not
        // advanced, so the next pass tries the same bytes again.
        if (got <= 0) {
            std::memset(into, 0, left);
            return;
        }
        into += got;
        left -= static_cast<std::size_t>(got);
        // Wraps to the start, which is how a loop goes on within one buffer: with 1000 bytes left
        // and 2048 wanted, 1000 are read, at becomes 0, and the other 1048 come from the
        // beginning.
        play->at = static_cast<std::uint32_t>((play->at + static_cast<std::size_t>(got)) % play->bytes);
    }
}

// The mixer calls this when the channel ends, is halted or loses its effects; play calls it
// directly when the effect could not be registered. It must run exactly once per StreamPlay.
void streamDone(int, void* data) {
    auto* play = static_cast<StreamPlay*>(data);
    ::close(play->fd);
    delete play;
}

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open(std::string* error) {
    const auto fail = [error](const char* step) -> std::unique_ptr<MixerAudioBackend> {
        if (error != nullptr) {
            *error = std::string(step) + ": " + SDL_GetError();
        }
        return nullptr;
    };
    if (const std::string& fault = mixer().fault; !fault.empty()) {
        if (error != nullptr) {
            *error = fault;
        }
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return fail("no audio driver");
    }
    // The buffer of 1024 frames is about 23 ms at 44.1 kHz. The final 0 allows no departure from
    // the requested format, so SDL converts where the hardware differs.
    if (mixer().openAudioDevice(kRate, AUDIO_S16SYS, kChannels, 1024, nullptr, 0) != 0) {
        // The message is taken before the subsystem is shut down, while SDL's error still tells of
        // the failed open.
        auto none = fail("no audio device");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return none;
    }
    mixer().allocateChannels(kVoices);
    int rate = kRate;
    Uint16 format = AUDIO_S16SYS;
    int channels = kChannels;
    // What the mixer really runs at decides from here on whether a clip can play as stored and how
    // long it lasts.
    mixer().querySpec(&rate, &format, &channels);
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(rate, format, channels));
}

MixerAudioBackend::~MixerAudioBackend() {
    // Halts every channel first, which also ends the streamed plays and closes their files; only
    // then can the memory below go.
    mixer().haltChannel(-1);
    for (auto& [name, clip] : clips_) {
        release(clip);
    }
    for (auto& [key, copy] : pitched_) {
        mixer().freeChunk(copy.chunk);
    }
    mixer().closeAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Halts the channels last given this chunk, frees the chunk, then the memory it pointed into; the
// other order would leave the mixer reading unmapped pages. Pitched copies of the clip are
// separate and are dropped by loadClip.
void MixerAudioBackend::release(Clip& clip) {
    for (int channel = 0; channel < kVoices; ++channel) {
        if (started_[static_cast<std::size_t>(channel)] == clip.chunk) {
            mixer().haltChannel(channel);
            started_[static_cast<std::size_t>(channel)] = nullptr;
        }
    }
    mixer().freeChunk(clip.chunk);
    SDL_FreeWAV(clip.wav);
    if (clip.silence != nullptr) {
        ::munmap(clip.silence, clip.streamBytes);
    }
    if (clip.mapping != nullptr) {
        ::munmap(clip.mapping, clip.mappingBytes);
    }
    clip = Clip{};
}

bool MixerAudioBackend::playsAsStored(const WavLayout& wav) const {
    // WAV samples are little-endian, so on a big-endian machine this is false and the clip is
    // converted.
    return wav.rate == rate_ && wav.channels == channels_ && wav.bits == 16 && format_ == AUDIO_S16LSB;
}

std::optional<MixerAudioBackend::Clip> MixerAudioBackend::mapped(const std::filesystem::path& file,
                                                                 const WavLayout& wav) const {
    const auto frame = static_cast<std::uint32_t>(channels_ * kSampleBytes);
    // Cuts a trailing partial frame: with two-byte mono frames, 1001 bytes become 1000.
    const std::uint32_t bytes = wav.bytes - wav.bytes % frame;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    void* base = MAP_FAILED;
    std::size_t length = 0;
    // A header that claims more than the file holds is refused, since touching mapped pages beyond
    // the file's end would kill the process.
    if (::fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) >= wav.offset + bytes) {
        length = static_cast<std::size_t>(info.st_size);
        // The whole file is mapped because a mapping has to start on a page boundary, which the
        // samples seldom do. It outlives the descriptor closed below.
        base = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    }
    ::close(fd);
    if (base == MAP_FAILED) {
        return std::nullopt;
    }
    // Read ahead into the file cache now (on the loading thread), so that a first play does not wait for
    // the disk in the mix; the pages count for this process only once a clip plays.
    ::madvise(base, length, MADV_WILLNEED);
    Clip clip;
    clip.chunk = mixer().quickLoadRaw(static_cast<Uint8*>(base) + wav.offset, bytes);
    if (clip.chunk == nullptr) {
        ::munmap(base, length);
        return std::nullopt;
    }
    clip.mapping = base;
    clip.mappingBytes = length;
    return clip;
}

std::optional<MixerAudioBackend::Clip> MixerAudioBackend::streamed(const std::filesystem::path& file,
                                                                   const WavLayout& wav) const {
    // Needs a length above 0, which loadClip checks before calling.
    void* silence = ::mmap(nullptr, wav.bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (silence == MAP_FAILED) {
        return std::nullopt;
    }
    Clip clip;
    clip.chunk = mixer().quickLoadRaw(static_cast<Uint8*>(silence), wav.bytes);
    if (clip.chunk == nullptr) {
        ::munmap(silence, wav.bytes);
        return std::nullopt;
    }
    clip.silence = silence;
    clip.streamBytes = wav.bytes;
    clip.streamOffset = wav.offset;
    // Kept because play opens the file again by this path, so it must stay in place while the clip
    // is loaded.
    clip.file = file;
    return clip;
}

// Returns the clip's length in seconds, or -1 on failure. An earlier clip of the same name is
// released only once the new chunk exists, so a failed load leaves it playable.
float MixerAudioBackend::loadClip(const std::string& name, const std::filesystem::path& file,
                                  std::string* error) {
    const auto fail = [error](const char* reason) {
        if (error != nullptr) {
            *error = reason;
        }
        return -1.0f;
    };
    Clip clip;
    SDL_AudioSpec loaded{};
    Uint8* samples = nullptr;
    Uint32 bytes = 0;
    const std::optional<WavLayout> wav = findWavData(file);
    std::optional<Clip> asStored;
    if (wav && wav->bytes > 0 && playsAsStored(*wav)) {
        // A failure here is not reported: the clip then goes through SDL_LoadWAV like any other.
        asStored = wav->bytes > kStreamBytes ? streamed(file, *wav) : mapped(file, *wav);
    }
    if (asStored) {
        clip = *asStored;
    } else if (SDL_LoadWAV(file.string().c_str(), &loaded, &samples, &bytes) == nullptr) {
        return fail(SDL_GetError());
    } else if (loaded.freq == rate_ && loaded.format == format_ && loaded.channels == channels_) {
        // The file's own samples as read: the chunk does not own them.
        clip.chunk = mixer().quickLoadRaw(samples, bytes);
        clip.wav = samples;
    } else {
        // The first read served only to learn the format. The mixer reads the file again and
        // converts it to the device's; the 1 makes it close the file, and this chunk owns its
        // samples.
        SDL_FreeWAV(samples);
        clip.chunk = mixer().loadWavRw(SDL_RWFromFile(file.string().c_str(), "rb"), 1);
    }
    if (clip.chunk == nullptr) {
        SDL_FreeWAV(clip.wav);
        return fail(SDL_GetError());
    }
    if (const auto old = clips_.find(name); old != clips_.end()) {
        release(old->second);
        // Copies are found by clip name, so any left behind would play the replaced sound. The
        // chunk is freed before its entry, whose samples it reads.
        std::erase_if(pitched_, [&](const auto& copy) {
            if (copy.first.first != name) {
                return false;
            }
            pitchedBytes_ -= copy.second.samples.size();
            mixer().freeChunk(copy.second.chunk);
            return true;
        });
    }
    const Uint32 length = clip.chunk->alen;
    // Copies the pointers only. Clip has no destructor that frees them, so the map's entry is now
    // the owner and release the one place that gives them up.
    clips_[name] = clip;
    // 88200 bytes in mono at 44100 Hz are 44100 frames, one second.
    return static_cast<float>(length) / static_cast<float>(channels_ * kSampleBytes) /
           static_cast<float>(rate_);
}

std::size_t MixerAudioBackend::clipBytes() const {
    std::size_t bytes = pitchedBytes_;
    for (const auto& [name, clip] : clips_) {
        bytes += clip.silence == nullptr && clip.mapping == nullptr ? clip.chunk->alen : 0;
    }
    return bytes;
}

bool MixerAudioBackend::sounding(const Mix_Chunk* chunk) const {
    for (int channel = 0; channel < kVoices; ++channel) {
        // started_ keeps a chunk after its sound has ended, so the mixer is asked as well.
        if (started_[static_cast<std::size_t>(channel)] == chunk && mixer().playing(channel) != 0) {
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
        // Nothing left that may go; the total stays over the bound until a later new copy brings
        // another attempt.
        if (oldest == pitched_.end()) {
            return;
        }
        pitchedBytes_ -= oldest->second.samples.size();
        mixer().freeChunk(oldest->second.chunk);
        pitched_.erase(oldest);
    }
}

Mix_Chunk* MixerAudioBackend::pitched(const std::string& clip, const Mix_Chunk* original, float pitch) {
    // Pitch is rounded to hundredths, which bounds the number of copies: 1.004 gives 100 and plays
    // the original, 1.26 gives 126.
    const int step = static_cast<int>(std::lround(pitch * 100.0f));
    if (step == 100) {
        return const_cast<Mix_Chunk*>(original);
    }
    const auto key = std::make_pair(clip, step);
    if (const auto found = pitched_.find(key); found != pitched_.end()) {
        // plays_ serves as a clock: the larger the value, the more recently the copy was asked
        // for.
        found->second.lastPlayed = ++plays_;
        return found->second.chunk;
    }
    // Linear resampling of 16-bit frames: a faster speed is a higher pitch and a shorter sound.
    const double speed = step / 100.0;
    const auto channels = static_cast<std::size_t>(channels_);
    const auto* in = reinterpret_cast<const std::int16_t*>(original->abuf);
    const std::size_t frames = original->alen / (channels * kSampleBytes);
    // At step 150, 44100 frames become 29400.
    const auto outFrames = static_cast<std::size_t>(static_cast<double>(frames) / speed);
    Pitched copy;
    copy.samples.resize(outFrames * channels * kSampleBytes);
    auto* out = reinterpret_cast<std::int16_t*>(copy.samples.data());
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double at = static_cast<double>(i) * speed;
        // Both neighbours are held to the last frame, so the end of the clip blends with itself
        // instead of reading past it. At speed 1.5, output frame 1 falls at 1.5 and is the mean of
        // input frames 1 and 2.
        const auto a = std::min(static_cast<std::size_t>(at), frames - 1);
        const std::size_t b = std::min(a + 1, frames - 1);
        const double t = at - static_cast<double>(a);
        for (std::size_t c = 0; c < channels; ++c) {
            const double v = in[a * channels + c] * (1.0 - t) + in[b * channels + c] * t;
            // A weighted mean lies between its two samples, so it fits 16 bits without clamping.
            out[i * channels + c] = static_cast<std::int16_t>(std::lround(v));
        }
    }
    // The chunk points into the vector's buffer. Moving the vector into the map keeps that buffer,
    // but resizing it afterwards would leave the chunk dangling.
    copy.chunk = mixer().quickLoadRaw(copy.samples.data(), static_cast<Uint32>(copy.samples.size()));
    copy.lastPlayed = ++plays_;
    Mix_Chunk* chunk = copy.chunk;
    pitchedBytes_ += copy.samples.size();
    pitched_.emplace(key, std::move(copy));
    // The new copy is not on a channel yet, so it has to be named to be spared.
    dropPitchedCopies(chunk);
    return chunk;
}

// Returns the voice, or 0 when nothing was started: an unknown or empty clip, no free channel, or
// a streamed file that cannot be opened.
std::uint32_t MixerAudioBackend::play(const std::string& clip, float volume, float pitch, bool loop) {
    const auto found = clips_.find(clip);
    if (found == clips_.end() || found->second.chunk->alen == 0) {
        return 0;
    }
    const Clip& held = found->second;
    // A streamed clip plays as recorded (music is never pitched).
    Mix_Chunk* chunk = held.silence != nullptr ? held.chunk : pitched(clip, held.chunk, pitch);
    int channel = -1;
    if (held.silence != nullptr) {
        // The effect goes on a free channel before the chunk starts there, so no pass mixes it without.
        channel = 0;
        while (channel < kVoices && mixer().playing(channel) != 0) {
            ++channel;
        }
        if (channel == kVoices) {
            return 0;
        }
        const int fd = ::open(held.file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return 0;
        }
        // The descriptor belongs to the stream from here on, so the failure paths below close it
        // through streamDone.
        auto* stream = new StreamPlay{fd, held.streamOffset, held.streamBytes, 0};
        if (mixer().registerEffect(channel, streamInto, streamDone, stream) == 0) {
            streamDone(channel, stream);
            return 0;
        }
        if (mixer().playChannelTimed(channel, chunk, loop ? -1 : 0, -1) != channel) {
            // Removing the effect makes the mixer call streamDone, so the stream must not be
            // deleted here as well.
            mixer().unregisterAllEffects(channel);
            return 0;
        }
    } else {
        // Channel -1 lets the mixer choose a free one; a loop count of -1 repeats without end, and
        // the last -1 sets no time limit.
        channel = mixer().playChannelTimed(-1, chunk, loop ? -1 : 0, -1);
    }
    if (channel < 0 || channel >= kVoices) {
        return 0;  // every voice busy
    }
    started_[static_cast<std::size_t>(channel)] = chunk;
    // Volume belongs to the channel and would otherwise carry over from its previous sound. 0.5
    // gives 64 of 128.
    mixer().volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    // Raising the count makes every earlier voice of this channel outdated.
    const std::uint32_t generation = ++generation_[static_cast<std::size_t>(channel)];
    return voiceOf(channel, generation);
}

int MixerAudioBackend::channelOf(std::uint32_t voice) const {
    // Undoes voiceOf: 773 has 5 in its low byte, so channel 4, and is current only while that
    // channel's count is 3. Voice 0 gives channel -1 and is rejected.
    const int channel = static_cast<int>(voice & 0xFFu) - 1;
    if (channel < 0 || channel >= kVoices || generation_[static_cast<std::size_t>(channel)] != (voice >> 8)) {
        return -1;
    }
    return channel;
}

void MixerAudioBackend::setVolume(std::uint32_t voice, float volume) {
    if (const int channel = channelOf(voice); channel >= 0) {
        mixer().volume(channel,
                       static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    }
}

void MixerAudioBackend::stop(std::uint32_t voice) {
    if (const int channel = channelOf(voice); channel >= 0) {
        mixer().haltChannel(channel);
    }
}

bool MixerAudioBackend::playing(std::uint32_t voice) const {
    const int channel = channelOf(voice);
    // The count does not change when a sound ends, so a matching voice may already be silent and
    // the mixer has the last word.
    return channel >= 0 && mixer().playing(channel) != 0;
}

}  // namespace engine
