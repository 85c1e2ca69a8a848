#pragma once
// Colour setters: small components that each paint one colour property of one component with one palette
// entry. Enabled (also at every reuse from the pool) they show the active palette's entry at once, alpha
// included, or, before the scene's Background exists, wait for its first palette. A palette change fades
// red, green and blue toward the new entry after a short delay, on scaled game time, leaving the
// property's own alpha alone (an obstacle fading out keeps fading); a second change restarts the fade from
// the colour showing. Disabling stops listening for changes but lets a fade under way run out.
//
// A concrete setter says three things: its palette entry, and how its property is read and written.

#include "engine/Colour.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "world/Background.h"

namespace game {

class ColorSetterBase : public engine::Component {
public:
    static constexpr float COLOR_SET_CHANGE_DURATION = 1.0f;
    static constexpr float COLOR_SET_CHANGE_DELAY = 0.5f;
    static constexpr float TOTAL_COLOR_SET_CHANGE_DURATION =
        COLOR_SET_CHANGE_DURATION + COLOR_SET_CHANGE_DELAY;

    [[nodiscard]] const engine::Colour& StartColor() const { return startColor_; }
    [[nodiscard]] const engine::Colour& TargetColor() const { return targetColor_; }
    // True from a palette change until its fade has ended.
    [[nodiscard]] bool isFading() const { return tween_ != nullptr && tween_->isActive(); }

    // Shows the palette's entry at once, alpha included.
    void InitializeColorSet(const ColorSet& colorSet);
    void OnColorSetInitialized(const ColorSet* colorSet);
    void OnColorSetChanged(const ColorSet* colorSet);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    // startColor := the property's colour now, targetColor := the palette's entry.
    virtual void InitializeColors(const ColorSet& colorSet, engine::Colour& startColor,
                                  engine::Colour& targetColor);
    [[nodiscard]] virtual engine::Colour PaletteEntry(const ColorSet& colorSet) const = 0;
    [[nodiscard]] virtual engine::Colour GetColor() const = 0;
    virtual void SetColor(engine::Colour color) = 0;
    [[nodiscard]] virtual float GetCurrentAlpha() const { return GetColor().a; }

    engine::Colour startColor_ = engine::Colour::white();
    engine::Colour targetColor_ = engine::Colour::white();

private:
    engine::TweenPtr tween_;
    bool waitingForFirstColorSet_ = false;
};

// A setter over a component of kind T on its own object, looked up once, when it is created. Without one
// the setter paints nothing.
template <class T>
class ColorSetterRenderer : public ColorSetterBase {
public:
    void awake() override { CacheRenderer(); }
    virtual void CacheRenderer() { cachedRenderer = gameObject().getComponent<T>(); }

    T* cachedRenderer = nullptr;

protected:
    [[nodiscard]] engine::Colour GetColor() const override {
        return cachedRenderer != nullptr ? read(*cachedRenderer) : engine::Colour::white();
    }
    void SetColor(engine::Colour color) override {
        if (cachedRenderer != nullptr) {
            write(*cachedRenderer, color);
        }
    }
    [[nodiscard]] virtual engine::Colour read(const T& renderer) const = 0;
    virtual void write(T& renderer, engine::Colour color) = 0;
};

// A setter with two palette sources: the normal entry, or the Special segments' entry. The choice survives
// disabling and pooling; the segment that takes a visual switches it.
template <class T>
class ColorSetterSpecial : public ColorSetterRenderer<T> {
public:
    // Shows the chosen source's entry at once, alpha included; a fade under way goes on toward it.
    virtual void ToggleColorSource(bool special) {
        if (special == isSpecial) {
            return;
        }
        isSpecial = special;
        if (const Background* background = Background::Instance()) {
            this->InitializeColors(background->ColorSet(), this->startColor_, this->targetColor_);
            this->SetColor(this->targetColor_);
        }
    }

    bool isSpecial = false;
};

}  // namespace game
