#pragma once
// The record of a game's sounds, read from JSON (content/audio/SoundBank.json): buses and their volumes,
// mixer snapshots (a volume per bus), sound groups with their variations, playlists for music and custom
// sound events that start, stop and fade them.
//
//   { "buses":     { "sfx": 1.0, "music": 0.8 },
//     "snapshots": { "SoundOn": { "sfx": 1.0, "music": 0.8 }, "SoundOff": { "sfx": 0.0, "music": 0.0 } },
//     "groups":    { "OrbCollected": { "clips": ["orb_a", "orb_b"], "order": "random", "pitch": [0.95, 1.1],
//                                      "volume": [0.8, 1.0], "voices": 4, "bus": "sfx", "loop": false } },
//     "playlists": { "Run": { "tracks": ["climb_a", "climb_b"], "crossFade": 2.0, "loop": true, "shuffle":
//     false,
//                             "bus": "music" } },
//     "events":    { "OnGameOver": [ { "do": "stopPlaylist", "time": 1.5 }, { "do": "play", "group": "Boom"
//     },
//                                    { "do": "fade", "group": "Hum", "volume": 0.0, "time": 2.0 },
//                                    { "do": "snapshot", "name": "SoundOff", "time": 1.0 } ] } }
//
// Event steps ("do"): play, stop (group), fade (group, volume, time), volume (group, volume), playlist
// (name), stopPlaylist (time), snapshot (name, time), stopAll. Clips are named without a folder or
// extension; which clips exist is the caller's question (clipNames lists them).

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A bank that does not parse; the message names the file and the JSON path.
class SoundBankError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SoundGroup {
    std::string name;
    std::vector<std::string> clips;
    bool inOrder = false;  // else a random variation, never the same twice running when there are more
    float pitchMin = 1.0f, pitchMax = 1.0f;
    float volumeMin = 1.0f, volumeMax = 1.0f;
    int voices = 4;  // at most this many at once; a new one stops the oldest
    bool loop = false;
    std::string bus = "sfx";
};

struct Playlist {
    std::string name;
    std::vector<std::string> tracks;
    float crossFade = 2.0f;
    bool loop = true;
    bool shuffle = false;
    std::string bus = "music";
};

struct SoundStep {
    enum class Kind { Play, Stop, Fade, Volume, Playlist, StopPlaylist, Snapshot, StopAll };
    Kind kind = Kind::Play;
    std::string target;  // group, playlist or snapshot
    float volume = 1.0f;
    float time = 0.0f;
};

struct SoundEvent {
    std::string name;
    std::vector<SoundStep> steps;
};

struct BusVolume {
    std::string bus;
    float volume = 1.0f;
};

struct Snapshot {
    std::string name;
    std::vector<BusVolume> volumes;
};

struct SoundBank {
    std::vector<BusVolume> buses;
    std::vector<Snapshot> snapshots;
    std::vector<SoundGroup> groups;
    std::vector<Playlist> playlists;
    std::vector<SoundEvent> events;

    // Throws SoundBankError; references between the bank's own parts (a group's bus, an event's group,
    // playlist or snapshot) are checked here.
    [[nodiscard]] static SoundBank parse(std::string_view json, std::string_view file);
    [[nodiscard]] static SoundBank load(const std::string& path);

    // Every clip a group or playlist names, once each, in order of first use.
    [[nodiscard]] std::vector<std::string> clipNames() const;
    [[nodiscard]] const SoundGroup* group(std::string_view name) const;
    [[nodiscard]] const Playlist* playlist(std::string_view name) const;
    [[nodiscard]] const SoundEvent* event(std::string_view name) const;
    [[nodiscard]] const Snapshot* snapshot(std::string_view name) const;
};

}  // namespace engine
