/*
 * Carries news between parts of the scene that need not know each other: a sender calls a trigger
 * and the arguments reach the listeners unchanged. The triggers compare and store nothing, so the
 * same value sent twice fires twice; a sender that wants only real changes filters first, as
 * GameController does for mode, player state and pause. Because listeners run inside the trigger
 * call, a sender should finish updating its own state before it fires, and should expect a
 * listener to call back into it.
 */
#pragma once
// EventsController: the static event bus of the gameplay scene. One event object per event, living for
// the whole process (it outlives every scene, so scene objects remove their listeners when disabled), and
// one TriggerOn... per event that does nothing but fire it. Nothing is queued: a trigger calls every
// listener inside the caller's call, over the listener list as it was when the firing began (Event.h).
//
//     void onEnable() override { EventsController::OnPauseStateChanged.add(this, &Me::onPause); }
//     void onDisable() override { EventsController::OnPauseStateChanged.remove(this, &Me::onPause); }

#include "run/Event.h"
#include "run/GameState.h"

namespace game {

// Forward declarations are enough here because the events pass these classes by pointer only. A
// listener that looks inside one includes its full header itself.
class ColorSet;
class DashPositionBase;
class SegmentBase;

class EventsController {
public:
    // All members are static, so no object is ever made.
    EventsController() = delete;

    // The old state comes first and the new one second. Both have the same type, so swapped
    // arguments would compile without a warning.
    struct OnGameStateUpdatedEvent : Event<GameState, GameState> {};
    struct OnGameModeChangedEvent : Event<GameMode> {};
    struct OnPauseStateChangedEvent : Event<bool> {};
    struct OnScreenOrientationChangedEvent : Event<bool> {};
    struct OnScreenAspectRatioChangedEvent : Event<> {};
    struct OnCameraPositionUpdatedEvent : Event<bool> {};
    struct OnCameraZoomChangedEvent : Event<float> {};
    struct OnPlayerStateUpdatedEvent : Event<PlayerState> {};
    // The pointers in these events are plain ones and carry no ownership. GameController's
    // mega-jump listener tests its target for null before use.
    struct OnPlayerDashStartedEvent : Event<DashPositionBase*> {};
    struct OnPlayerDashEndedEvent : Event<> {};
    // One listener of this event, in GameController, removes itself while the event is firing.
    // That works because firing walks the list as it stood at the start.
    struct OnPlayerChainDashStartedEvent : Event<DashPositionBase*> {};
    struct OnPlayerDashPositionPassedEvent : Event<DashPositionBase*, DashPositionBase*> {};
    struct OnPlayerMegaJumpStartedEvent : Event<> {};
    struct OnPlayerLivesUpdatedEvent : Event<int> {};
    // Also the type of OnColorSetInitialized.
    struct OnColorSetChangedEvent : Event<const ColorSet*> {};
    struct OnSegmentCompletedEvent : Event<SegmentBase*, SegmentBase*> {};
    struct OnOrbsCollectedEvent : Event<int> {};
    struct OnShieldEvent : Event<bool> {};
    struct OnCollisionSparksEvent : Event<ScreenSide> {};
    struct OnScreenManagerInitialConfigEvent : Event<> {};

