/*
 * Runs scene changes as chains of routines behind a mask. LoadScene picks one of two routines,
 * which differ in whether the fade or the load comes first; both hand over to openScene, which
 * activates the scene, waits for it and removes the mask. A load that cannot start or ends in an
 * error goes through failed and uncover instead. The steps share one tween, the last mask alpha,
 * the transitioning flag that turns away a second LoadScene, and the confirmation flag that the
 * new scene clears.
 */
#include "core/SceneTransitioner.h"

#include "core/GameLogo.h"
#include "core/SceneFlow.h"
#include "engine/CanvasImage.h"
#include "engine/Colour.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"

#include <stdexcept>

namespace core {

void SceneTransitioner::registerType(engine::TypeRegistry& types) {
    types.component<SceneTransitioner>("SceneTransitioner")
        .field("transitionCamera", &SceneTransitioner::transitionCamera)
        .field("mask", &SceneTransitioner::mask);
}

void SceneTransitioner::awake() {
    if (instance_ != nullptr && instance_ != this) {
        engine::GameObject::destroy(gameObject());  // the first one stays
        return;
    }
    instance_ = this;
    engine::GameObject::dontDestroyOnLoad(gameObject());
    setMaskAlpha(0.0f);
    setCameraActive(false);
}

void SceneTransitioner::onDestroy() {
    // A duplicate that awake removed also comes through here, so the pointer is cleared only by
    // its owner.
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

// Clears the flag that openScene polls. A confirmation that comes before the load is done counts
// as well, since openScene looks at both conditions together. Without an earlier
// WaitForSceneReadyConfirmation the transition does not wait for this call.
void SceneTransitioner::ConfirmSceneReady() {
    waitForConfirmation = false;
    ++readyConfirmations;
}

void SceneTransitioner::LoadScene(std::string sceneName, bool showGameLogo, float fadeOutTime,
                                  std::function<engine::Routine()> scheduleBeforeLoad) {
    LoadScene(std::move(sceneName), showGameLogo, true, fadeOutTime, std::move(scheduleBeforeLoad));
}

void SceneTransitioner::LoadScene(std::string sceneName, bool showGameLogo, bool loadAfterFadeFirst,
                                  float fadeOutTime, std::function<engine::Routine()> scheduleBeforeLoad) {
    if (transitioning_) {
        // Two transitions side by side would load two scenes (a double tap into the mini-game): the
        // running one wins.
        engine::Log::warning("scene {} not loaded: the move to {} is still running", sceneName, requested_);
        return;
    }
    // Set before any routine starts, because the name is moved away below and the log lines still
    // need it.
    requested_ = sceneName;
    transitioning_ = true;
    setCameraActive(true);
    if (!showGameLogo) {
        if (GameLogo* logo = GameLogo::Instance()) {
            logo->SetLogoObjectActive(false);
        }
    }
    // scheduleBeforeLoad takes part only in the fade-first form; the load-first form does not
    // receive it.
    if (loadAfterFadeFirst) {
        startRoutine(
            loadAfterFade(std::move(sceneName), showGameLogo, fadeOutTime, std::move(scheduleBeforeLoad)));
    } else {
        startRoutine(loadBeforeFade(std::move(sceneName), showGameLogo, fadeOutTime));
    }
}

void SceneTransitioner::UnloadAdditiveScene(const std::string& sceneName) {
    setCameraActive(true);
    // A fade still running would go on writing its own alpha over the full mask set next.
    if (fade_) {
        fade_->kill();
    }
    setMaskAlpha(1.0f);
    startRoutine(closeAdditive(sceneName));
}

void SceneTransitioner::HideGameLogo() {
    // On a deep-link return openScene switches the camera off itself and shows no logo, so there
    // is nothing to hide.
    if (MiniGameMetaInformation && MiniGameMetaInformation->DeepLinkToArtifactsScreen) {
        return;
    }
    if (!gameObject().activeInHierarchy()) {
        return;
    }
    startRoutine(hideLogo());
}

bool SceneTransitioner::isCameraActive() const {
    const engine::GameObject* camera = transitionCamera.get();
    return camera != nullptr && camera->activeSelf();
}

// A null result has two meanings, so callers must test failed before the pointer: with failed
// false the scene was loaded at once and openScene accepts the null load; with failed true,
// failure_ holds the reason.
std::shared_ptr<engine::SceneManager::Load> SceneTransitioner::startLoad(const std::string& name,
                                                                         bool& failed) {
    failed = false;
    engine::SceneManager* manager = engine::SceneManager::current();
    try {
        if (manager == nullptr) {
            // A program without content scenes: scenes built in code load at once.
            gameObject().engine().loadScene(name);
            return nullptr;
        }
        std::shared_ptr<engine::SceneManager::Load> load = manager->loadSceneAsync(name);
        // Keeps the new scene from appearing before the mask covers the old one; openScene
        // releases it.
        load->allowSceneActivation = false;
        return load;
    } catch (const std::exception& e) {
        engine::Log::warning("scene {} cannot be loaded: {}", name, e.what());
        failed = true;
        failure_ = e.what();
        return nullptr;
    }
}

// Starts from the current alpha, not from a fixed end, so a fade that replaces a running one
// continues without a jump: cut off at 0.4 on the way to 1, a fade to 0 runs from 0.4. The old
// tween is killed first so that two never write the mask together.
engine::Routine SceneTransitioner::fadeTo(float alpha, float seconds) {
    if (fade_) {
        fade_->kill();
    }
    fade_ = engine::tween::value(maskAlpha_, alpha, seconds, [this](float a) { setMaskAlpha(a); });
    fade_->setEase(engine::Ease::Linear);
    fade_->setTarget(gameObject());
    // The wait keeps its own handle, as fade_ may point to a later tween by the time it is polled.
    const engine::TweenPtr fade = fade_;
    engine::WaitUntil faded{[fade] { return !fade->isActive(); }};
    co_await faded;
    setMaskAlpha(alpha);
}

engine::Routine SceneTransitioner::loadAfterFade(std::string name, bool showGameLogo, float fadeOutTime,
                                                 std::function<engine::Routine()> scheduleBeforeLoad) {
    if (fade_) {
        fade_->kill();
    }
    // The tween is started here rather than through fadeTo, which would wait for its end before
    // scheduleBeforeLoad could begin. Overlapped, the load starts after the longer of the two: a
    // 0.5 s fade with 0.8 s of scheduled work gives about 0.8 s.
    fade_ = engine::tween::value(maskAlpha_, 1.0f, fadeOutTime, [this](float a) { setMaskAlpha(a); });
    fade_->setEase(engine::Ease::Linear);
    fade_->setTarget(gameObject());
    if (scheduleBeforeLoad) {
        co_await scheduleBeforeLoad();  // runs while the mask fades in
    }
    const engine::TweenPtr fade = fade_;
    engine::WaitUntil faded{[fade] { return !fade->isActive(); }};
    co_await faded;
    setMaskAlpha(1.0f);
    bool failed = false;
    std::shared_ptr<engine::SceneManager::Load> load = startLoad(name, failed);
    if (failed) {
        co_await this->failed(name, failure_);
        co_return;
    }
    co_await openScene(std::move(load), showGameLogo);
}

// The current scene stays visible while the next one loads; the mask closes only when the load is
// ready to activate.
engine::Routine SceneTransitioner::loadBeforeFade(std::string name, bool showGameLogo, float fadeOutTime) {
    bool failed = false;
    std::shared_ptr<engine::SceneManager::Load> load = startLoad(name, failed);
    if (failed) {
        co_await this->failed(name, failure_);
        co_return;
    }
    if (load) {
        // A held load does not become done by itself, so progress is the signal: 0.85 keeps
        // waiting, 0.89 goes on to the fade. The isDone test covers a load that has ended without
        // reaching that mark.
        engine::WaitUntil held{
            [this, load] { return loadProgress(*load) >= ACTIVATION_PROGRESS || load->isDone(); }};
        co_await held;
    }
    co_await fadeTo(1.0f, fadeOutTime);
    co_await openScene(std::move(load), showGameLogo);
}

engine::Routine SceneTransitioner::openScene(std::shared_ptr<engine::SceneManager::Load> load,
                                             bool showGameLogo) {
    if (load) {
        load->allowSceneActivation = true;
    }
    // One deadline covers both the rest of the load and the confirmation: if the load takes 15 of
    // the 20 seconds, 5 are left for the scene to confirm.
    const double deadline = engine::Time::realtimeSinceStartup() + CONFIRMATION_TIMEOUT;
    engine::WaitUntil opened{[this, load, deadline] {
        const bool loaded = !load || load->isDone();
        if (loaded && (!waitForConfirmation || (load && !load->error().empty()))) {
            return true;  // ready, or failed: a scene that did not load confirms nothing
        }
        return engine::Time::realtimeSinceStartup() >= deadline;
    }};
    co_await opened;
    if (load && !load->error().empty()) {
        engine::Log::error("scene {} did not load: {}", load->sceneName(), load->error());
        // Cleared because no scene will confirm now, and a flag left set would hold up the next
        // transition.
        waitForConfirmation = false;
        co_await failed(load->sceneName(), load->error());
        co_return;
    }
    // The flag can still be set here only when the deadline ended the wait.
    if (waitForConfirmation) {
        engine::Log::warning("scene {} did not confirm it is ready within {} s; showing it", requested_,
                             CONFIRMATION_TIMEOUT);
        waitForConfirmation = false;
    }
    co_await engine::WaitSeconds{OPEN_DELAY};
    SceneFlow& flow = SceneFlow::hooks();
    // The deep link counts only when the logo was asked for; otherwise the plain fade at the end
    // applies. The screens are prepared while the mask is still opaque, so the player does not see
    // them change, and the artefact screen takes input only after the fade.
    if (showGameLogo && MiniGameMetaInformation && MiniGameMetaInformation->DeepLinkToArtifactsScreen) {
        if (flow.prepareArtifactScreenReturn) {
            flow.prepareArtifactScreenReturn(MiniGameMetaInformation->CurrentGameMode);
        }
        co_await fadeTo(0.0f, FADEOUT_NORMAL);
        if (flow.setArtifactScreenInteractable) {
            flow.setArtifactScreenInteractable(true);
        }
        setCameraActive(false);
    } else if (showGameLogo) {
        GameLogo* logo = GameLogo::Instance();
        // The value Show returns serves as the length of the fade, so mask and logo run together;
        // without a logo it is 0.
        const float shown = logo != nullptr ? logo->Show() : 0.0f;
        co_await fadeTo(0.0f, shown);
        if (flow.openLandingScreen) {
            flow.openLandingScreen(true);
        }
        // The camera stays on with the logo until HideGameLogo.
    } else {
        co_await fadeTo(0.0f, FADEOUT_NORMAL);
        setCameraActive(false);
    }
    // Released only after the mask has gone, so a LoadScene call during the last fade is still
    // refused.
    transitioning_ = false;
}

// The listener is told last, when uncover has already cleared the transitioning flag, so it can
// call LoadScene itself without being turned away.
engine::Routine SceneTransitioner::failed(std::string scene, std::string reason) {
    co_await uncover();
    if (onSceneLoadFailed) {
        onSceneLoadFailed(scene, reason);
    }
}

engine::Routine SceneTransitioner::uncover() {
    // The scene that was to come cannot: the one there stays, uncovered again.
    transitioning_ = false;
    co_await fadeTo(0.0f, FADEOUT_NORMAL);
    setCameraActive(false);
}

// Takes the same way out as openScene with a logo: the fade lasts as long as Show reports, then
// the landing screen opens. The camera is left on here too, until hideLogo.
engine::Routine SceneTransitioner::closeAdditive(std::string name) {
    if (engine::SceneManager* manager = engine::SceneManager::current()) {
        manager->unloadScene(name);  // not waited for
    }
    GameLogo* logo = GameLogo::Instance();
    const float shown = logo != nullptr ? logo->Show() : 0.0f;
    co_await fadeTo(0.0f, shown);
    if (SceneFlow::hooks().openLandingScreen) {
        SceneFlow::hooks().openLandingScreen(true);
    }
}

engine::Routine SceneTransitioner::hideLogo() {
    GameLogo* logo = GameLogo::Instance();
    const float hiding = logo != nullptr ? logo->Hide() : 0.0f;
    co_await engine::WaitSeconds{hiding};
    co_await engine::WaitFrame{};
    // The logo may have been destroyed during the waits, so the old pointer is used only if it is
    // still the current instance.
    if (logo == GameLogo::Instance() && logo != nullptr) {
        logo->SetLogoObjectActive(false);
    }
    setCameraActive(false);
}

// The alpha is recorded even when there is no mask object, since the next fade starts from it.
// Only the alpha channel changes, on a sprite, a canvas image or both, whichever the object
// carries.
void SceneTransitioner::setMaskAlpha(float alpha) {
    maskAlpha_ = alpha;
    if (engine::GameObject* object = mask.get()) {
        if (auto* sprite = object->getComponent<engine::SpriteRenderer>()) {
            engine::Colour c = sprite->color();
            c.a = alpha;
            sprite->setColor(c);
        }
        if (auto* image = object->getComponent<engine::CanvasImage>()) {
            engine::Colour c = image->colour();
            c.a = alpha;
            image->setColour(c);
        }
    }
}

void SceneTransitioner::setCameraActive(bool active) {
    if (engine::GameObject* camera = transitionCamera.get()) {
        camera->setActive(active);
    }
}

}  // namespace core
