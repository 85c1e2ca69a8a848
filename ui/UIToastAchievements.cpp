/*
 * Runs one achievement toast from start to end inside ShowToastRoutine. It sets the name, asks for
 * the picture through a callback and waits frame by frame until the callback sets a shared flag or
 * the deadline passes. Then slide moves the toast in and, after the stay, out again, with shape
 * bending its progress.
 */
#include "ui/UIToastAchievements.h"

#include "engine/CanvasImage.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "run/InterpolationCurve.h"
#include "run/StringUtils.h"
#include "run/Utils.h"
#include "services/bridge/GameLibTypes.h"

#include <exception>

namespace game {

void UIToastAchievements::awake() {
    if (const auto* rect = gameObject().getComponent<engine::RectTransform>()) {
        // Read once, before any slide moves the rect; a later reading would take a moved position
        // as the starting place.
        madeAt_ = rect->anchoredPosition();
    }
}

float UIToastAchievements::shape(float x) const {
    return interpolationCurve ? interpolationCurve->AnimationCurve().evaluate(x) : x;
}

engine::Routine UIToastAchievements::slide(engine::RectTransform& rect, glm::vec2 from, glm::vec2 to) {
    float t = 0.0f;
    while (true) {
        const float p = shape(t / MOVEMENT_DURATION);
        rect.setAnchoredPosition(from + (to - from) * p);
        // Time is added before the wait, so the first frame shows the starting position.
        t += engine::Time::deltaTime();
        co_await engine::WaitFrame{};
        if (t >= MOVEMENT_DURATION) {
            break;
        }
    }
    // Lands exactly on the end, also when the curve does not finish at 1 or the last frame ran
    // past the duration.
    rect.setAnchoredPosition(to);
}

engine::Routine UIToastAchievements::ShowToastRoutine(ToastDataPtr data) {
    // Null when the data holds another type; the toast then slides at once with the title and
    // picture it already has.
    const auto* achievement = std::any_cast<services::Achievement>(&data->obj);
    // Shared with the callback, which may still write to it after this routine has ended.
    auto loaded = std::make_shared<bool>(true);
    const double deadline = engine::Time::time() + IMAGE_DEADLINE;
    if (achievement != nullptr) {
        *loaded = false;
        if (engine::Label* label = title.get()) {
            label->setText(StringUtils::EscapeRichText(achievement->name.value_or(std::string())));
        }
        // The answer may come after the toast is gone, or after it gave up waiting.
        engine::WeakComponent<engine::CanvasImage> picture(image.get());
        PictureCallback arrived = [loaded, picture](std::optional<std::string> bytes) {
            *loaded = true;
            // An answer without bytes still ends the wait and leaves the previous picture.
            if (!bytes) {
                return;
            }
            engine::Sprite sprite = Utils::GetSpriteFromBytes(*bytes);
            if (engine::CanvasImage* target = picture.get(); target != nullptr && sprite.valid()) {
                target->setSprite(std::move(sprite));
            }
        };
        try {
            if (pictureLoader) {
                pictureLoader(*achievement, std::move(arrived));
            } else {
                achievement->loadImage(std::move(arrived));
            }
        } catch (const std::exception& e) {
            // No picture to be had: the toast shows with the one it has.
            engine::Log::warning("An achievement picture could not be asked for: {}", e.what());
            *loaded = true;
        }
    }
    while (!*loaded && engine::Time::time() < deadline) {
        co_await engine::WaitFrame{};
    }
    auto* rect = gameObject().getComponent<engine::RectTransform>();
    if (rect == nullptr) {
        co_return;
    }
    // With a height of 100 and a madeAt_ y of 0, the toast starts at y 110 and rests at -70.
    const glm::vec2 start = madeAt_ + glm::vec2(0.0f, rect->sizeDelta().y + Y_OFFSET);
    const glm::vec2 rest(0.0f, -END_Y_OFFSET);
    rect->setAnchoredPosition(start);
    co_await slide(*rect, start, rest);
    co_await engine::WaitSeconds{data->duration};
    co_await slide(*rect, rest, start);
}

void UIToastAchievements::registerType(engine::TypeRegistry& types) {
    types.component<UIToastAchievements>("UIToastAchievements")
        .field("image", &UIToastAchievements::image)
        .field("title", &UIToastAchievements::title)
        .field("interpolationCurve", &UIToastAchievements::interpolationCurve);
}

}  // namespace game
