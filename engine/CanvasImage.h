#pragma once
// CanvasImage: a sprite (or, without one, a plain colour) filling its element's rectangle in a canvas. Simple
// stretches the sprite over the rectangle; Sliced keeps the sprite's borders at their size and stretches
// the middle (panels and buttons of any size from one picture); Filled shows fillAmount (0..1) of it,
// cut horizontally, vertically or round the centre (bars and radial timers). raycastTarget makes it a
// target of pointer hits (and so a blocker for what lies under it).
#include "engine/Camera.h"
#include "engine/Colour.h"
#include "engine/Component.h"
#include "engine/Sprite.h"

#include <string>

namespace engine {

class DrawContext;
class TypeRegistry;

// The borders of a sliced picture in art pixels: the corners keep their size.
struct SliceBorder {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
};

class CanvasImage : public Component {
public:
    static void registerType(TypeRegistry& types);

    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    [[nodiscard]] const Sprite& sprite() const { return sprite_; }
    void setSprite(Sprite sprite) { sprite_ = std::move(sprite); }
    // The sliced borders (left, bottom, right, top, in art pixels) content gives the picture it names;
    // they apply to that picture whichever field is read first.
    [[nodiscard]] SliceBorder spriteBorder() const;
    void setSpriteBorder(SliceBorder border);
    // The sprite by art path (content; throws LoadError); "" for none.
    [[nodiscard]] std::string spritePath() const { return spritePath_; }
    void setSpritePath(std::string path);
    [[nodiscard]] Colour colour() const { return colour_; }
    void setColour(Colour colour) { colour_ = colour; }
    [[nodiscard]] Type type() const { return type_; }
    void setType(Type type) { type_ = type; }
    [[nodiscard]] FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod method) { fillMethod_ = method; }
    [[nodiscard]] float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount);
    // Horizontal from the right, vertical from the top, radial anticlockwise, when set.
    [[nodiscard]] bool fillReversed() const { return fillReversed_; }
    void setFillReversed(bool reversed) { fillReversed_ = reversed; }
    [[nodiscard]] bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool target) { raycastTarget_ = target; }
    // The sprite's pixel size (canvas units), for an element sized by its picture.
    void setNativeSize();

    // A new image joins its canvas's drawing list at the next layout.
    void onEnable() override;
    void onDisable() override;

    // Adds its triangles; alpha is the canvas groups' over it.
    void draw(DrawContext& context, float alpha) const;
    // True when, drawn with this alpha, it paints an opaque plain colour over all of the rectangle
    // (canvas units), so nothing drawn before it shows there.
    [[nodiscard]] bool coversOpaque(float alpha, const WorldRect& area) const;

private:
    Sprite sprite_;
    std::string spritePath_;
    glm::vec4 contentBorder_{0.0f};
    Colour colour_ = Colour::white();
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    float fillAmount_ = 1.0f;
    bool fillReversed_ = false;
    bool raycastTarget_ = true;
};

}  // namespace engine
