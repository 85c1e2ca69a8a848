#pragma once
// UIButtonResizer: on a button's label, it fits the button's graphics to the text. At creation it notes
// each graphic's size and gives its own element a content-size fitter, so that the element takes the
// text's size; UpdateButtonSize, called after the text changed, waits one frame for that fitting and
// then makes every graphic as wide as the text plus its margin on both sides, never narrower than it was
// made (heights are kept). Asked while inactive, the resize waits until the label is enabled again.
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Routine.h"

#include <glm/vec2.hpp>

#include <vector>

namespace engine {
class RectTransform;
class TypeRegistry;
}  // namespace engine

namespace game {

class UIButtonResizer : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    /* CONTENT: the button's graphics and, per graphic, its margin on each side of the text. */
    std::vector<engine::ComponentRef<engine::RectTransform>> graphicRects;
    std::vector<float> graphicMargins;

    void UpdateButtonSize();

    void awake() override;
    void onEnable() override;

    [[nodiscard]] const std::vector<glm::vec2>& graphicOriginalSizes() const { return originalSizes_; }

private:
    engine::Routine updateButtonSize();

    engine::RectTransform* rectTransform_ = nullptr;
    std::vector<glm::vec2> originalSizes_;
    bool resizeWaiting_ = false;
};

}  // namespace game
