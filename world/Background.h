#pragma once
// ColorSet and Background: a palette of the course and the scene background that plays it. Completed by
// the scenery issue (gradients, flashes, scrolling elements, the arcade palettes). What stands: the
// campaign palette kept for the goal panel, and the palette events.

#include "engine/Colour.h"
#include "engine/Component.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class ColorSet {
public:
    engine::Colour UiGoalDescriptionColor{0.36f, 0.95f, 1.0f, 1.0f};

    static void registerType(engine::TypeRegistry& types);
};

class Background : public engine::Component {
public:
    static Background* Instance() { return instance_; }
    [[nodiscard]] const ColorSet& CampaignColorSet() const { return campaignColorSet_; }
    void setCampaignColorSet(const ColorSet& colorSet);

    void awake() override;
    void onDestroy() override {
        if (instance_ == this) {
            instance_ = nullptr;
        }
    }

private:
    static inline Background* instance_ = nullptr;
    ColorSet campaignColorSet_;
};

}  // namespace game
