#pragma once
// IntroController: the picture story shown on top of "Gameplay" at the first launch. It plays its pages
// one after another; any button or a new touch completes the current page at once (which starts the next).
// After the last page the game is told the intro was watched and "Intro" is closed, exactly once; the
// landing screen and the logo follow. It confirms the gameplay scene ready when it opens, so the
// transitioner uncovers the screen.

#include "core/ScreenOrientation.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"

#include <vector>

namespace engine {
class TypeRegistry;
}

namespace core {

class IntroPageController;

class IntroController : public engine::Component {
public:
    static constexpr const char* SCENE = "Intro";
    static void registerType(engine::TypeRegistry& types);

    // The canvas scaler's object; its match follows the orientation.
    engine::ObjectRef uiScaler;
    // The pages are the children of this object, in play order.
    engine::ObjectRef pages;

    void StartPageAnimation(int pageId);
    void OnPageAnimationComplete(int pageId);
    void OnOrientationChanged(ScreenOrientation orientation);
    [[nodiscard]] int currentPage() const { return currentPage_; }
    [[nodiscard]] int pageCount() const { return static_cast<int>(pages_.size()); }
    [[nodiscard]] bool hasFinished() const { return finished_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;

private:
    void DeactivatePages();
    [[nodiscard]] bool HasTouchBegan() const;
    void finish();

    std::vector<IntroPageController*> pages_;
    int currentPage_ = 0;
    bool finished_ = false;
};

}  // namespace core
