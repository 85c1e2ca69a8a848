#pragma once
// The sound of an Engine (Engine::audio): the named sound groups, custom sound events, playlists, buses
// and mixer snapshots of a SoundBank, and the plain voices of AudioSource, over an AudioBackend. Its
// clock is unscaled time (Engine::frame calls update), so fades and snapshot moves go on while the game
// is paused. Main thread only.
//
// A voice sounds at its own volume x its fade x its group's volume x its bus's volume, and not at all
// while muted. Names the bank does not know are logged once each and do nothing.

#include "engine/AudioBackend.h"
#include "engine/SoundBank.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Audio {
public:
    Audio();  // silent until a backend is set
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;
    ~Audio();

    // Stops everything; the clips are the new backend's to load (useBank after it). A device not yet
    // opened (useDevice) is not opened.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    // The backend in use, once a device being opened is (waits for it).
    [[nodiscard]] AudioBackend& backend() {
        waitForClips();
        return *backend_;
    }
    // Takes the bank and loads every clip it names from folder/<clip>.wav on a thread of its own, so that a
    // program draws its first frames meanwhile; the first sound played waits for the rest of the loading.
    // A clip that does not load is logged and stays silent.
    void useBank(SoundBank bank, const std::filesystem::path& folder);
    // Makes a backend for a sound device, or nullptr when there is none (the sound stays silent).
    using DeviceOpener = std::function<std::unique_ptr<AudioBackend>()>;
    // As setBackend(open()) then useBank, but the device is opened (with its library) and the clips
    // loaded on the loading thread, which starts at the first update, after the first frame is drawn:
    // nothing of the sound delays the first picture. Until then the sound is silent, and the first sound
    // played waits for the device and the clips.
    void useDevice(DeviceOpener open, SoundBank bank, const std::filesystem::path& folder);
    // Waits until the bank's clips are loaded (at once when they are), opening a device still to open.
    void waitForClips();
    [[nodiscard]] const SoundBank& bank() const { return bank_; }
    void seed(std::uint32_t value) { random_.seed(value); }

    /* GROUPS */
    // One variation of the group at volume x its random volume, at pitch (or its random pitch). False when
    // nothing was played (unknown group, clip not loaded).
    bool playGroup(std::string_view group, float volume = 1.0f, std::optional<float> pitch = {});
    [[nodiscard]] bool isGroupPlaying(std::string_view group) const;
    void setGroupVolume(std::string_view group, float volume);
    [[nodiscard]] float groupVolume(std::string_view group) const;
    // Moves the group's volume there over seconds; neither stops it nor resets it afterwards.
    void fadeGroup(std::string_view group, float volume, float seconds);
    void stopGroup(std::string_view group);
    void stopAll();  // every voice and the music

    /* EVENTS */
    void fireEvent(std::string_view event);

    /* MUSIC */
    // Starts the playlist's first track (or a shuffled one); the tracks follow each other with their
    // cross-fade. Starting the playlist that plays changes nothing.
    void playPlaylist(std::string_view playlist);
    void stopPlaylist(float fadeSeconds);
    [[nodiscard]] std::string currentTrack() const;

    /* MIXER */
    void setBusVolume(std::string_view bus, float volume);
    [[nodiscard]] float busVolume(std::string_view bus) const;
    // Every bus the snapshot names moves to its volume over seconds (0: at once).
    void transitionToSnapshot(std::string_view snapshot, float seconds);
    void setMuted(bool muted);
    [[nodiscard]] bool muted() const { return muted_; }

    /* PLAIN VOICES (AudioSource) */
    std::uint32_t playClip(std::string_view clip, float volume, float pitch, bool loop, std::string_view bus);
    void setVoiceVolume(std::uint32_t voice, float volume);
    void stopVoice(std::uint32_t voice);
    [[nodiscard]] bool isVoicePlaying(std::uint32_t voice) const;

    void update(float seconds);

private:
    struct Ramp {
        float value = 1.0f;
        float from = 1.0f;
        float to = 1.0f;
        float elapsed = 0.0f;
        float duration = 0.0f;
        void set(float v) { value = from = to = v, elapsed = duration = 0.0f; }
        void start(float target, float seconds);
        void advance(float seconds);
        [[nodiscard]] bool moving() const { return elapsed < duration; }
    };
    struct Voice {
        std::uint32_t id = 0;
        std::uint32_t backendVoice = 0;
        std::string clip;
        int group = -1;  // index in the bank
        std::string bus;
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        float length = 0.0f;
        float elapsed = 0.0f;
        Ramp fade;  // the voice's own (cross-fades)
        bool stopWhenSilent = false;
        float pushed = -1.0f;  // the volume the backend has
    };
    struct GroupState {
        Ramp volume;
        int next = 0;   // in order: the next variation
        int last = -1;  // random: the one before
    };
    struct BusState {
        std::string name;
        Ramp volume;
    };

    [[nodiscard]] int groupIndex(std::string_view name) const;
    BusState* bus(std::string_view name);
    [[nodiscard]] const BusState* bus(std::string_view name) const;
    std::uint32_t start(const std::string& clip, int group, const std::string& busName, float volume,
                        float pitch, bool loop);
    void stopVoiceAt(std::size_t index);
    [[nodiscard]] float effective(const Voice& voice) const;
    void startTrack(std::size_t trackIndex, float fadeIn);
    void warnOnce(std::string_view kind, std::string_view name) const;

    struct LoadedClips {
        std::map<std::string, float, std::less<>> lengths;
        std::vector<std::pair<std::string, std::string>> failures;  // clip, reason
        std::unique_ptr<AudioBackend> opened;  // the device's backend, when the loading opened one
    };
    void takeBank(SoundBank bank);
    // Loads the bank's clips on a thread of its own: into backend_, or into the backend open makes.
    void startLoading(DeviceOpener open, std::filesystem::path folder);
    void openPendingDevice();

    std::unique_ptr<AudioBackend> backend_;
    SoundBank bank_;
    std::map<std::string, float, std::less<>> clipLengths_;
    // The clips being loaded into backend_ (or a device's backend being opened), which nothing else asks
    // to load or play meanwhile.
    std::future<LoadedClips> loading_;
    // A device to open at the next update, and the folder of its clips.
    DeviceOpener pendingDevice_;
    std::filesystem::path pendingFolder_;
    std::vector<GroupState> groups_;
    std::vector<BusState> buses_;
    std::vector<Voice> voices_;
    std::uint32_t nextVoice_ = 1;
    std::mt19937 random_{1};
    bool muted_ = false;

    int playlist_ = -1;  // index in the bank, -1 when no music plays
    std::size_t track_ = 0;
    std::uint32_t trackVoice_ = 0;
    std::vector<std::size_t> order_;  // the playlist's tracks in playing order
    mutable std::map<std::string, bool, std::less<>> warned_;
};

}  // namespace engine
