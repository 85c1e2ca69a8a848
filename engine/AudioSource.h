#pragma once
// A plain audio source on an object: one clip, its volume, pitch and bus, played and stopped by code (the
// mini-game's pools of shot and death sounds). Disabling the source stops it.

#include "engine/Component.h"

#include <cstdint>
#include <string>

namespace engine {

class TypeRegistry;

class AudioSource final : public Component {
public:
    explicit AudioSource(std::string clip = {}, std::string bus = "sfx");

    std::string clip;
    std::string bus;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;

    [[nodiscard]] float volume() const { return volume_; }
    void setVolume(float volume);  // also while it plays

    void play();  // from the start, stopping what it played
    void stop();
    [[nodiscard]] bool isPlaying() const;

    // Content: "AudioSource" with "clip", "bus", "volume", "pitch", "loop", "playOnAwake".
    static void registerType(TypeRegistry& types);

    void awake() override;
    void onDisable() override;

private:
    float volume_ = 1.0f;
    std::uint32_t voice_ = 0;
};

}  // namespace engine
