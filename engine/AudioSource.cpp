/*
 * Plays one clip through the engine's Audio and remembers only the number of the last voice
 * started. Zero means no voice. A number can outlive its sound, so isPlaying also asks Audio about
 * it.
 */
#include "engine/AudioSource.h"

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"

#include <algorithm>

namespace engine {

AudioSource::AudioSource(std::string clipName, std::string busName)
    : clip(std::move(clipName)), bus(std::move(busName)) {}

void AudioSource::setVolume(float volume) {
    // Kept even with no voice, so the next play starts at it; 1.5 becomes 1.
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (voice_ != 0) {
        gameObject().engine().audio().setVoiceVolume(voice_, volume_);
    }
}

void AudioSource::play() {
    Audio& audio = gameObject().engine().audio();
    // Must come before the new number overwrites voice_, or a looping old voice could no longer be
    // reached.
    audio.stopVoice(voice_);
    voice_ = audio.playClip(clip, volume_, pitch, loop, bus);
}

void AudioSource::stop() {
    if (voice_ != 0) {
        gameObject().engine().audio().stopVoice(voice_);
        voice_ = 0;
    }
}

bool AudioSource::isPlaying() const {
    return voice_ != 0 && gameObject().engine().audio().isVoicePlaying(voice_);
}

void AudioSource::registerType(TypeRegistry& types) {
    types.component<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("bus", &AudioSource::bus)
        .property("volume", &AudioSource::volume, &AudioSource::setVolume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake);
}

void AudioSource::awake() {
    if (playOnAwake) {
        play();
    }
}

void AudioSource::onDisable() {
    stop();
}

}  // namespace engine
