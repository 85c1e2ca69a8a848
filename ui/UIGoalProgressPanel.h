#pragma once
// UIGoalProgressPanel: the current campaign goal as the goal timeline tells it: the zone number, a tint in
// the goal colour and the goal's description lines, one after another (2 s each, with short fades on
// real time); the last line stays. The in-run goal message and the hub's campaign panel each hold one.
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Tween.h"
#include "run/GoalTimelineController.h"

#include <memory>
#include <vector>

namespace engine {
class Label;
class TypeRegistry;
}  // namespace engine

namespace game {

class UIGoalProgressPanel : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    static constexpr float DESCRIPTION_STAY_DURATION = 2.0f;
    static constexpr float DESCRIPTION_FADE_DURATION = 0.2f;
    static constexpr float DESCRIPTION_FADE_DELAY = 0.2f;

    /* CONTENT */
    std::vector<engine::ObjectRef> graphicsToColorize;  // their images and labels take the goal colour
    engine::ComponentRef<engine::Label> zoneNumberText;
    engine::ComponentRef<engine::Label> goalDescription;

    // Shows the goal the timeline reports for these flags, its first line at once.
    void UpdateContent(bool isAfterGate, bool isDuringGameplay);
    // What the panel was last filled with.
    [[nodiscard]] const GoalInformation& shown() const { return shown_; }
    [[nodiscard]] bool isCycling() const { return descriptionSequence_ != nullptr; }

    void onDestroy() override;

private:
    void setDescriptionAlpha(float alpha);

    GoalInformation shown_;
    std::shared_ptr<engine::Sequence> descriptionSequence_;
};

}  // namespace game
