#pragma once
// SoundTweenButton: the sound on/off button of the settings screen. Besides being a TweenButton it shows
// the sound state: its colour block and the overlay picture of its image switch between the sound-on
// and the muted look.
#include "engine/Sprite.h"
#include "ui/TweenButton.h"

#include <string>

namespace engine {
class CanvasImage;
}

namespace game {

class SoundTweenButton : public TweenButton {
public:
    static void registerType(engine::TypeRegistry& types);

    /* CONTENT */
    engine::ColourBlock muteColors;
    engine::ColourBlock soundColors;
    engine::ComponentRef<engine::CanvasImage> buttonImage;
    // The overlay pictures by art path.
    [[nodiscard]] std::string muteOverlayPath() const { return mutePath_; }
    void setMuteOverlayPath(std::string path);
    [[nodiscard]] std::string activeOverlayPath() const { return activePath_; }
    void setActiveOverlayPath(std::string path);
    engine::Sprite muteOverlayImage;
    engine::Sprite activeOverlayImage;

    // The sound-on look (hasSound) or the muted one; the image takes the picture's own size.
    void SetSoundEnabled(bool hasSound);

private:
    std::string mutePath_;
    std::string activePath_;
};

}  // namespace game
