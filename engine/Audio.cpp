/*
 * Plays sound groups, music playlists and single clips through a backend, and mixes their volumes.
 * All sounding clips live in voices_, in the order they started; what the backend hears is the
 * product of voice, fade, group and bus volume. Clips load on a background thread that may also
 * open the device, and start() waits for it before playing. update() is the clock: it moves the
 * ramps, brings in the next music track, removes ended voices and sends changed volumes. Changing
 * the bank or backend first collects the loader and stops all voices.
 */
#include "engine/Audio.h"

#include "engine/Log.h"

#include <SDL_thread.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace engine {

void Audio::Ramp::start(float target, float seconds) {
    // Written as a negation so that a NaN duration, like zero or a negative one, jumps straight to
    // the target.
    if (!(seconds > 0.0f)) {
        set(target);
        return;
    }
    // A ramp starts from the present value, so a fade that interrupts another goes on from where
    // that one was, without a jump.
    from = value;
    to = target;
    elapsed = 0.0f;
    duration = seconds;
}

void Audio::Ramp::advance(float seconds) {
    if (!moving()) {
        return;
    }
    // Capping elapsed at duration keeps the fraction at 1 or below, so a long step cannot
    // overshoot. From 0 to 1 over 2 seconds, a step of 0.5 gives 0.25.
    elapsed = std::min(duration, elapsed + seconds);
    value = from + (to - from) * (elapsed / duration);
}

// A silent backend stands in until a real one arrives, so the other methods can use backend_
// without a null check.
Audio::Audio() : backend_(std::make_unique<SilentAudioBackend>()) {}

Audio::~Audio() {
    pendingDevice_ = nullptr;  // not opened only to be closed
    // The loader may hold a plain pointer to backend_, so it has to end before the backend is
    // destroyed.
    waitForClips();
    stopAll();
}

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
    pendingDevice_ = nullptr;  // replaced before it was opened
    // The order matters: the loader may still be using the old backend, and the voices must be
    // stopped on the backend that plays them.
    waitForClips();
    stopAll();
    backend_ = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
    // Lengths describe clips loaded into the old backend. With none known, start() plays nothing
    // until a bank is loaded again.
    clipLengths_.clear();
}

void Audio::takeBank(SoundBank bank) {
    // Collecting the old load first keeps its results from arriving later and being taken for the
    // new bank's. Voices are stopped because they hold indices into the old groups.
    waitForClips();
    stopAll();
    bank_ = std::move(bank);
    // groups_ runs parallel to bank_.groups: one index serves both, and voices keep that index.
    groups_.assign(bank_.groups.size(), GroupState{});
    buses_.clear();
    for (const BusVolume& b : bank_.buses) {
        BusState state{b.bus, {}};
        state.volume.set(b.volume);
        buses_.push_back(std::move(state));
    }
    clipLengths_.clear();
}

void Audio::useBank(SoundBank bank, const std::filesystem::path& folder) {
    takeBank(std::move(bank));
    startLoading(nullptr, folder);
}

void Audio::useDevice(DeviceOpener open, SoundBank bank, const std::filesystem::path& folder) {
    setBackend(nullptr);  // the device in use now is closed before the next one opens
    takeBank(std::move(bank));
    // Set only after takeBank(), whose waitForClips() would otherwise open the device at once and
    // wait for it. Opening is left to the first update() or to whatever needs the clips sooner.
    pendingDevice_ = std::move(open);
    pendingFolder_ = folder;
}

void Audio::startLoading(DeviceOpener open, std::filesystem::path folder) {
    // Null when an opener is given, since the loader then fills the backend it opens itself. This
    // has to be worked out before open is moved into the job.
    AudioBackend* existing = open ? nullptr : backend_.get();
    // The job owns copies of the clip names and the folder and does not touch bank_. In the other
    // case it uses backend_ through a plain pointer, so backend_ must not be replaced until
    // loading_ has been collected.
    loading_ = std::async(std::launch::async, [existing, open = std::move(open), clips = bank_.clipNames(),
                                               folder = std::move(folder)] {
        LoadedClips loaded;
        AudioBackend* into = existing;
        if (open) {
            loaded.opened = open();
            // A device that cannot be opened becomes a silent backend, so the clips are still
            // offered for loading and the game runs on without sound.
            if (!loaded.opened) {
                loaded.opened = std::make_unique<SilentAudioBackend>();
            }
            into = loaded.opened.get();
        }
        for (const std::string& clip : clips) {
            std::string error;
            const float length = into->loadClip(clip, folder / (clip + ".wav"), &error);
            // A negative length marks a failed load. The error travels back with the results and
            // is logged by the thread that collects them.
            if (length < 0.0f) {
                loaded.failures.emplace_back(clip, std::move(error));
            } else {
                loaded.lengths[clip] = length;
            }
        }
        // SDL keeps an error text per thread, which it frees only for threads of its own making.
        SDL_TLSCleanup();
        return loaded;
    });
}

