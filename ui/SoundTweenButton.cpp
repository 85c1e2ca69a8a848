/*
 * Holds two looks, a colour block and a sprite each, and puts one of them into the button's live
 * colours and image when SetSoundEnabled is called. The path setters, also used by the registered
 * properties, load the sprites, so switching looks loads no picture.
 */
#include "ui/SoundTweenButton.h"

#include "engine/CanvasImage.h"
#include "engine/TypeRegistry.h"

namespace game {

void SoundTweenButton::setMuteOverlayPath(std::string path) {
    // An empty path clears the sprite without a load. The path is read here before the next line
    // moves it away.
    muteOverlayImage = path.empty() ? engine::Sprite{} : engine::Sprite::load(path);
    mutePath_ = std::move(path);
}

void SoundTweenButton::setActiveOverlayPath(std::string path) {
    activeOverlayImage = path.empty() ? engine::Sprite{} : engine::Sprite::load(path);
    activePath_ = std::move(path);
}

void SoundTweenButton::SetSoundEnabled(bool hasSound) {
    // Set before the transition, which takes its colours from this block.
    colours = hasSound ? soundColors : muteColors;
    // The new colours show at once in the state the button is in.
    doStateTransition(currentState(), true);
    if (engine::CanvasImage* image = buttonImage.get()) {
        image->setSprite(hasSound ? activeOverlayImage : muteOverlayImage);
        // Follows setSprite, because the size comes from the picture just set.
        image->setNativeSize();
    }
}

void SoundTweenButton::registerType(engine::TypeRegistry& types) {
    auto builder = types.component<SoundTweenButton>("SoundTweenButton");
    addTweenButtonFields(builder)
        .field("muteColors", &SoundTweenButton::muteColors)
        .field("soundColors", &SoundTweenButton::soundColors)
        .field("buttonImage", &SoundTweenButton::buttonImage)
        .property<std::string, std::string>("muteOverlayImage", &SoundTweenButton::muteOverlayPath,
                                            &SoundTweenButton::setMuteOverlayPath)
        .property<std::string, std::string>("activeOverlayImage", &SoundTweenButton::activeOverlayPath,
                                            &SoundTweenButton::setActiveOverlayPath);
}

}  // namespace game
