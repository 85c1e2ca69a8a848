#pragma once
// UIToastAchievements: the toast of an unlocked achievement, with its picture and name. It waits up to
// ten seconds of game time for the picture (showing the previous one when none comes), slides down from
// above into its place 70 units below its anchor, stays its duration and slides back up. Every toast
// starts from the same place: one toast height plus 10 above where the toast was made.
#include "engine/ObjectRef.h"
#include "ui/UIToast.h"

#include <glm/vec2.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class CanvasImage;
class Label;
class RectTransform;
class TypeRegistry;
}  // namespace engine

namespace services {
class Achievement;
}

namespace game {

struct SimpleAnimationCurve;

class UIToastAchievements : public UIToast {
public:
    static void registerType(engine::TypeRegistry& types);

    static constexpr float MOVEMENT_DURATION = 0.5f;
    static constexpr float STAY_DURATION = 2.5f;
    static constexpr float Y_OFFSET = 10.0f;
    static constexpr float END_Y_OFFSET = 70.0f;
    static constexpr float IMAGE_DEADLINE = 10.0f;

    /* CONTENT */
    engine::ComponentRef<engine::CanvasImage> image;
    engine::ComponentRef<engine::Label> title;
    std::shared_ptr<const SimpleAnimationCurve> interpolationCurve;

    // How a picture is asked for: the achievement's own request unless set (tests hold the answer back).
    using PictureCallback = std::function<void(std::optional<std::string> bytes)>;
    std::function<void(const services::Achievement&, PictureCallback)> pictureLoader;

    void ForceHideToast(const ToastDataPtr&) override {}

    void awake() override;

protected:
    engine::Routine ShowToastRoutine(ToastDataPtr data) override;

private:
    [[nodiscard]] float shape(float x) const;
    engine::Routine slide(engine::RectTransform& rect, glm::vec2 from, glm::vec2 to);

    glm::vec2 madeAt_{0.0f};
};

}  // namespace game