void Audio::openPendingDevice() {
    if (pendingDevice_) {
        // exchange() empties the pending opener as it hands it over, so a second call does not
        // open the device again.
        startLoading(std::exchange(pendingDevice_, nullptr), std::exchange(pendingFolder_, {}));
    }
}

// Blocks until the clips are loaded, starting the load first if it is still pending. get() leaves
// the future invalid, so later calls return at once.
void Audio::waitForClips() {
    openPendingDevice();
    if (!loading_.valid()) {
        return;
    }
    LoadedClips loaded = loading_.get();
    if (loaded.opened) {
        // Nothing played while the device was being opened: no voice belongs to the old backend.
        backend_ = std::move(loaded.opened);
    }
    // Failed clips have no entry here, which is how start() knows not to play them.
    clipLengths_ = std::move(loaded.lengths);
    for (const auto& [clip, error] : loaded.failures) {
        Log::error("Sound clip '{}' could not be loaded: {}", clip, error);
    }
    if (loaded.failures.empty()) {
        Log::debug("Sound bank ready: {} clips", clipLengths_.size());
    }
}

void Audio::warnOnce(std::string_view kind, std::string_view name) const {
    const std::string key = std::string(kind) + ":" + std::string(name);
    // emplace() succeeds only the first time a key is seen. The kind is part of the key, so a
    // group and a bus that share a name get a warning each.
    if (warned_.emplace(key, true).second) {
        Log::warning("No sound {} named '{}'", kind, name);
    }
}

