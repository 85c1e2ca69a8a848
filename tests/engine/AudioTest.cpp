#include "Probe.h"

#include "engine/Audio.h"
#include "engine/AudioSource.h"
#include "engine/MixerAudioBackend.h"
#include "engine/SoundBank.h"

#include "support/TestFolder.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::Audio;
using engine::SoundBank;
using Lines = std::vector<std::string>;

// Writes down what Audio asks of a backend; every clip lasts as long as the test says.
class RecordingAudioBackend final : public engine::AudioBackend {
public:
    RecordingAudioBackend(Lines& calls, std::map<std::string, float> lengths)
        : calls_(calls), lengths_(std::move(lengths)) {}

    float loadClip(const std::string& name, const std::filesystem::path&, std::string*) override {
        const auto it = lengths_.find(name);
        return it == lengths_.end() ? 1.0f : it->second;
    }
    std::uint32_t play(const std::string& clip, float volume, float pitch, bool loop) override {
        calls_.push_back(fmt::format("play {} v{:.2f} p{:.2f}{}", clip, volume, pitch, loop ? " loop" : ""));
        live_[next_] = clip;
        return next_++;
    }
    void setVolume(std::uint32_t voice, float volume) override {
        calls_.push_back(fmt::format("volume {} {:.2f}", live_[voice], volume));
    }
    void stop(std::uint32_t voice) override {
        calls_.push_back(fmt::format("stop {}", live_[voice]));
        live_.erase(voice);
    }
    [[nodiscard]] bool playing(std::uint32_t voice) const override { return live_.count(voice) != 0; }

private:
    Lines& calls_;
    std::map<std::string, float> lengths_;
    std::map<std::uint32_t, std::string> live_;
    std::uint32_t next_ = 1;
};

constexpr const char* kBank = R"({
  "buses": { "sfx": 1.0, "music": 0.5 },
  "snapshots": { "On": { "sfx": 1.0, "music": 0.5 }, "Off": { "sfx": 0.0, "music": 0.0 } },
  "groups": {
    "Orb":   { "clips": ["orb_a", "orb_b", "orb_c"], "order": "inOrder", "voices": 2 },
    "Spark": { "clips": ["spark_a", "spark_b", "spark_c"], "pitch": [0.9, 1.1], "volume": [0.5, 1.0] },
    "Hum":   { "clips": ["hum"], "loop": true, "voices": 1 }
  },
  "playlists": { "Run": { "tracks": ["song_a", "song_b"], "crossFade": 2.0, "loop": true } },
  "events": {
    "OnGameStart": [ { "do": "playlist", "name": "Run" }, { "do": "play", "group": "Hum" },
                     { "do": "volume", "group": "Hum", "volume": 0.0 }, { "do": "fade", "group": "Hum", "volume": 1.0, "time": 2.0 } ],
    "OnGameOver":  [ { "do": "stopPlaylist", "time": 1.0 }, { "do": "snapshot", "name": "Off", "time": 1.0 } ]
  }
})";

class AudioTest : public testing::Test {
public:
    AudioTest() {
        audio.setBackend(std::make_unique<RecordingAudioBackend>(
            calls, std::map<std::string, float>{{"song_a", 10.0f}, {"song_b", 10.0f}, {"orb_a", 0.5f}}));
        audio.useBank(SoundBank::parse(kBank, "bank.json"), "/nowhere");
    }
    Lines take() { return std::exchange(calls, {}); }
    void run(float seconds, float step = 0.25f) {
        for (float t = 0; t < seconds - 1e-4f; t += step) {
            audio.update(step);
        }
    }

    Lines calls;
    Audio audio;
};

