// Listens to the game's sound by numbers:
//   listen_run <built audio folder> [<mix file>]
// 1. Every clip the sound bank names: its length, peak and RMS (dB below full scale), and the level it
//    sounds at in the mix (its group's bus, or its playlist's).
// 2. One scripted run played by the audio director through SDL_mixer on SDL's disk driver, which writes
//    the device's mix to a file (16-bit, 44.1 kHz, the device's channels): menu music, the run's music,
//    dashes, chained dashes, pick-ups, a multiplier, the shield, a hit, a laser's loop, button clicks, the
//    death, the game-over sting and the game-over screen's music, then the next run. The frames are paced in
//    real time, as the device plays. The mix's peak and RMS, and its loudness per second, are printed.
// Fails (exit 1) when the run's mix is silent or reaches full scale (clips), or the game-over screen is.

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/MixerAudioBackend.h"
#include "engine/SoundBank.h"
#include "engine/Time.h"
#include "level/SegmentBase.h"
#include "run/AudioManager.h"
#include "run/DashPositionBase.h"
#include "run/EventsController.h"
#include "world/ObstacleBase.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kFullScale = 32768.0;
// The game-over screen lasts from the death (9.5 s) to here; its music has come in from 3 s after the death.
constexpr double kHubEnd = 17.0;
constexpr double kHubMusicFrom = 12.5;

struct Level {
    double peak = 0.0;  // 0..1 of full scale
    double rms = 0.0;
    std::size_t samples = 0;
};

double decibels(double amplitude) {
    return amplitude > 0.0 ? 20.0 * std::log10(amplitude) : -120.0;
}

Level measure(const std::vector<std::int16_t>& pcm, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    Level level;
    double energy = 0.0;
    to = std::min(to, pcm.size());
    for (std::size_t i = from; i < to; ++i) {
        const double s = pcm[i] / kFullScale;
        level.peak = std::max(level.peak, std::abs(s));
        energy += s * s;
    }
    level.samples = to > from ? to - from : 0;
    level.rms = level.samples > 0 ? std::sqrt(energy / static_cast<double>(level.samples)) : 0.0;
    return level;
}

// The samples of a 16-bit PCM WAV file (the synthesiser's: mono, 44.1 kHz).
std::vector<std::int16_t> readWav(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::int16_t> pcm;
    if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0) {
        return pcm;
    }
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        std::uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            const std::size_t n = std::min<std::size_t>(size, bytes.size() - at - 8) / 2;
            pcm.resize(n);
            std::memcpy(pcm.data(), bytes.data() + at + 8, n * 2);
            break;
        }
        at += 8 + size;
    }
    return pcm;
}

void printClips(const engine::SoundBank& bank, const fs::path& folder) {
    std::map<std::string, float> busOf;
    for (const engine::BusVolume& bus : bank.buses) {
        busOf[bus.bus] = bus.volume;
    }
    std::map<std::string, std::string> usedBy;
    std::map<std::string, double> mixGain;
    for (const engine::SoundGroup& group : bank.groups) {
        for (const std::string& clip : group.clips) {
            usedBy.emplace(clip, fmt::format("{} ({})", group.name, group.bus));
            mixGain.emplace(clip, busOf[group.bus] * group.volumeMax);
        }
    }
    for (const engine::Playlist& list : bank.playlists) {
        for (const std::string& clip : list.tracks) {
            usedBy.emplace(clip, fmt::format("{} playlist ({})", list.name, list.bus));
            mixGain.emplace(clip, busOf[list.bus]);
        }
    }
    std::printf("%-26s %7s %9s %8s %12s  %s\n", "clip", "seconds", "peak dB", "RMS dB", "in mix dB",
                "played by");
    for (const std::string& clip : bank.clipNames()) {
        const std::vector<std::int16_t> pcm = readWav(folder / (clip + ".wav"));
        const Level level = measure(pcm);
        const double gain = mixGain.count(clip) ? mixGain[clip] : 1.0;
        std::printf("%-26s %7.2f %9.1f %8.1f %12.1f  %s\n", clip.c_str(),
                    static_cast<double>(pcm.size()) / 44100.0, decibels(level.peak), decibels(level.rms),
                    decibels(level.rms * gain), usedBy[clip].c_str());
    }
}

