/*
 * Rebuilds the reward rows each time the popup opens. OnEnter hides the rows, walks the unlocked
 * challenges and lets PopulatePowerUp fill the next row from three sources: the ChallengeMeta for
 * the timing, the level's ChallengeData for the reward kind, and the art paths set in content for
 * the icon. A challenge that ends while the popup is open keeps its row here until the next
 * OnEnter.
 */
#include "ui/UIPowerUpsPopup.h"

#include "core/ChallengeMeta.h"
#include "core/GCore.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/LoadError.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/TypeRegistry.h"
#include "level/LevelController.h"
#include "run/StringUtils.h"
#include "ui/ScriptLocalization.h"
#include "ui/TweenButton.h"
#include "ui/TweenedScreenFields.h"
#include "ui/UIScreenManager.h"
#include "ui/UITimeCounterAnimator.h"

#include <stdexcept>

namespace game {

void UIPowerUpsPopup::registerType(engine::TypeRegistry& types) {
    auto builder = types.component<UIPowerUpsPopup>("UIPowerUpsPopup");
    addTweenedScreenFields(builder)
        .field("powerup01", &UIPowerUpsPopup::powerup01)
        .field("img01", &UIPowerUpsPopup::img01)
        .field("counter01", &UIPowerUpsPopup::counter01)
        .field("powerup02", &UIPowerUpsPopup::powerup02)
        .field("img02", &UIPowerUpsPopup::img02)
        .field("counter02", &UIPowerUpsPopup::counter02)
        .field("powerup03", &UIPowerUpsPopup::powerup03)
        .field("img03", &UIPowerUpsPopup::img03)
        .field("counter03", &UIPowerUpsPopup::counter03)
        .field("x2", &UIPowerUpsPopup::x2)
        .field("shield", &UIPowerUpsPopup::shield)
        .field("jump", &UIPowerUpsPopup::jump)
        .field("confirmButton", &UIPowerUpsPopup::confirmButton);
}

void UIPowerUpsPopup::awake() {
    UIScreenTweened::awake();
    if (TweenButton* confirm = confirmButton.get()) {
        confirm->addListener([this] { ClosePopup(); });
    }
}

engine::GameObject* UIPowerUpsPopup::GetRowObj(int row) const {
    // The three getters must map row numbers alike, or a reward's icon and counter would land in
    // different rows.
    return row == 0 ? powerup01.get() : row == 1 ? powerup02.get() : powerup03.get();
}

engine::CanvasImage* UIPowerUpsPopup::GetImageObj(int row) const {
    return row == 0 ? img01.get() : row == 1 ? img02.get() : img03.get();
}

UITimeCounterAnimator* UIPowerUpsPopup::GetCounterObj(int row) const {
    return row == 0 ? counter01.get() : row == 1 ? counter02.get() : counter03.get();
}

std::string UIPowerUpsPopup::GetIcon(core::CollectableType type) const {
    switch (type) {
        case core::CollectableType::MegaJump:
            return jump;
        case core::CollectableType::Shield:
            return shield;
        case core::CollectableType::Multiplier:
            return x2;
        default:
            // The empty path makes PopulatePowerUp skip the load and show an empty sprite.
            return {};
    }
}

void UIPowerUpsPopup::OnEnter(const std::any& data) {
    UIScreenTweened::OnEnter(data);
    // Hiding comes before the early return below, so rows from an earlier opening do not linger
    // when there are no challenges to show.
    for (int row = 0; row < 3; ++row) {
        if (engine::GameObject* object = GetRowObj(row)) {
            object->setActive(false);
        }
    }
    const auto metas = core::GCore::get().getChallengeManager().getUnlockedChallengesMeta();
    if (!metas) {
        return;
    }
    int row = 0;
    for (const core::ChallengeMeta& meta : *metas) {
        // The row moves on only when it was taken: an ended challenge, an unknown one and two
        // running ones fill rows 0 and 1, without a gap.
        if (!meta.hasEnded() && PopulatePowerUp(meta, row)) {
            ++row;
        }
    }
}

bool UIPowerUpsPopup::PopulatePowerUp(const core::ChallengeMeta& meta, int row) {
    const LevelController* level = LevelController::Instance();
    const core::ChallengeData* challenge = level != nullptr ? level->GetChallengeData(meta.getId()) : nullptr;
    // A missing level controller counts as an unknown challenge. Returning before anything is
    // touched leaves the row hidden and free for the next reward.
    if (challenge == nullptr) {
        return false;
    }
    if (engine::GameObject* object = GetRowObj(row)) {
        object->setActive(true);
    }
    if (engine::CanvasImage* image = GetImageObj(row)) {
        const std::string icon = GetIcon(challenge->RewardCollectableType());
        // The sprite starts empty and is set in any case, so a kind without art or a failed load
        // clears the icon of an earlier reward instead of leaving the wrong one.
        engine::Sprite sprite;
        if (!icon.empty()) {
            try {
                sprite = engine::Sprite::load(icon);
            } catch (const engine::LoadError& error) {
                engine::Log::warning("{}", error.what());
            }
        }
        image->setSprite(std::move(sprite));
    }
    UITimeCounterAnimator* counter = GetCounterObj(row);
    engine::Label* text = counter != nullptr ? counter->TargetText() : nullptr;
    // A row without a counter still counts as taken; otherwise the next reward would overwrite its
    // icon.
    if (counter == nullptr) {
        return true;
    }
    if (meta.hasStarted()) {
        if (text != nullptr) {
            // Both branches set the alignment, because the same label may have served the other
            // case at an earlier opening.
            text->setHorizontalAlignment(engine::Label::HorizontalAlignment::Left);
        }
        // The hour may end between the caller's look at it and this one: then nothing is left.
        core::ProgressClock::Duration left = core::ProgressClock::Duration::zero();
        // When getTimeLeft throws, left keeps its zero and the countdown starts from that.
        try {
            left = meta.getTimeLeft();
        } catch (const std::logic_error&) {
        }
        counter->SetTimeValue(left);
        counter->StartCountdown();
    } else {
        // The reset comes before the text is written, so the localized word is the last thing put
        // into the label.
        counter->Reset();
        if (text != nullptr) {
            text->setText(StringUtils::Localize(ScriptLocalization::unlocked()));
            text->setHorizontalAlignment(engine::Label::HorizontalAlignment::Right);
        }
    }
    return true;
}

void UIPowerUpsPopup::ClosePopup() {
    if (UIScreenManagerBase* manager = UIScreenManagerBase::Instance()) {
        manager->CloseScreen(this, true);
    }
}

void UIPowerUpsPopup::PerformBack() {
    // The submit reaches ClosePopup through the listener added in awake; without the button the
    // back action does nothing.
    if (TweenButton* confirm = confirmButton.get()) {
        confirm->onSubmit();
    }
}

}  // namespace game