int Audio::groupIndex(std::string_view name) const {
    for (std::size_t i = 0; i < bank_.groups.size(); ++i) {
        if (bank_.groups[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The pointer leads into buses_ and is good only until takeBank() rebuilds that list.
Audio::BusState* Audio::bus(std::string_view name) {
    for (BusState& b : buses_) {
        if (b.name == name) {
            return &b;
        }
    }
    return nullptr;
}

const Audio::BusState* Audio::bus(std::string_view name) const {
    // The search changes nothing, so dropping const to share it is harmless.
    return const_cast<Audio*>(this)->bus(name);
}

float Audio::effective(const Voice& voice) const {
    if (muted_) {
        return 0.0f;
    }
    // A voice at 0.8, halfway through its fade (0.5), in a group at 0.5 and on a bus at 1 gives
    // 0.2. A voice without a group (-1) or on an unknown bus simply skips that factor.
    float v = voice.volume * voice.fade.value;
    if (voice.group >= 0) {
        v *= groups_[static_cast<std::size_t>(voice.group)].volume.value;
    }
    if (const BusState* b = bus(voice.bus)) {
        v *= b->volume.value;
    }
    return std::clamp(v, 0.0f, 1.0f);
}

std::uint32_t Audio::start(const std::string& clip, int group, const std::string& busName, float volume,
                           float pitch, bool loop) {
    // The first sound can block here until the whole bank has loaded.
    waitForClips();
    const auto length = clipLengths_.find(clip);
    if (length == clipLengths_.end()) {
        warnOnce("clip", clip);
        return 0;
    }
    Voice voice;
    voice.id = nextVoice_++;
    voice.clip = clip;
    voice.group = group;
    voice.bus = busName;
    voice.volume = volume;
    voice.pitch = pitch;
    voice.loop = loop;
    // Pitch changes the playing time: a clip of 3 seconds at pitch 2 lasts 1.5. Pitch must
    // therefore be above 0.
    voice.length = length->second / pitch;
    voice.fade.set(1.0f);
    // Remembers the volume handed to the backend, so update() can send only real changes.
    voice.pushed = effective(voice);
    voice.backendVoice = backend_->play(clip, voice.pushed, pitch, loop);
    if (voice.backendVoice == 0) {
        return 0;
    }
    // Appending keeps voices_ ordered by age. playGroup() relies on that to find the oldest voice,
    // and startTrack() to find the newest.
    voices_.push_back(std::move(voice));
    return voices_.back().id;
}

// Erasing shifts the later voices down by one, so a loop that goes on after this call has to run
// from the end.
void Audio::stopVoiceAt(std::size_t index) {
    backend_->stop(voices_[index].backendVoice);
    voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(index));
}

/* GROUPS */

bool Audio::playGroup(std::string_view name, float volume, std::optional<float> pitch) {
    const int index = groupIndex(name);
    if (index < 0) {
        warnOnce("group", name);
        return false;
    }
    const SoundGroup& group = bank_.groups[static_cast<std::size_t>(index)];
    GroupState& state = groups_[static_cast<std::size_t>(index)];
    // The voice limit: the oldest voice of the group makes room.
    int sounding = 0;
    for (const Voice& v : voices_) {
        sounding += v.group == index ? 1 : 0;
    }
    // With a limit of 3 and three voices sounding, the first match in voices_, the oldest, is
    // stopped before the new one starts.
    if (sounding >= group.voices) {
        for (std::size_t i = 0; i < voices_.size(); ++i) {
            if (voices_[i].group == index) {
                stopVoiceAt(i);
                break;
            }
        }
    }
    const int count = static_cast<int>(group.clips.size());
    int pick = 0;
    if (group.inOrder) {
        // Three clips are played as 0, 1, 2, 0 and so on.
        pick = state.next % count;
        state.next = (pick + 1) % count;
    } else if (count > 1) {
        // Never the same variation twice running.
        std::uniform_int_distribution<int> any(0, count - 2);
        // Draws from one value fewer than there are clips, then steps over the last one. With 4
        // clips and last at 1, a draw of 0 stays 0, 1 becomes 2 and 2 becomes 3.
        pick = any(random_);
        if (pick >= state.last && state.last >= 0) {
            ++pick;
        }
    }
    state.last = pick;
    // The distribution leaves out its upper bound, so the bound is nudged up by one float step to
    // make the maximum reachable. The min() below takes back a volume nudged above 1.
    std::uniform_real_distribution<float> pitches(group.pitchMin, std::nextafter(group.pitchMax, 5.0f));
    std::uniform_real_distribution<float> volumes(group.volumeMin, std::nextafter(group.volumeMax, 2.0f));
    // The fallback is worked out even when a pitch is given, so a group with a pitch range
    // advances the random sequence either way.
    const float p = pitch.value_or(group.pitchMin == group.pitchMax ? group.pitchMin : pitches(random_));
    const float v = group.volumeMin == group.volumeMax ? group.volumeMin : std::min(1.0f, volumes(random_));
    return start(group.clips[static_cast<std::size_t>(pick)], index, group.bus, volume * v, p, group.loop) !=
           0;
}

bool Audio::isGroupPlaying(std::string_view name) const {
    const int index = groupIndex(name);
    return index >= 0 &&
           std::any_of(voices_.begin(), voices_.end(), [index](const Voice& v) { return v.group == index; });
}

void Audio::setGroupVolume(std::string_view name, float volume) {
    const int index = groupIndex(name);
    if (index < 0) {
        warnOnce("group", name);
        return;
    }
    // Only the stored volume changes here; sounding voices hear it at the next update().
    groups_[static_cast<std::size_t>(index)].volume.set(std::clamp(volume, 0.0f, 1.0f));
}

float Audio::groupVolume(std::string_view name) const {
    const int index = groupIndex(name);
    // An unknown group reads as 0 and, unlike in the setters, gives no warning.
    return index < 0 ? 0.0f : groups_[static_cast<std::size_t>(index)].volume.value;
}

void Audio::fadeGroup(std::string_view name, float volume, float seconds) {
    const int index = groupIndex(name);
    if (index < 0) {
        warnOnce("group", name);
        return;
    }
    groups_[static_cast<std::size_t>(index)].volume.start(std::clamp(volume, 0.0f, 1.0f), seconds);
}

void Audio::stopGroup(std::string_view name) {
    const int index = groupIndex(name);
    for (std::size_t i = voices_.size(); i-- > 0;) {
        if (voices_[i].group == index) {
            stopVoiceAt(i);
        }
    }
}

void Audio::stopAll() {
    for (const Voice& v : voices_) {
        backend_->stop(v.backendVoice);
    }
    voices_.clear();
    // Leaving the playlist as well keeps update() from bringing in another track.
    playlist_ = -1;
    trackVoice_ = 0;
}

/* EVENTS */

void Audio::fireEvent(std::string_view name) {
    const SoundEvent* event = bank_.event(name);
    if (event == nullptr) {
        warnOnce("event", name);
        return;
    }
    // Steps run in the order written, so a StopAll silences what earlier steps started while later
    // steps still play.
    for (const SoundStep& step : event->steps) {
        switch (step.kind) {
            case SoundStep::Kind::Play:
                playGroup(step.target, step.volume);
                break;
            case SoundStep::Kind::Stop:
                stopGroup(step.target);
                break;
            case SoundStep::Kind::Fade:
                fadeGroup(step.target, step.volume, step.time);
                break;
            case SoundStep::Kind::Volume:
                setGroupVolume(step.target, step.volume);
                break;
            case SoundStep::Kind::Playlist:
                playPlaylist(step.target);
                break;
            case SoundStep::Kind::StopPlaylist:
                stopPlaylist(step.time);
                break;
            case SoundStep::Kind::Snapshot:
                transitionToSnapshot(step.target, step.time);
                break;
            case SoundStep::Kind::StopAll:
                stopAll();
                break;
        }
    }
}

/* MUSIC */

void Audio::playPlaylist(std::string_view name) {
    int index = -1;
    for (std::size_t i = 0; i < bank_.playlists.size(); ++i) {
        index = bank_.playlists[i].name == name ? static_cast<int>(i) : index;
    }
    if (index < 0) {
        warnOnce("playlist", name);
        return;
    }
    // Asking for the playlist that is already playing leaves it alone instead of starting it over.
    if (index == playlist_ && isVoicePlaying(trackVoice_)) {
        return;
    }
    const Playlist& list = bank_.playlists[static_cast<std::size_t>(index)];
    // Read before stopPlaylist(), which sets playlist_ to -1. Music that starts from silence comes
    // in without a fade.
    const float fadeIn = playlist_ >= 0 ? list.crossFade : 0.0f;
    // What played before fades out under the new music.
    stopPlaylist(fadeIn);
    playlist_ = index;
    // order_ maps a position in the run to a track: 0, 1, 2 plain, or something like 2, 0, 1
    // shuffled. A looping playlist repeats the same order, as it is shuffled only here.
    order_.resize(list.tracks.size());
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    if (list.shuffle) {
        std::shuffle(order_.begin(), order_.end(), random_);
    }
    startTrack(0, fadeIn);
}

void Audio::startTrack(std::size_t position, float fadeIn) {
    const Playlist& list = bank_.playlists[static_cast<std::size_t>(playlist_)];
    track_ = position;
    // A playlist of one looping track loops the clip itself, seamlessly.
    const bool loopClip = list.loop && list.tracks.size() == 1;
    trackVoice_ = start(list.tracks[order_[position]], -1, list.bus, 1.0f, 1.0f, loopClip);
    // start() appends its voice, so back() is the new track, but only if it did start.
    if (trackVoice_ != 0 && fadeIn > 0.0f) {
        Voice& v = voices_.back();
        v.fade.set(0.0f);
        v.fade.start(1.0f, fadeIn);
    }
}

void Audio::stopPlaylist(float fadeSeconds) {
    for (std::size_t i = voices_.size(); i-- > 0;) {
        if (voices_[i].id != trackVoice_) {
            continue;
        }
        if (fadeSeconds > 0.0f) {
            // The voice stays in voices_ until its fade ends, and update() then removes it.
            voices_[i].fade.start(0.0f, fadeSeconds);
            voices_[i].stopWhenSilent = true;
        } else {
            stopVoiceAt(i);
        }
    }
    // Forgotten at once even while the old track fades, so its end cannot affect a playlist
    // started in the meantime.
    playlist_ = -1;
    trackVoice_ = 0;
}

std::string Audio::currentTrack() const {
    for (const Voice& v : voices_) {
        if (v.id == trackVoice_) {
            return v.clip;
        }
    }
    return {};
}

/* MIXER */

void Audio::setBusVolume(std::string_view name, float volume) {
    if (BusState* b = bus(name)) {
        b->volume.set(std::clamp(volume, 0.0f, 1.0f));
    } else {
        warnOnce("bus", name);
    }
}

float Audio::busVolume(std::string_view name) const {
    const BusState* b = bus(name);
    return b != nullptr ? b->volume.value : 0.0f;
}

void Audio::transitionToSnapshot(std::string_view name, float seconds) {
    const Snapshot* snapshot = bank_.snapshot(name);
    if (snapshot == nullptr) {
        warnOnce("snapshot", name);
        return;
    }
    // Buses the snapshot does not list keep their volume, and names without a matching bus are
    // skipped without a warning.
    for (const BusVolume& v : snapshot->volumes) {
        if (BusState* b = bus(v.bus)) {
            b->volume.start(v.volume, seconds);
        }
    }
}

void Audio::setMuted(bool muted) {
    muted_ = muted;
    // A step of zero sends the new volumes at once without moving time. Muted voices keep running,
    // so unmuting picks them up where they have got to.
    update(0.0f);
}

/* PLAIN VOICES */

std::uint32_t Audio::playClip(std::string_view clip, float volume, float pitch, bool loop,
                              std::string_view busName) {
    // The lower pitch bound of 0.25 also keeps the length division in start() away from zero.
    return start(std::string(clip), -1, std::string(busName), std::clamp(volume, 0.0f, 1.0f),
                 std::clamp(pitch, 0.25f, 4.0f), loop);
}

void Audio::setVoiceVolume(std::uint32_t voice, float volume) {
    for (Voice& v : voices_) {
        if (v.id == voice) {
            v.volume = std::clamp(volume, 0.0f, 1.0f);
        }
    }
    update(0.0f);
}

void Audio::stopVoice(std::uint32_t voice) {
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        if (voices_[i].id == voice) {
            stopVoiceAt(i);
            // Ends the loop because the erase has shifted the list, and ids are handed out one per
            // voice.
            return;
        }
    }
}

bool Audio::isVoicePlaying(std::uint32_t voice) const {
    return voice != 0 &&
           std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
}

/* CLOCK */

void Audio::update(float seconds) {
    // Only starts the background load and does not wait for it, so a frame is not held up here.
    openPendingDevice();
    for (GroupState& g : groups_) {
        g.volume.advance(seconds);
    }
    for (BusState& b : buses_) {
        b.volume.advance(seconds);
    }
    // The music: the next track comes in while the current one ends.
    if (playlist_ >= 0 && seconds > 0.0f) {
        const Playlist& list = bank_.playlists[static_cast<std::size_t>(playlist_)];
        const auto current = std::find_if(voices_.begin(), voices_.end(),
                                          [this](const Voice& v) { return v.id == trackVoice_; });
        if (current != voices_.end() && !current->loop) {
            // The time left once this step is over. With 60 seconds of track, 55.9 played, a step
            // of 0.2 and a cross-fade of 4, it is 3.9, so the next track starts now.
            const float left = current->length - current->elapsed - seconds;
            // Half the track at most: a 6 second track with a cross-fade of 4 overlaps by 3.
            const float overlap = std::min(list.crossFade, current->length * 0.5f);
            const std::size_t next = track_ + 1;
            if (left <= overlap && (next < list.tracks.size() || list.loop)) {
                current->fade.start(0.0f, std::max(left, 0.0f));
                current->stopWhenSilent = true;
                // The new track takes over trackVoice_ here, so when the old voice ends below it
                // no longer counts as the end of the playlist. The remainder wraps a looping list:
                // after the last of 3 tracks, 3 becomes 0.
                startTrack(next % list.tracks.size(), overlap);  // may move the voices: current is done
            }
        }
    }
    // Runs from the end because stopVoiceAt() erases from the list.
    for (std::size_t i = voices_.size(); i-- > 0;) {
        Voice& v = voices_[i];
        v.elapsed += seconds;
        v.fade.advance(seconds);
        // A voice ends when its time is up, when the backend no longer plays it, or when a fade
        // meant to stop it has reached silence.
        const bool ended = (!v.loop && v.elapsed >= v.length) || !backend_->playing(v.backendVoice) ||
                           (v.stopWhenSilent && !v.fade.moving() && v.fade.value <= 0.0f);
        if (ended) {
            // Reached when the music ends with no track following it, so the playlist is over too.
            if (v.id == trackVoice_) {
                trackVoice_ = 0;
                playlist_ = -1;
            }
            stopVoiceAt(i);
            continue;
        }
        const float volume = effective(v);
        // The comparison is with the value last sent, so tiny changes add up until they are worth
        // a call to the backend.
        if (std::abs(volume - v.pushed) > 1e-4f) {
            v.pushed = volume;
            backend_->setVolume(v.backendVoice, volume);
        }
    }
}

}  // namespace engine