TEST_F(AudioTest, EventsStartFadeAndStopGroupsAndMusicThroughTheBuses) {
    audio.fireEvent("OnGameStart");
    // The music bus halves the song; the hum starts, is muted and fades up over 2 s without restarting.
    EXPECT_EQ(take(), (Lines{"play song_a v0.50 p1.00", "play hum v1.00 p1.00 loop"}));
    audio.update(0.0f);
    EXPECT_EQ(take(), (Lines{"volume hum 0.00"}));
    run(1.0f, 1.0f);
    EXPECT_EQ(take(), (Lines{"volume hum 0.50"}));
    run(1.0f, 1.0f);
    EXPECT_EQ(take(), (Lines{"volume hum 1.00"}));
    EXPECT_TRUE(audio.isGroupPlaying("Hum"));

    audio.fireEvent("OnGameOver");
    run(0.5f, 0.5f);
    // The song fades out on its own fade and the bus; the hum only on the bus (snapshot Off over 1 s).
    EXPECT_EQ(take(), (Lines{"volume hum 0.50", "volume song_a 0.12"}));
    run(0.5f, 0.5f);
    EXPECT_EQ(take(), (Lines{"volume hum 0.00", "stop song_a"}));
    EXPECT_EQ(audio.currentTrack(), "");
    EXPECT_FLOAT_EQ(audio.busVolume("sfx"), 0.0f);
    EXPECT_TRUE(audio.isGroupPlaying("Hum")) << "a snapshot silences; it stops nothing";
}

TEST_F(AudioTest, GroupsPickVariationsWithinTheirRangesAndKeepTheirVoiceLimit) {
    for (int i = 0; i < 3; ++i) {
        audio.playGroup("Orb");
    }
    // In order; the third voice makes the first (oldest) stop.
    EXPECT_EQ(take(), (Lines{"play orb_a v1.00 p1.00", "play orb_b v1.00 p1.00", "stop orb_a",
                             "play orb_c v1.00 p1.00"}));
    std::string previous;
    for (int i = 0; i < 40; ++i) {
        audio.playGroup("Spark");
        const std::string call = take().back();
        const std::string clip = call.substr(5, 7);
        EXPECT_NE(clip, previous) << "the same variation twice running";
        previous = clip;
        const float volume = std::stof(call.substr(call.find(" v") + 2, 4));
        const float pitch = std::stof(call.substr(call.find(" p") + 2, 4));
        EXPECT_GE(volume, 0.5f);
        EXPECT_LE(volume, 1.0f);
        EXPECT_GE(pitch, 0.9f);
        EXPECT_LE(pitch, 1.1f);
        audio.stopGroup("Spark");
        take();
    }
    // A voice ends by itself after its clip's length (at its pitch).
    audio.stopAll();
    take();
    audio.playGroup("Orb", 1.0f, 2.0f);  // orb_a, 0.5 s long, takes 0.25 s at twice the speed
    run(0.125f, 0.125f);
    EXPECT_TRUE(audio.isGroupPlaying("Orb"));
    run(0.125f, 0.125f);
    EXPECT_FALSE(audio.isGroupPlaying("Orb"));
}

TEST_F(AudioTest, PlaylistTracksCrossFade) {
    audio.playPlaylist("Run");
    take();
    run(8.0f, 0.5f);
    EXPECT_EQ(audio.currentTrack(), "song_b");
    const Lines at8 = take();
    EXPECT_NE(std::find(at8.begin(), at8.end(), "play song_b v0.50 p1.00"), at8.end());
    run(2.0f, 0.5f);
    const Lines at10 = take();
    EXPECT_NE(std::find(at10.begin(), at10.end(), "stop song_a"), at10.end());
    EXPECT_NE(std::find(at10.begin(), at10.end(), "volume song_b 0.50"), at10.end()) << "faded fully in";
    // Playing the playlist that plays changes nothing; it loops back to the first song.
    audio.playPlaylist("Run");
    EXPECT_TRUE(take().empty());
    run(10.0f, 0.5f);
    EXPECT_EQ(audio.currentTrack(), "song_a");
}

TEST_F(AudioTest, MuteSilencesEverythingAndUnknownNamesAreLoggedOnce) {
    enginetest::LogCapture log;
    audio.playGroup("Hum");
    take();
    audio.setMuted(true);
    EXPECT_EQ(take(), (Lines{"volume hum 0.00"}));
    audio.setMuted(false);
    EXPECT_EQ(take(), (Lines{"volume hum 1.00"}));
    audio.fireEvent("NoSuchEvent");
    audio.fireEvent("NoSuchEvent");
    EXPECT_FALSE(audio.playGroup("NoSuchGroup"));
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 2u);
}

