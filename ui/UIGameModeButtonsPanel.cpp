/*
 * Marks one of three game-mode tabs as selected by recolouring the tabs and by moving and tinting
 * a line. SetGameMode goes either to SetGameModeInstant, which writes the final state, or to
 * SetGameModeWithAnimation, which blends towards the same state over TRANSITION_TIME. Both take
 * their targets from targetColoursOf and GetSelectedLinePosition. The line's two tweens are kept
 * so that a later animated switch can replace them. ForceModeSelection and the indicator methods
 * work apart from this and change neither colours nor line.
 */
#include "ui/UIGameModeButtonsPanel.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "ui/ImageFlasher.h"
#include "ui/ScreenElements.h"
#include "ui/TweenButton.h"
#include "ui/TweenedScreenFields.h"
#include "ui/UIScreenManager.h"

#include <array>
#include <stdexcept>
#include <string>

namespace game {

namespace {

// Marked noreturn because the value-returning functions below end in this call after a switch
// without a default.
[[noreturn]] void invalidMode(GameMode mode) {
    throw std::invalid_argument("Invalid GameMode " + std::to_string(static_cast<int>(mode)));
}

// The tabs that both setters walk through; a mode added here also needs a larger blends array in
// SetGameModeWithAnimation.
constexpr std::array<GameMode, 3> TABS{GameMode::Campaign, GameMode::Arcade, GameMode::Challenge};

engine::RectTransform* lineRect(const engine::CanvasImage& line) {
    return line.gameObject().getComponent<engine::RectTransform>();
}

// The line's local position is its rectangle's anchored position (it lies on a point anchor).
void placeLine(engine::CanvasImage& line, glm::vec3 position) {
    // An element with a rectangle is placed by its anchored position, the same value the animation
    // reads as its start; any other object falls back to its local position.
    if (engine::RectTransform* rect = lineRect(line)) {
        rect->setAnchoredPosition({position.x, position.y});
    } else {
        line.transform().setLocalPosition(position);
    }
}

}  // namespace

void UIGameModeButtonsPanel::registerType(engine::TypeRegistry& types) {
    types.component<UIGameModeButtonsPanel>("UIGameModeButtonsPanel")
        .field("campaignButton", &UIGameModeButtonsPanel::campaignButton)
        .field("arcadeButton", &UIGameModeButtonsPanel::arcadeButton)
        .field("challengesButton", &UIGameModeButtonsPanel::challengesButton)
        .field("selectedLine", &UIGameModeButtonsPanel::selectedLine)
        .field("arcadeIndicator", &UIGameModeButtonsPanel::arcadeIndicator)
        .field("challengesIndicator", &UIGameModeButtonsPanel::challengesIndicator)
        .field("campaignActiveColors", &UIGameModeButtonsPanel::campaignActiveColors)
        .field("arcadeActiveColors", &UIGameModeButtonsPanel::arcadeActiveColors)
        .field("challengeActiveColors", &UIGameModeButtonsPanel::challengeActiveColors)
        .field("unavailableColors", &UIGameModeButtonsPanel::unavailableColors);
}

TweenButton* UIGameModeButtonsPanel::tabOf(GameMode mode) const {
    switch (mode) {
        case GameMode::Challenge:
            return challengesButton.get();
        case GameMode::Arcade:
            return arcadeButton.get();
        default:
            // An unknown mode falls to the campaign tab here, whereas activeColoursOf and
            // GetSelectedLinePosition throw for it.
            return campaignButton.get();
    }
}

const engine::ColourBlock& UIGameModeButtonsPanel::activeColoursOf(GameMode mode) const {
    switch (mode) {
        case GameMode::Campaign:
            return campaignActiveColors;
        case GameMode::Arcade:
            return arcadeActiveColors;
        case GameMode::Challenge:
            return challengeActiveColors;
    }
    invalidMode(mode);
}

const engine::ColourBlock& UIGameModeButtonsPanel::targetColoursOf(GameMode tab, GameMode selected) const {
    // With Arcade selected, the arcade tab gets arcadeActiveColors and the other two tabs get
    // unavailableColors, whatever their own active colours are.
    return tab == selected ? activeColoursOf(tab) : unavailableColors;
}

glm::vec3 UIGameModeButtonsPanel::GetSelectedLinePosition(GameMode mode) {
    switch (mode) {
        case GameMode::Campaign:
            return {-LINE_MAX_OFFSET, 0.0f, 0.0f};
        case GameMode::Arcade:
            return {0.0f, 0.0f, 0.0f};
        case GameMode::Challenge:
            return {LINE_MAX_OFFSET, 0.0f, 0.0f};
    }
    invalidMode(mode);
}

engine::Colour UIGameModeButtonsPanel::GetGameColor(GameMode mode) const {
    return activeColoursOf(mode).normalColour;
}

void UIGameModeButtonsPanel::SetGameMode(GameMode mode, bool animate) {
    if (animate) {
        SetGameModeWithAnimation(mode);
    } else {
        SetGameModeInstant(mode);
    }
}

void UIGameModeButtonsPanel::SetGameModeInstant(GameMode mode) {
    const engine::ColourBlock& lineColours = activeColoursOf(mode);  // throws for an unknown mode first
    for (GameMode tab : TABS) {
        if (TweenButton* button = tabOf(tab)) {
            button->colours = targetColoursOf(tab, mode);
            button->ApplyColours();
        }
    }
    if (engine::CanvasImage* line = selectedLine.get()) {
        placeLine(*line, GetSelectedLinePosition(mode));
        line->setColour(lineColours.normalColour);
    }
}

void UIGameModeButtonsPanel::UpdateButtonAnimColors(TweenButton& button, const engine::ColourBlock& from,
                                                    const engine::ColourBlock& to, float t) {
    // Starts from the button's present block, so settings not blended below, such as the fade
    // duration, keep their values.
    engine::ColourBlock now = button.colours;
    // For a channel going from 0.2 to 1.0, t = 0.25 gives 0.2 + 0.8 * 0.25 = 0.4.
    now.normalColour = engine::Colour::lerp(from.normalColour, to.normalColour, t);
    now.highlightedColour = engine::Colour::lerp(from.highlightedColour, to.highlightedColour, t);
    now.pressedColour = engine::Colour::lerp(from.pressedColour, to.pressedColour, t);
    now.selectedColour = engine::Colour::lerp(from.selectedColour, to.selectedColour, t);
    now.disabledColour = engine::Colour::lerp(from.disabledColour, to.disabledColour, t);
    button.colours = now;
    button.ApplyColours();
}

void UIGameModeButtonsPanel::SetGameModeWithAnimation(GameMode mode) {
    // Both lookups throw for an unknown mode, so they come first, before a tween is started or
    // killed.
    const glm::vec3 linePosition = GetSelectedLinePosition(mode);
    const engine::Colour lineColour = GetGameColor(mode);
    struct Blend {
        engine::WeakComponent<TweenButton> button;
        engine::ColourBlock from;
        engine::ColourBlock to;
    };
    std::array<Blend, 3> blends;
    for (std::size_t i = 0; i < TABS.size(); ++i) {
        if (TweenButton* button = tabOf(TABS[i])) {
            // The present colours are the start, so a switch made during an earlier blend goes on
            // from the shades now set rather than jumping. A missing button leaves its entry
            // unfilled, and the null check in the callback skips it.
            blends[i] = {engine::WeakComponent<TweenButton>(*button), button->colours,
                         targetColoursOf(TABS[i], mode)};
        }
    }
    // Not kept: a later switch lets it run to its end beside its own.
    engine::TweenPtr colours = engine::tween::value(0.0f, 1.0f, TRANSITION_TIME, [blends](float t) {
        for (const Blend& blend : blends) {
            // The button is held weakly because it may be destroyed while the tween runs.
            if (TweenButton* button = blend.button.get()) {
                UpdateButtonAnimColors(*button, blend.from, blend.to, t);
            }
        }
    });
    colours->setTarget(gameObject());
    // The old move must stop first, since two tweens writing the same position would pull the line
    // towards two places.
    if (selectedLineMoveTween_) {
        selectedLineMoveTween_->kill(false);
        selectedLineMoveTween_.reset();
    }
    if (selectedLineColorTween_) {
        selectedLineColorTween_->kill(false);
        selectedLineColorTween_.reset();
    }
    engine::CanvasImage* line = selectedLine.get();
    if (line == nullptr) {
        return;
    }
    // Moved through its rectangle, so that a new layout of the canvas keeps it where it is.
    const engine::RectTransform* rect = lineRect(*line);
    const glm::vec2 from =
        rect != nullptr ? rect->anchoredPosition() : glm::vec2(line->transform().localPosition());
    const glm::vec2 to(linePosition.x, linePosition.y);
    const engine::WeakComponent<engine::CanvasImage> weak(*line);
    selectedLineMoveTween_ = engine::tween::value(0.0f, 1.0f, TRANSITION_TIME, [weak, from, to](float t) {
        if (engine::CanvasImage* moving = weak.get()) {
            // With from.x at -100 and to.x at 100, t = 0.5 puts the line at 0 and t = 0.75 puts it
            // at 50.
            placeLine(*moving, glm::vec3(from + (to - from) * t, 0.0f));
        }
    });
    selectedLineMoveTween_->setEase(engine::Ease::InOutQuad).setTarget(line->gameObject()).onComplete([this] {
        // Cleared on completion, so that a later switch finds no finished tween to kill.
        selectedLineMoveTween_.reset();
    });
    selectedLineColorTween_ = engine::tween::colour(*line, lineColour, TRANSITION_TIME);
    selectedLineColorTween_->setEase(engine::Ease::Linear).onComplete([this] {
        selectedLineColorTween_.reset();
    });
}

void UIGameModeButtonsPanel::ForceModeSelection(GameMode mode) {
    UIScreenManagerBase* manager = UIScreenManagerBase::Instance();
    // Without a screen manager or a button for the mode, the selection stays where it is.
    if (TweenButton* tab = tabOf(mode); manager != nullptr && tab != nullptr) {
        manager->SetSelectedObject(&tab->gameObject());
    }
}

void UIGameModeButtonsPanel::activateIndicator(const engine::ComponentRef<ImageFlasher>& marker,
                                               bool activate, bool animate) {
    ImageFlasher* flasher = marker.get();
    if (flasher == nullptr) {
        return;
    }
    // A marker that is already active is not switched here: the flasher is told whether to disable
    // itself once invisible, and activating again withdraws that order. An inactive marker, or a
    // call without animation, is switched directly.
    if (animate && flasher->gameObject().activeSelf()) {
        flasher->SetDisableWhenInvisible(!activate);
    } else {
        flasher->gameObject().setActive(activate);
    }
}

void UIGameModeButtonsPanel::ActivateArcadeIndicator(bool activate, bool animate) {
    activateIndicator(arcadeIndicator, activate, animate);
}

void UIGameModeButtonsPanel::ActivateChallengesIndicator(bool activate, bool animate) {
    activateIndicator(challengesIndicator, activate, animate);
}

}  // namespace game
