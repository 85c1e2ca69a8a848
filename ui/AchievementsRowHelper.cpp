/*
 * Turns one achievement into the texts, sprite and tints of a list row. The row's own sprite is
 * saved in awake, before anything overwrites it, and stands in for the picture until a decoded one
 * arrives. UpdateRowWithAchievement has to run before UpdateAchievementImage, since it puts the
 * placeholder back and sets the unlocked flag that picks the picture's tint.
 */
#include "ui/AchievementsRowHelper.h"

#include "engine/TypeRegistry.h"
#include "run/StringUtils.h"
#include "world/Background.h"

namespace game {

namespace {

constexpr std::int32_t kEarned = 100;

engine::Colour placeholderColour() {
    const Background* background = Background::Instance();
    return background != nullptr ? background->ColorSet().UiGoalDescriptionColor() : engine::Colour::white();
}

}  // namespace

void AchievementsRowHelper::awake() {
    if (const engine::CanvasImage* trophy = trophyImage.get()) {
        placeholder_ = trophy->sprite();
    }
}

bool AchievementsRowHelper::Hidden() const {
    // A secret achievement at progress 99 is hidden and at 100 it is not. With no achievement
    // stored yet the answer is false.
    return achievement_ && achievement_->isSecret && achievement_->getProgress() < kEarned;
}

void AchievementsRowHelper::UpdateRowWithAchievement(const services::Achievement* achievement) {
    if (achievement == nullptr) {
        return;
    }
    // Stored before Hidden() is asked, because Hidden() judges the stored copy and not the
    // argument.
    achievement_ = *achievement;
    const bool hidden = Hidden();
    if (engine::Label* title = titleLabel.get()) {
        title->setRichText(false);
        title->setText(hidden ? StringUtils::Localize(secretTitleTerm) : achievement->name.value_or(""));
    }
    if (engine::Label* body = bodyLabel.get()) {
        body->setRichText(false);
        body->setText(hidden ? StringUtils::Localize(secretBodyTerm) : achievement->description.value_or(""));
    }
    const engine::Colour colour = placeholderColour();
    if (engine::CanvasImage* trophy = trophyImage.get()) {
        // Puts the placeholder back so that a row filled a second time does not keep the picture
        // of its previous achievement.
        trophy->setSprite(placeholder_);
        trophy->setColour(colour);
    }
    if (engine::CanvasImage* selector = selectorImage.get()) {
        selector->setColour(colour);
    }
    UpdateUnlockedState(achievement->getProgress() == kEarned);
}

// Only records the flag; the trophy's tint follows it at the next UpdateAchievementImage.
void AchievementsRowHelper::UpdateUnlockedState(bool unlocked) {
    unlocked_ = unlocked;
}

void AchievementsRowHelper::UpdateAchievementImage(std::optional<engine::Sprite> trophySprite) {
    engine::CanvasImage* trophy = trophyImage.get();
    if (trophy == nullptr) {
        return;
    }
    // A picture that could not be decoded leaves the placeholder trophy.
    trophy->setSprite(trophySprite ? std::move(*trophySprite) : placeholder_);
    trophy->setColour(unlocked_ ? maskColor : monochromeColor);
}

void AchievementsRowHelper::registerType(engine::TypeRegistry& types) {
    types.component<AchievementsRowHelper>("AchievementsRowHelper")
        .field("titleLabel", &AchievementsRowHelper::titleLabel)
        .field("bodyLabel", &AchievementsRowHelper::bodyLabel)
        .field("trophyImage", &AchievementsRowHelper::trophyImage)
        .field("selectorImage", &AchievementsRowHelper::selectorImage)
        .field("maskColor", &AchievementsRowHelper::maskColor)
        .field("monochromeColor", &AchievementsRowHelper::monochromeColor)
        .field("secretTitleTerm", &AchievementsRowHelper::secretTitleTerm)
        .field("secretBodyTerm", &AchievementsRowHelper::secretBodyTerm);
}

}  // namespace game