TEST(SoundBankTest, BadBanksNameTheFileAndThePath) {
    const std::vector<std::pair<const char*, const char*>> cases{
        {R"({"groups": {"A": {"clips": []}}})", "bank.json: /groups/A/clips: expected a list of names"},
        {R"({"buses": {"sfx": 1}, "groups": {"A": {"clips": ["a"], "pitch": [1.2, 0.8]}}})",
         "/groups/A/pitch: the highest is below"},
        {R"({"groups": {"A": {"clips": ["a"], "bus": "loud"}}})", "/groups/A/bus: no bus named 'loud'"},
        {R"({"buses": {"sfx": 1}, "events": {"E": [{"do": "jump"}]}})",
         "/events/E/0/do: unknown step 'jump'"},
        {R"({"buses": {"sfx": 1}, "events": {"E": [{"do": "play", "group": "B"}]}})",
         "/events/E/0/group: no group named 'B'"},
        {R"({"buses": {"sfx": 1}, "snapshots": {"S": {"sfx": 2}}})",
         "/snapshots/S/sfx: expected a number from 0 to 1"},
        {R"({"buses": {"sfx": 1}, "sounds": {}})", "bank.json: /sounds: unknown field"},
        {R"({"buses": {"sfx": 1E400}})", "bank.json: number overflow (at byte 22"},
        {R"({"buses": {"sfx": 1}, "groups": {"A": {"clips": ["a"], "voices": 1e30}}})",
         "bank.json: /groups/A/voices: expected a number from 1 to 32"},
        {"[", "bank.json: parse error at line 1, column 2"},
    };
    for (const auto& [json, message] : cases) {
        try {
            (void)SoundBank::parse(json, "bank.json");
            ADD_FAILURE() << "accepted: " << json;
        } catch (const engine::SoundBankError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // The shipped bank parses, and every group the audio director names is in it.
    const SoundBank shipped = SoundBank::load(QUORVEL_CONTENT_DIR "/audio/SoundBank.json");
    EXPECT_NE(shipped.group("OrbCollected"), nullptr);
    EXPECT_NE(shipped.snapshot("SoundOff"), nullptr);
}

class AudioSourceTest : public enginetest::EngineFixture {};

TEST_F(AudioSourceTest, PlaysStopsAndStopsWhenDisabled) {
    Lines calls;
    engine.audio().setBackend(std::make_unique<RecordingAudioBackend>(calls, std::map<std::string, float>{}));
    engine.audio().useBank(SoundBank::parse(kBank, "bank.json"), "/nowhere");
    engine::GameObject& o = engine::GameObject::create("gun");
    auto& source = o.addComponent<engine::AudioSource>("spark_a", "sfx");
    source.setVolume(0.5f);
    source.play();
    EXPECT_TRUE(source.isPlaying());
    driver.runFor(0.5);
    EXPECT_TRUE(source.isPlaying());
    driver.runFor(0.6);
    EXPECT_FALSE(source.isPlaying()) << "a clip of 1 s ends by itself";
    source.loop = true;
    source.play();
    source.setEnabled(false);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(calls, (Lines{"play spark_a v0.50 p1.00", "stop spark_a", "play spark_a v0.50 p1.00 loop",
                            "stop spark_a"}));
}

// A device given with useDevice is opened, on the loading thread, once the first frame is drawn (the first
// update) and not before; a sound asked for earlier waits for it and plays through it. A device replaced or
// no longer wanted before then is never opened, and one that cannot be opened leaves the sound silent.
TEST(AudioDevice, OpensOnTheLoadingThreadAfterTheFirstFrame) {
    enum class Before { Nothing, Sound, OtherBackend, Gone, NoDevice };
    struct Case {
        const char* name;
        Before before;
        int opens;     // how often the device is opened in all
        Lines sounds;  // what the device's backend was asked to play
    };
    const std::vector<Case> cases{
        {"a frame, then a sound", Before::Nothing, 1, {"play orb_a v1.00 p1.00"}},
        {"a sound before the first frame", Before::Sound, 1, {"play orb_a v1.00 p1.00"}},
        {"another backend set first", Before::OtherBackend, 0, {}},
        {"the sound gone first", Before::Gone, 0, {}},
        {"no device", Before::NoDevice, 1, {}},
    };
    const std::thread::id mainThread = std::this_thread::get_id();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines calls;
        Lines other;
        std::atomic<int> opens = 0;
        std::thread::id openedOn;
        auto audio = std::make_unique<Audio>();
        audio->useDevice(
            [&]() -> std::unique_ptr<engine::AudioBackend> {
                ++opens;
                openedOn = std::this_thread::get_id();
                if (c.before == Before::NoDevice) {
                    return nullptr;
                }
                return std::make_unique<RecordingAudioBackend>(calls, std::map<std::string, float>{});
            },
            SoundBank::parse(kBank, "bank.json"), "/nowhere");
        audio->setBusVolume("sfx", 0.5f);
        audio->setBusVolume("sfx", 1.0f);
        EXPECT_EQ(opens, 0) << "opened before the first frame was drawn";
        switch (c.before) {
            case Before::Sound:
                EXPECT_TRUE(audio->playGroup("Orb"));
                EXPECT_EQ(opens, 1);
                break;
            case Before::OtherBackend:
                audio->setBackend(
                    std::make_unique<RecordingAudioBackend>(other, std::map<std::string, float>{}));
                audio->useBank(SoundBank::parse(kBank, "bank.json"), "/nowhere");
                break;
            case Before::Gone:
                audio.reset();
                break;
            default:
                break;
        }
        if (audio != nullptr) {
            audio->update(1.0f / 60.0f);
            // The frame's end starts the opening, without a sound asking for it.
            for (int i = 0; i < 10000 && opens == 0 && c.before != Before::OtherBackend; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_EQ(opens, c.opens);
            audio->waitForClips();
            if (c.before == Before::Nothing) {
                EXPECT_TRUE(audio->playGroup("Orb"));
            }
            if (c.before == Before::NoDevice) {
                EXPECT_FALSE(audio->playGroup("Orb")) << "no clip loads from /nowhere without a device";
                EXPECT_NE(dynamic_cast<engine::SilentAudioBackend*>(&audio->backend()), nullptr);
            }
        }
        EXPECT_EQ(opens, c.opens);
        if (opens > 0) {
            EXPECT_NE(openedOn, mainThread);
        }
        EXPECT_EQ(calls, c.sounds);
        if (c.before == Before::OtherBackend) {
            audio->playGroup("Orb");
            EXPECT_EQ(other, (Lines{"play orb_a v1.00 p1.00"}));
        }
    }
}

TEST(MixerPlayback, NoAudioDeviceIsAnErrorToReportNotACrash) {
    SDL_setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    std::string error;
    EXPECT_EQ(engine::MixerAudioBackend::open(&error), nullptr);
    EXPECT_NE(error.find("nosuchdriver"), std::string::npos) << error;
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Clips that cannot be loaded leave their groups silent instead of failing.
    Audio audio;
    audio.useBank(SoundBank::parse(kBank, "bank.json"), "/nowhere");
    EXPECT_FALSE(audio.playGroup("Orb"));
}

// 440 Hz at half scale, 44.1 kHz mono, as the synthesiser writes its clips (0.5 s unless said).
std::vector<std::int16_t> writeTone(const std::filesystem::path& wav, std::size_t samples = 22050) {
    std::vector<std::int16_t> pcm(samples);
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<std::int16_t>(
            16383.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * static_cast<double>(i) / 44100.0));
    }
    std::ofstream f(wav, std::ios::binary);
    const auto u32 = [&f](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&f](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    f.write("RIFF", 4), u32(36 + bytes), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(44100),
        u32(88200);
    u16(2), u16(16), f.write("data", 4), u32(bytes);
    f.write(reinterpret_cast<const char*>(pcm.data()), bytes);
    return pcm;
}

// A real playback: SDL's disk driver writes the mix to a file (16-bit frames of the device's channels),
// which must hold the clip's samples as they are in its file, each once, and nothing else. A short clip
// plays from its file mapped into memory and a long one (music) is read from its file as it plays: neither
// is held in the process's own memory.
TEST(MixerPlayback, AClipPlayedThroughTheDiskDriverLandsInItsOutputSampleForSample) {
    struct Case {
        const char* name;
        std::size_t samples;
    };
    const std::vector<Case> cases{{"mapped", 22050}, {"streamed", 13 * 44100 + 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = testing_support::freshTestFolder("audio");
        const auto wav = folder / "tone.wav";
        const auto out = folder / "mix.raw";
        const std::vector<std::int16_t> pcm = writeTone(wav, c.samples);
        SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
        SDL_setenv("SDL_DISKAUDIOFILE", out.string().c_str(), 1);
        SDL_setenv("SDL_DISKAUDIODELAY", "0", 1);
        int channels = 0;
        {
            std::string error;
            auto mixer = engine::MixerAudioBackend::open(&error);
            ASSERT_NE(mixer, nullptr) << error;
            channels = mixer->channels();
            EXPECT_NEAR(mixer->loadClip("tone", wav, &error), static_cast<float>(c.samples) / 44100.0f, 1e-3f)
                << error;
            EXPECT_EQ(mixer->clipBytes(), 0u);
            const std::uint32_t voice = mixer->play("tone", 1.0f, 1.0f, false);
            ASSERT_NE(voice, 0u);
            for (int i = 0; i < 20000 && mixer->playing(voice); ++i) {
                SDL_Delay(1);
            }
            EXPECT_FALSE(mixer->playing(voice));
            SDL_Delay(20);
        }
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        EXPECT_EQ(channels, 1);
        std::ifstream in(out, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        // The tone starts with a zero sample: it starts at the first sample that is not silent, less one.
        const auto sounding =
            std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
        ASSERT_NE(sounding, samples.end())
            << "the output holds only silence (" << samples.size() << " samples)";
        const auto start = static_cast<std::size_t>(sounding - samples.begin()) - 1;
        ASSERT_LE(start + pcm.size(), samples.size());
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), samples.begin() + static_cast<std::ptrdiff_t>(start)));
        EXPECT_TRUE(std::all_of(samples.begin() + static_cast<std::ptrdiff_t>(start + pcm.size()),
                                samples.end(), [](std::int16_t s) { return s == 0; }));
    }
}