// An obstacle that only stands there: what the laser's gate needs of one.
class StandingObstacle : public game::ObstacleBase {
public:
    void CalculateMovementBounds() override {}
    void CalculateHoleTargetPosition() override {}
    void CalculateMoveTargetPosition() override {}
};

struct Cue {
    double at;
    std::function<void()> action;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: listen_run <built audio folder> [<mix file>]\n");
        return 2;
    }
    const fs::path folder = argv[1];
    const fs::path mixFile = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "quorvel_run_mix.raw";
    engine::SoundBank bank;
    try {
        bank = engine::SoundBank::load((folder / "SoundBank.json").string());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("Clips\n");
    printClips(bank, folder);

    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    SDL_setenv("SDL_DISKAUDIOFILE", mixFile.string().c_str(), 1);
    std::error_code ignored;
    fs::remove(mixFile, ignored);

    constexpr double kFrame = 1.0 / 60.0;
    double seconds = 0.0;
    int channels = 1;
    {
        engine::Engine engine;
        engine::HeadlessDriver driver{engine, kFrame};
        std::string error;
        auto mixer = engine::MixerAudioBackend::open(&error);
        if (!mixer) {
            std::fprintf(stderr, "no audio device: %s\n", error.c_str());
            return 1;
        }
        channels = mixer->channels();
        engine.audio().setBackend(std::move(mixer));
        engine.audio().useBank(std::move(bank), folder);
        engine.audio().seed(11);

        auto& director = engine::GameObject::create("Audio").addComponent<game::AudioManager>();
        engine::GameObject& segmentObject = engine::GameObject::create("Laser segment");
        auto& segment = segmentObject.addComponent<game::SegmentBase>();
        engine::GameObject& laserObject = engine::GameObject::create("Laser");
        laserObject.transform().setParent(&segmentObject.transform());
        laserObject.transform().setPosition({0.0f, 2.0f, 0.0f});
        auto& laser = laserObject.addComponent<StandingObstacle>();
        laser.Segment = &segment;
        auto below = std::make_shared<game::IdleDashPosition>(glm::vec3(0.0f), false, false, &segment);
        auto next =
            std::make_shared<game::IdleDashPosition>(glm::vec3(0.0f, 3.0f, 0.0f), false, false, &segment);
        below->AddObstacleAfterDashPosition(&laser);

        std::vector<Cue> cues{
            {0.0, [&] { director.SetSoundState(true, false); }}, {0.5, [&] { director.PlayUIClick(); }},
            {0.9, [&] { director.PlayUIClickFalse(); }},         {1.4, [&] { director.PlayUIClick(); }},
            {1.6, [&] { director.OnEnterGameplay(); }},
        };
        // The climb: a dash every 0.55 s, every fourth one chained twice; pick-ups along the way.
        double t = 2.0;
        for (int dash = 0; dash < 14; ++dash, t += 0.55) {
            cues.push_back({t, [&] { director.OnPlayerDash(); }});
            if (dash % 4 == 3) {
                cues.push_back(
                    {t + 0.18, [&] { game::EventsController::TriggerOnPlayerChainDashStarted(nullptr); }});
                cues.push_back(
                    {t + 0.36, [&] { game::EventsController::TriggerOnPlayerChainDashStarted(nullptr); }});
            }
            if (dash % 2 == 0) {
                cues.push_back({t + 0.25, [&] { director.OnOrbCollected(); }});
                cues.push_back({t + 0.45, [&] { director.OnOrbAbsorbed(); }});
            }
        }
        cues.push_back({3.3, [&] { director.OnPlayerMultiplier(); }});
        cues.push_back({4.1, [&] { game::EventsController::TriggerOnShield(true); }});
        cues.push_back({5.0, [&] {
                            game::EventsController::TriggerOnPlayerDashPositionPassed(below.get(),
                                                                                      next.get());
                            director.PlayObstacleLaserStart(&laser);
                            director.PlayObstacleLaser(&laser);
                        }});
        cues.push_back(
            {6.2, [&] { game::EventsController::TriggerOnCollisionSparks(game::ScreenSide::Left); }});
        cues.push_back({6.3, [&] { game::EventsController::TriggerOnShield(false); }});
        cues.push_back({7.0, [&] { director.OnPlayerInGravity(); }});
        cues.push_back({7.6, [&] { director.OnPlayerQuorvel(); }});
        cues.push_back({8.4, [&] { game::EventsController::TriggerOnPlayerDashEnded(); }});
        cues.push_back({8.9, [&] { director.StopObstacleLaser(&laser); }});
        cues.push_back(
            {9.4, [&] { game::EventsController::TriggerOnCollisionSparks(game::ScreenSide::Right); }});
        // The death, as the run controller ends a run: the game state first, then the director's game over.
        cues.push_back({9.5, [&] {
                            game::EventsController::TriggerOnGameStateUpdated(game::GameState::Gameplay,
                                                                              game::GameState::GameOver);
                            director.OnGameOver();
                        }});
        // The game-over screen with its own music, then the next run.
        cues.push_back({kHubEnd, [&] {
                            game::EventsController::TriggerOnGameStateUpdated(game::GameState::GameOver,
                                                                              game::GameState::Gameplay);
                            director.OnPlayerRevive();
                        }});
        cues.push_back({kHubEnd + 0.6, [&] { director.OnEnterGameplay(); }});
        std::sort(cues.begin(), cues.end(), [](const Cue& a, const Cue& b) { return a.at < b.at; });

        const double length = kHubEnd + 1.5;
        const auto start = std::chrono::steady_clock::now();
        std::size_t nextCue = 0;
        for (int frame = 0; frame * kFrame < length; ++frame) {
            const double now = frame * kFrame;
            while (nextCue < cues.size() && cues[nextCue].at <= now) {
                cues[nextCue++].action();
            }
            driver.step();
            std::this_thread::sleep_until(start +
                                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>((frame + 1) * kFrame)));
        }
        seconds = length;
        engine.audio().stopAll();
        SDL_Delay(50);
    }

    std::ifstream in(mixFile, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::int16_t> pcm(bytes.size() / 2);
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    const Level whole = measure(pcm);
    std::printf("\nThe run through the disk driver (%s): %.1f s of mix for %.1f s played\n",
                mixFile.string().c_str(), static_cast<double>(pcm.size()) / channels / 44100.0, seconds);
    std::printf("  peak %.1f dB, RMS %.1f dB\n  per second (RMS dB / peak dB):", decibels(whole.peak),
                decibels(whole.rms));
    const auto frameSamples = static_cast<std::size_t>(channels);
    for (std::size_t from = 0; from < pcm.size(); from += frameSamples * 44100) {
        const Level second = measure(pcm, from, from + frameSamples * 44100);
        std::printf(" %.0f/%.0f", decibels(second.rms), decibels(second.peak));
    }
    std::printf("\n");
    std::size_t atFullScale = 0;
    for (const std::int16_t s : pcm) {
        atFullScale += s >= 32767 || s <= -32767 ? 1 : 0;
    }
    if (whole.rms < 0.01) {
        std::printf("FAIL: the mix is (nearly) silent\n");
        return 1;
    }
    const auto at = [&](double second) { return static_cast<std::size_t>(second * 44100.0) * frameSamples; };
    const Level hub = measure(pcm, at(kHubMusicFrom), at(kHubEnd));
    std::printf("  the game-over screen (%.1f-%.1f s): peak %.1f dB, RMS %.1f dB\n", kHubMusicFrom, kHubEnd,
                decibels(hub.peak), decibels(hub.rms));
    if (hub.rms < 0.003) {
        std::printf("FAIL: the game-over screen is (nearly) silent\n");
        return 1;
    }
    if (atFullScale > 0 || whole.peak >= 0.999) {
        std::printf("FAIL: the mix reaches full scale (%zu samples): it clips\n", atFullScale);
        return 1;
    }
    std::printf("ok: sounding, peak below full scale\n");
    return 0;
}
