/*
 * Copies the current goal from the timeline controller into the panel's images and labels and,
 * when the goal has several description lines, builds one tween sequence that steps through them.
 * UpdateContent does the whole fill and may be called again while lines are cycling, since it
 * kills the running sequence first. descriptionSequence_ is emptied on completion, on a refill and
 * on destruction, so a non-null pointer means that lines are still cycling.
 */
#include "ui/UIGoalProgressPanel.h"

#include "engine/CanvasImage.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/TypeRegistry.h"

namespace game {

void UIGoalProgressPanel::setDescriptionAlpha(float alpha) {
    if (engine::Label* label = goalDescription.get()) {
        engine::Colour c = label->color();
        c.a = alpha;
        label->setColor(c);
    }
}

void UIGoalProgressPanel::UpdateContent(bool isAfterGate, bool isDuringGameplay) {
    GoalTimelineController* goals = GoalTimelineController::Instance();
    // Without a controller the panel keeps what it last showed.
    if (goals == nullptr) {
        return;
    }
    shown_ = goals->GetCurrentGoalInformation(isAfterGate, isDuringGameplay);
    for (const engine::ObjectRef& ref : graphicsToColorize) {
        if (engine::GameObject* object = ref.get()) {
            if (auto* image = object->getComponent<engine::CanvasImage>()) {
                image->setColour(shown_.Color);
            }
            if (auto* label = object->getComponent<engine::Label>()) {
                label->setColor(shown_.Color);
            }
        }
    }
    if (engine::Label* zone = zoneNumberText.get()) {
        zone->setText(shown_.ZoneNumberText);
    }
    // A cycle cut off in mid-fade leaves the label partly transparent, and the new first line has
    // to start opaque.
    setDescriptionAlpha(1.0f);
    if (descriptionSequence_) {
        descriptionSequence_->kill();
        descriptionSequence_.reset();
    }
    engine::Label* description = goalDescription.get();
    const std::vector<std::string>& lines = shown_.DescriptionTexts;
    if (description != nullptr) {
        description->setText(lines.empty() ? std::string() : lines.front());
    }
    if (lines.size() < 2 || description == nullptr) {
        return;  // one line stays as it is: nothing to cycle
    }
    // The tweens outlive this call, so they hold the label weakly and skip their step if it has
    // gone.
    engine::WeakComponent<engine::Label> weak(description);
    const auto fade = [weak](float from, float to) {
        engine::TweenPtr t = engine::tween::value(from, to, DESCRIPTION_FADE_DURATION, [weak](float a) {
            if (engine::Label* l = weak.get()) {
                engine::Colour c = l->color();
                c.a = a;
                l->setColor(c);
            }
        });
        t->setEase(engine::Ease::Linear).setUnscaled();
        return t;
    };
    auto sequence = engine::tween::sequence();
    // With two lines the first stays 2 s, fades out in 0.2 s, the text is swapped, and after a 0.2
    // s gap the second fades in for 0.2 s: 2.6 s in all. The last line gets no stay or fade-out,
    // so it remains.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            sequence->appendInterval(DESCRIPTION_FADE_DELAY);
            sequence->append(fade(0.0f, 1.0f));
        }
        if (i + 1 < lines.size()) {
            sequence->appendInterval(DESCRIPTION_STAY_DURATION);
            sequence->append(fade(1.0f, 0.0f));
            // Copied into the callback, because the lines belong to shown_, which the next
            // UpdateContent overwrites. The swap comes after the fade-out, while the label is
            // fully transparent.
            std::string next = lines[i + 1];
            sequence->appendCallback([weak, next] {
                if (engine::Label* l = weak.get()) {
                    l->setText(next);
                }
            });
        }
    }
    sequence->setUnscaled().setTarget(gameObject());
    sequence->onComplete([this] { descriptionSequence_.reset(); });
    descriptionSequence_ = sequence;
}

// The completion callback captures this, so the sequence must not outlive the panel.
void UIGoalProgressPanel::onDestroy() {
    if (descriptionSequence_) {
        descriptionSequence_->kill();
        descriptionSequence_.reset();
    }
}

void UIGoalProgressPanel::registerType(engine::TypeRegistry& types) {
    types.component<UIGoalProgressPanel>("UIGoalProgressPanel")
        .field("graphicsToColorize", &UIGoalProgressPanel::graphicsToColorize)
        .field("zoneNumberText", &UIGoalProgressPanel::zoneNumberText)
        .field("goalDescription", &UIGoalProgressPanel::goalDescription);
}

}  // namespace game
