#pragma once
// IntroPageController: one page of the intro: a background and a foreground picture that fade in, pan and
// zoom, and a caption typed letter by letter, then everything fades out. The page's timeline is one tween
// sequence on unscaled time; its next-page callback fires while the page still fades out, its completion
// ends the page.

#include "core/ScreenOrientation.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Tween.h"

#include <functional>
#include <string>

#include <glm/vec3.hpp>

namespace engine {
class TypeRegistry;
}

namespace core {

class IntroPageController : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    engine::ObjectRef artBackground;  // an object with a sprite
    engine::ObjectRef artForeground;
    engine::ObjectRef pageText;  // an object with a label
    // The pictures' width in world units (their rectangles' width), which sets how far they pan.
    float artWidth = 10.0f;

    float bgrPortraitStartPosition = 0.0f;
    float bgrPortraitEndPosition = 1.0f;
    float bgrPortraitStartScale = 1.0f;
    float bgrPortraitEndScale = 1.0f;
    float fgrPortraitStartPosition = 0.0f;
    float fgrPortraitEndPosition = 1.0f;
    float fgrPortraitStartScale = 1.0f;
    float fgrPortraitEndScale = 1.0f;
    float bgrLandscapeStartPosition = 0.0f;
    float bgrLandscapeEndPosition = 1.0f;
    float bgrLandscapeStartScale = 1.0f;
    float bgrLandscapeEndScale = 1.0f;
    float fgrLandscapeStartPosition = 0.0f;
    float fgrLandscapeEndPosition = 1.0f;
    float fgrLandscapeStartScale = 1.0f;
    float fgrLandscapeEndScale = 1.0f;
    float animationsStartWithDelay = 0.0f;
    float bgrFgrOverlapTime = 0.0f;
    float timeScreenBeginFadeOut = 8.0f;
    float timeBackgroundFade = 1.0f;
    float timeForegroundFade = 1.0f;
    float timeScreenTranslate = 10.0f;
    float timeNextPageTransition = 9.0f;
    float textStartTime = 2.0f;
    float textDisplayDuration = 2.0f;
    float textHideTime = 8.0f;
    float textFadeoutTime = 1.0f;

    void OnAspectRatioChanged(float ar);
    void PlayChoreography(std::function<void()> nextPageCallback, std::function<void()> onCompleteCallback);
    void SetTextRevealCoef(float coefficient);
    // Completes the running timeline at once, with its pending callbacks (next page, completion).
    void InteruptAnimaiton();
    [[nodiscard]] bool isPlaying() const { return sequence && sequence->isActive(); }
    [[nodiscard]] const std::string& visibleText() const { return shown_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    // Builds the page's timeline for the screen's shape and starts it at a time since its start.
    void play(float from);
    void prepare(engine::GameObject* art, float startPosition, float endPosition, float startScale,
                 glm::vec3& target);
    static void setAlpha(engine::GameObject* object, float alpha);
    static float alphaOf(const engine::GameObject* object);

    engine::TweenPtr sequence;
    std::function<void()> seqNextPageCallback;
    std::function<void()> seqOnCompleteCallback;
    glm::vec3 targetArtBackgroundLocalPosition{0.0f};
    glm::vec3 targetArtForegroundLocalPosition{0.0f};
    std::string text_;
    std::string shown_;
};

}  // namespace core