// Each pitch step makes a copy of the clip; the copies that do not sound are dropped beyond the bound,
// and a dropped pitch plays again (from a new copy).
TEST(MixerPlayback, PitchedCopiesStayWithinTheirBound) {
    const std::filesystem::path folder = testing_support::freshTestFolder("audio");
    const auto wav = folder / "tone.wav";
    writeTone(wav);
    std::string error;
    auto mixer = engine::MixerAudioBackend::open(&error);
    ASSERT_NE(mixer, nullptr) << error;
    ASSERT_GT(mixer->loadClip("tone", wav, &error), 0.0f) << error;
    std::size_t made = 0;
    for (int step = 60; step <= 140; ++step) {
        const std::uint32_t voice = mixer->play("tone", 1.0f, static_cast<float>(step) / 100.0f, false);
        ASSERT_NE(voice, 0u) << step;
        mixer->stop(voice);
        made += step == 100 ? 0 : static_cast<std::size_t>(44100.0 * 100.0 / step);
        EXPECT_LE(mixer->pitchedBytes(), engine::MixerAudioBackend::kPitchedBytes) << step;
    }
    EXPECT_GT(made, engine::MixerAudioBackend::kPitchedBytes);
    EXPECT_GT(mixer->pitchedBytes(), 0u);
    EXPECT_NE(mixer->play("tone", 1.0f, 0.6f, false), 0u);
}

}  // namespace
