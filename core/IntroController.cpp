/*
 * Plays the story as a chain: each page gets one callback that starts its successor and one that
 * switches the page off when its timeline ends. The first usually comes before the second, so two
 * pages can overlap on screen while currentPage_ already names the newer one. The end of the last
 * page leads to finish, which prepares the game and then unloads the intro scene.
 */
#include "core/IntroController.h"

#include "core/IntroPageController.h"
#include "core/SceneFlow.h"
#include "core/SceneTransitioner.h"
#include "core/ScreenAspectChangeDetector.h"
#include "core/ScreenUtils.h"
#include "engine/CanvasScaler.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

namespace core {

void IntroController::registerType(engine::TypeRegistry& types) {
    types.component<IntroController>("IntroController")
        .field("uiScaler", &IntroController::uiScaler)
        .field("pages", &IntroController::pages);
}

void IntroController::awake() {
    if (engine::GameObject* root = pages.get()) {
        for (std::size_t i = 0; i < root->transform().childCount(); ++i) {
            // Children without a page component are skipped, so page numbers count pages, not
            // children.
            if (auto* page = root->transform().child(i).gameObject().getComponent<IntroPageController>()) {
                pages_.push_back(page);
            }
        }
    }
    DeactivatePages();
}

void IntroController::DeactivatePages() {
    for (IntroPageController* page : pages_) {
        page->gameObject().setActive(false);
    }
}

void IntroController::onEnable() {
    ScreenAspectChangeDetector::OnOrientationChanged.add(
        this, [this](ScreenOrientation orientation) { OnOrientationChanged(orientation); });
    // The event reports later changes; the present orientation has to be applied by hand.
    OnOrientationChanged(ScreenUtils::ScreenOrientation());
    if (SceneTransitioner* move = SceneTransitioner::Instance()) {
        move->ConfirmSceneReady();
    }
}

void IntroController::onDisable() {
    ScreenAspectChangeDetector::OnOrientationChanged.remove(this);
}

void IntroController::start() {
    if (pages_.empty()) {
        // A story without pages would never end and keep the player out of the game.
        engine::Log::warning("the intro has no pages; it ends at once");
        finish();
        return;
    }
    StartPageAnimation(currentPage_);
}

void IntroController::update() {
    const engine::Input& input = gameObject().engine().input();
    // currentPage_ equals the page count once the last page has handed over, so the check keeps
    // the index in range. During an overlap the press completes the newer page, and the older one
    // fades out undisturbed.
    if ((input.anyButtonPressed() || HasTouchBegan()) && currentPage_ < pageCount()) {
        pages_[static_cast<std::size_t>(currentPage_)]->InteruptAnimaiton();
    }
}

bool IntroController::HasTouchBegan() const {
    for (const engine::Touch& touch : gameObject().engine().input().touches()) {
        if (touch.phase == engine::Touch::Phase::Began) {
            return true;
        }
    }
    return false;
}

void IntroController::OnOrientationChanged(ScreenOrientation orientation) {
    if (engine::GameObject* object = uiScaler.get()) {
        if (auto* scaler = object->getComponent<engine::CanvasScaler>()) {
            scaler->matchWidthOrHeight = orientation == ScreenOrientation::Landscape ? 0.0f : 1.0f;
        }
    }
}

void IntroController::StartPageAnimation(int pageId) {
    // Stored even past the end: with three pages the last hand-over sets 3, and presses are
    // ignored from then on.
    currentPage_ = pageId;
    if (pageId >= pageCount()) {
        return;  // the last page has handed over
    }
    IntroPageController* page = pages_[static_cast<std::size_t>(pageId)];
    // Activated before it plays, because the page's onEnable places the pictures and computes the
    // targets its timeline moves to.
    page->gameObject().setActive(true);
    page->PlayChoreography([this, pageId] { StartPageAnimation(pageId + 1); },
                           [this, pageId] { OnPageAnimationComplete(pageId); });
}

void IntroController::OnPageAnimationComplete(int pageId) {
    IntroPageController* page = pages_[static_cast<std::size_t>(pageId)];
    // A page that is already off has been dealt with; a second completion must not reach finish.
    if (!page->gameObject().activeSelf()) {
        return;
    }
    page->gameObject().setActive(false);
    if (pageId == pageCount() - 1) {
        finish();
    }
}

void IntroController::finish() {
    if (finished_) {
        return;
    }
    // Set before the hooks run, so that a call arriving from within them returns at once.
    finished_ = true;
    const SceneFlow& flow = SceneFlow::hooks();
    if (!flow.prepareGameAfterIntro || !flow.prepareGameAfterIntro()) {
        return;  // no run controller: nothing to lead into
    }
    if (SceneTransitioner* move = SceneTransitioner::Instance()) {
        move->UnloadAdditiveScene(SCENE);
    }
}

}  // namespace core
