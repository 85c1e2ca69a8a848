#include "world/Background.h"

#include "engine/TypeRegistry.h"
#include "run/EventsController.h"

namespace game {

void ColorSet::registerType(engine::TypeRegistry& types) {
    types.record<ColorSet>("ColorSet").field("uiGoalDescriptionColor", &ColorSet::UiGoalDescriptionColor);
}

void Background::awake() {
    instance_ = this;
    EventsController::TriggerOnColorSetInitialized(&campaignColorSet_);
}

void Background::setCampaignColorSet(const ColorSet& colorSet) {
    campaignColorSet_ = colorSet;
    EventsController::TriggerOnColorSetChanged(&campaignColorSet_);
}

}  // namespace game