    // Static inline gives the whole program one object per event, however many source files
    // include this header. Without inline each would need a definition in a source file.
    static inline OnGameStateUpdatedEvent OnGameStateUpdated;
    static inline OnGameModeChangedEvent OnGameModeChanged;
    static inline OnPauseStateChangedEvent OnPauseStateChanged;
    static inline OnScreenOrientationChangedEvent OnScreenOrientationChanged;
    static inline OnScreenAspectRatioChangedEvent OnScreenAspectRatioChanged;
    static inline OnCameraPositionUpdatedEvent OnCameraPositionUpdated;
    static inline OnCameraZoomChangedEvent OnCameraZoomChanged;
    static inline OnPlayerStateUpdatedEvent OnPlayerStateUpdated;
    static inline OnPlayerDashStartedEvent OnPlayerDashStarted;
    static inline OnPlayerDashEndedEvent OnPlayerDashEnded;
    static inline OnPlayerChainDashStartedEvent OnPlayerChainDashStarted;
    static inline OnPlayerDashPositionPassedEvent OnPlayerDashPositionPassed;
    static inline OnPlayerMegaJumpStartedEvent OnPlayerMegaJumpStarted;
    static inline OnPlayerLivesUpdatedEvent OnPlayerLivesUpdated;
    static inline OnColorSetChangedEvent OnColorSetChanged;
    // It shares its type with OnColorSetChanged but keeps its own listener list, so a listener
    // that wants both the first set and later ones must be added to both.
    static inline OnColorSetChangedEvent OnColorSetInitialized;
    static inline OnSegmentCompletedEvent OnSegmentCompleted;
    static inline OnOrbsCollectedEvent OnOrbsCollected;
    static inline OnShieldEvent OnShield;
    static inline OnCollisionSparksEvent OnCollisionSparks;
    static inline OnScreenManagerInitialConfigEvent OnScreenManagerInitialConfig;

    static void TriggerOnGameStateUpdated(GameState previous, GameState next) {
        OnGameStateUpdated.fire(previous, next);
    }
    static void TriggerOnGameModeChanged(GameMode mode) { OnGameModeChanged.fire(mode); }
    static void TriggerOnPauseStateChanged(bool isGamePaused) { OnPauseStateChanged.fire(isGamePaused); }
    static void TriggerOnScreenOrientationChanged(bool isLandscape) {
        OnScreenOrientationChanged.fire(isLandscape);
    }
    static void TriggerOnScreenAspectRatioChanged() { OnScreenAspectRatioChanged.fire(); }
    static void TriggerOnCameraPositionUpdated(bool changed) { OnCameraPositionUpdated.fire(changed); }
    // The value goes out unclamped, so a listener that needs a bounded range has to clamp it.
    static void TriggerOnCameraZoomChanged(float zoomPercentageUnclamped) {
        OnCameraZoomChanged.fire(zoomPercentageUnclamped);
    }
    static void TriggerOnPlayerStateUpdated(PlayerState state) { OnPlayerStateUpdated.fire(state); }
    static void TriggerOnPlayerDashStarted(DashPositionBase* target) { OnPlayerDashStarted.fire(target); }
    static void TriggerOnPlayerDashEnded() { OnPlayerDashEnded.fire(); }
    static void TriggerOnPlayerChainDashStarted(DashPositionBase* target) {
        OnPlayerChainDashStarted.fire(target);
    }
    static void TriggerOnPlayerDashPositionPassed(DashPositionBase* passed, DashPositionBase* next) {
        OnPlayerDashPositionPassed.fire(passed, next);
    }
    static void TriggerOnPlayerMegaJumpStarted() { OnPlayerMegaJumpStarted.fire(); }
    static void TriggerOnPlayerLivesUpdated(int lives) { OnPlayerLivesUpdated.fire(lives); }
    // The set is passed as a pointer to const: listeners may read it but not change it.
    static void TriggerOnColorSetChanged(const ColorSet* colorSet) { OnColorSetChanged.fire(colorSet); }
    static void TriggerOnColorSetInitialized(const ColorSet* colorSet) {
        OnColorSetInitialized.fire(colorSet);
    }
    static void TriggerOnSegmentCompleted(SegmentBase* completed, SegmentBase* next) {
        OnSegmentCompleted.fire(completed, next);
    }
    static void TriggerOnOrbsCollected(int totalOrbsCount) { OnOrbsCollected.fire(totalOrbsCount); }
    static void TriggerOnShield(bool shieldOn) { OnShield.fire(shieldOn); }
    static void TriggerOnCollisionSparks(ScreenSide side) { OnCollisionSparks.fire(side); }
    static void TriggerOnScreenManagerInitialConfig() { OnScreenManagerInitialConfig.fire(); }
};

}  // namespace game
