/*
 * Animates one story page: two pictures fade, drift and scale while a caption is revealed, and
 * callbacks announce the hand-over to the next page and the end. Enabling the page puts the
 * pictures at their start and stores the targets; play then builds one timeline from the timing
 * fields. A change of the screen's shape repeats the placement and rebuilds a running timeline at
 * the time it had reached. The order matters: awake saves the caption before anything shortens it,
 * and the placement must precede play.
 */
#include "core/IntroPageController.h"

#include "core/ScreenAspectChangeDetector.h"
#include "core/ScreenUtils.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <cmath>

namespace core {

void IntroPageController::registerType(engine::TypeRegistry& types) {
    types.component<IntroPageController>("IntroPageController")
        .field("artBackground", &IntroPageController::artBackground)
        .field("artForeground", &IntroPageController::artForeground)
        .field("pageText", &IntroPageController::pageText)
        .field("artWidth", &IntroPageController::artWidth)
        .field("bgrPortraitStartPosition", &IntroPageController::bgrPortraitStartPosition)
        .field("bgrPortraitEndPosition", &IntroPageController::bgrPortraitEndPosition)
        .field("bgrPortraitStartScale", &IntroPageController::bgrPortraitStartScale)
        .field("bgrPortraitEndScale", &IntroPageController::bgrPortraitEndScale)
        .field("fgrPortraitStartPosition", &IntroPageController::fgrPortraitStartPosition)
        .field("fgrPortraitEndPosition", &IntroPageController::fgrPortraitEndPosition)
        .field("fgrPortraitStartScale", &IntroPageController::fgrPortraitStartScale)
        .field("fgrPortraitEndScale", &IntroPageController::fgrPortraitEndScale)
        .field("bgrLandscapeStartPosition", &IntroPageController::bgrLandscapeStartPosition)
        .field("bgrLandscapeEndPosition", &IntroPageController::bgrLandscapeEndPosition)
        .field("bgrLandscapeStartScale", &IntroPageController::bgrLandscapeStartScale)
        .field("bgrLandscapeEndScale", &IntroPageController::bgrLandscapeEndScale)
        .field("fgrLandscapeStartPosition", &IntroPageController::fgrLandscapeStartPosition)
        .field("fgrLandscapeEndPosition", &IntroPageController::fgrLandscapeEndPosition)
        .field("fgrLandscapeStartScale", &IntroPageController::fgrLandscapeStartScale)
        .field("fgrLandscapeEndScale", &IntroPageController::fgrLandscapeEndScale)
        .field("animationsStartWithDelay", &IntroPageController::animationsStartWithDelay)
        .field("bgrFgrOverlapTime", &IntroPageController::bgrFgrOverlapTime)
        .field("timeScreenBeginFadeOut", &IntroPageController::timeScreenBeginFadeOut)
        .field("timeBackgroundFade", &IntroPageController::timeBackgroundFade)
        .field("timeForegroundFade", &IntroPageController::timeForegroundFade)
        .field("timeScreenTranslate", &IntroPageController::timeScreenTranslate)
        .field("timeNextPageTransition", &IntroPageController::timeNextPageTransition)
        .field("textStartTime", &IntroPageController::textStartTime)
        .field("textDisplayDuration", &IntroPageController::textDisplayDuration)
        .field("textHideTime", &IntroPageController::textHideTime)
        .field("textFadeoutTime", &IntroPageController::textFadeoutTime);
}

void IntroPageController::awake() {
    if (engine::GameObject* object = pageText.get()) {
        if (const auto* label = object->getComponent<engine::Label>()) {
            // Kept as the full text, since SetTextRevealCoef overwrites the label with a part of
            // it, first with an empty one in onEnable.
            text_ = label->text();
        }
    }
}

void IntroPageController::onEnable() {
    ScreenAspectChangeDetector::OnAspectChanged.add(this, [this](float ar) { OnAspectRatioChanged(ar); });
    // The event reports later changes, so the first placement is made by hand; it also catches a
    // change that happened while the page was disabled.
    OnAspectRatioChanged(ScreenUtils::AspectRatio());
}

void IntroPageController::onDisable() {
    ScreenAspectChangeDetector::OnAspectChanged.remove(this);
}

void IntroPageController::setAlpha(engine::GameObject* object, float alpha) {
    if (object == nullptr) {
        return;
    }
    if (auto* sprite = object->getComponent<engine::SpriteRenderer>()) {
        // The colour is read, changed and written back, so red, green and blue stay as set in the
        // scene.
        engine::Colour c = sprite->color();
        c.a = alpha;
        sprite->setColor(c);
    }
    if (auto* label = object->getComponent<engine::Label>()) {
        engine::Colour c = label->color();
        c.a = alpha;
        label->setColor(c);
    }
}

// The sprite's alpha goes before the label's; an object with neither, or none at all, counts as
// invisible.
float IntroPageController::alphaOf(const engine::GameObject* object) {
    if (object == nullptr) {
        return 0.0f;
    }
    if (const auto* sprite = object->getComponent<engine::SpriteRenderer>()) {
        return sprite->color().a;
    }
    if (const auto* label = object->getComponent<engine::Label>()) {
        return label->color().a;
    }
    return 0.0f;
}

void IntroPageController::prepare(engine::GameObject* art, float startPosition, float endPosition,
                                  float startScale, glm::vec3& target) {
    const bool landscape = ScreenUtils::ScreenOrientation() == ScreenOrientation::Landscape;
    const float ratio = landscape ? ScreenUtils::AspectRatioReversed() : ScreenUtils::AspectRatio();
    // Half of the picture's width that lies outside the screen, the farthest it may shift from the
    // centre. With artWidth 10 and a ratio of 0.6 this is 10 * 0.4 * 0.5 = 2; a ratio of 1 leaves
    // no movement.
    const float travel = artWidth * (1.0f - ratio) * 0.5f;
    const glm::vec3 direction = landscape ? glm::vec3(0.0f, -1.0f, 0.0f) : glm::vec3(-1.0f, 0.0f, 0.0f);
    // Positions run from 0 to 1 along the picture and are mapped to -1 to 1. With a travel of 2 in
    // portrait, 0 gives x = 2, 0.5 the centre and 1 gives x = -2; in landscape the same values
    // apply to y.
    target = direction * travel * (2.0f * endPosition - 1.0f);
    if (art == nullptr) {
        return;
    }
    art->transform().setLocalPosition(direction * travel * (2.0f * startPosition - 1.0f));
    art->transform().setLocalScale(glm::vec3(startScale));
    // Hidden until the timeline fades it in; without this the picture would stand in full view
    // before its fade begins.
    setAlpha(art, 0.0f);
}

void IntroPageController::OnAspectRatioChanged(float) {
    const bool landscape = ScreenUtils::ScreenOrientation() == ScreenOrientation::Landscape;
    prepare(artBackground.get(), landscape ? bgrLandscapeStartPosition : bgrPortraitStartPosition,
            landscape ? bgrLandscapeEndPosition : bgrPortraitEndPosition,
            landscape ? bgrLandscapeStartScale : bgrPortraitStartScale, targetArtBackgroundLocalPosition);
    prepare(artForeground.get(), landscape ? fgrLandscapeStartPosition : fgrPortraitStartPosition,
            landscape ? fgrLandscapeEndPosition : fgrPortraitEndPosition,
            landscape ? fgrLandscapeStartScale : fgrPortraitStartScale, targetArtForegroundLocalPosition);
    // The placement has hidden the pictures, so the caption starts empty too; a timeline rebuilt
    // below sets all of them again for its own time.
    SetTextRevealCoef(0.0f);
    if (isPlaying()) {
        // The pictures were placed again for the new shape: the page's timeline is made for it and plays on
        // from where the old one was, its callbacks still ahead (the next page fired once only).
        const float elapsed = sequence->elapsed();
        sequence->kill();
        sequence.reset();
        play(elapsed);
    }
}

void IntroPageController::SetTextRevealCoef(float coefficient) {
    // Rounded down, so a part of a character is not shown: a text of length 40 at 0.33 gives 13.2
    // and shows 13. The limit in the next line keeps a coefficient above 1 within the text.
    const auto count = static_cast<std::size_t>(std::trunc(static_cast<float>(text_.size()) * coefficient));
    shown_ = text_.substr(0, std::min(count, text_.size()));
    if (engine::GameObject* object = pageText.get()) {
        if (auto* label = object->getComponent<engine::Label>()) {
            label->setText(shown_);
            // The fade at the page's end leaves the caption transparent; a new reveal from 0 has
            // to make it opaque again.
            if (coefficient <= 0.0f) {
                setAlpha(object, 1.0f);
            }
        }
    }
}

void IntroPageController::PlayChoreography(std::function<void()> nextPageCallback,
                                           std::function<void()> onCompleteCallback) {
    // Held in members rather than in the timeline, so that a rebuild after a change of shape can
    // use the same callbacks.
    seqNextPageCallback = std::move(nextPageCallback);
    seqOnCompleteCallback = std::move(onCompleteCallback);
    play(0.0f);
}

// Builds the whole timeline and jumps to the given time, which counts the initial delay. The moves
// and scalings name just their end values and begin where prepare left the pictures, while the
// fades carry both ends.
void IntroPageController::play(float from) {
    const bool landscape = ScreenUtils::ScreenOrientation() == ScreenOrientation::Landscape;
    engine::GameObject* background = artBackground.get();
    engine::GameObject* foreground = artForeground.get();
    engine::GameObject* caption = pageText.get();
    auto fade = [](engine::GameObject* object, float start, float to, float seconds) {
        engine::TweenPtr t =
            engine::tween::value(start, to, seconds, [object](float a) { setAlpha(object, a); });
        t->setEase(engine::Ease::Linear);
        return t;
    };
    std::shared_ptr<engine::Sequence> seq = engine::tween::sequence();
    if (foreground != nullptr) {
        seq->insert(0.0f, fade(foreground, 0.0f, 1.0f, timeForegroundFade));
        seq->insert(0.0f, engine::tween::moveLocal(foreground->transform(), targetArtForegroundLocalPosition,
                                                   timeScreenTranslate)
                              ->setEase(engine::Ease::OutSine)
                              .shared_from_this());
        seq->insert(0.0f,
                    engine::tween::scale(foreground->transform(),
                                         glm::vec3(landscape ? fgrLandscapeEndScale : fgrPortraitEndScale),
                                         timeScreenTranslate)
                        ->setEase(engine::Ease::OutSine)
                        .shared_from_this());
    }
    if (background != nullptr) {
        // The background begins to appear before the foreground is fully there: with a foreground
        // fade of 1 s and an overlap of 0.25 s it starts at 0.75 s.
        seq->insert(timeForegroundFade - bgrFgrOverlapTime, fade(background, 0.0f, 1.0f, timeBackgroundFade));
        seq->insert(0.0f, engine::tween::moveLocal(background->transform(), targetArtBackgroundLocalPosition,
                                                   timeScreenTranslate)
                              ->setEase(engine::Ease::OutSine)
                              .shared_from_this());
        seq->insert(0.0f,
                    engine::tween::scale(background->transform(),
                                         glm::vec3(landscape ? bgrLandscapeEndScale : bgrPortraitEndScale),
                                         timeScreenTranslate)
                        ->setEase(engine::Ease::OutSine)
                        .shared_from_this());
        seq->insert(timeScreenBeginFadeOut, fade(background, 1.0f, 0.0f, timeBackgroundFade));
    }
    if (foreground != nullptr) {
        // On the way out the order is reversed, the background going first. With the fade-out at 6
        // s, a background fade of 1 s and an overlap of 0.25 s, the foreground follows at 6.75 s.
        seq->insert(timeScreenBeginFadeOut + timeBackgroundFade - bgrFgrOverlapTime,
                    engine::tween::value(1.0f, 0.0f, timeForegroundFade,
                                         [foreground](float a) { setAlpha(foreground, a); })
                        ->setEase(engine::Ease::Linear)
                        .shared_from_this());
    }
    // Linear, so that the text appears at an even pace.
    seq->insert(textStartTime, engine::tween::value(0.0f, 1.0f, textDisplayDuration,
                                                    [this](float c) { SetTextRevealCoef(c); })
                                   ->setEase(engine::Ease::Linear)
                                   .shared_from_this());
    if (caption != nullptr) {
        seq->insert(textHideTime, engine::tween::value(1.0f, 0.0f, textFadeoutTime,
                                                       [caption](float a) { setAlpha(caption, a); }));
    }
    // The callback's time excludes the delay and from includes it, hence the sum. With a delay of
    // 0.5 s and a transition at 4 s, a rebuild at 3 s keeps the callback; one at 5 s leaves it
    // out, as the next page has started already and would be started again.
    if (animationsStartWithDelay + timeNextPageTransition > from) {
        seq->insertCallback(timeNextPageTransition, [this] {
            if (seqNextPageCallback) {
                seqNextPageCallback();
            }
        });
    }
    // Unscaled time lets the story play even when the game's time scale is 0.
    seq->setDelay(animationsStartWithDelay).setUnscaled().setTarget(gameObject());
    seq->onComplete([this] {
        // Cleared before the callback, which may switch this page off or finish the intro and
        // should find no timeline held here.
        sequence.reset();
        if (seqOnCompleteCallback) {
            seqOnCompleteCallback();
        }
    });
    // Stored before the jump: should seek reach the end, the completion handler clears the member,
    // and storing afterwards would bring the finished timeline back.
    sequence = seq;
    seq->seek(from);
}

void IntroPageController::InteruptAnimaiton() {
    if (isPlaying()) {
        // Completing runs the handler that resets sequence; the copy keeps the timeline alive
        // until kill returns.
        const engine::TweenPtr running = sequence;
        running->kill(true);
    }
}

}  // namespace core
