/*
 * Fetches the achievements, builds the rows and feeds them their pictures. Enabling the component
 * resets it, and FetchAchievements then hands two callbacks to the source: one brings the player
 * and the list to OnList, the other brings picture bytes to ProcessAchievementImageAsync, which
 * finds the row through trophyIDCache_. The shared generation_ counter ties the asynchronous steps
 * together: a reset or a disable raises it, and a reply that carries an older number is dropped.
 * Pictures find a row only after OnList has filled the cache.
 */
#include "ui/AchievementsUIHelper.h"

#include "core/GCore.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "run/StringUtils.h"
#include "ui/AchievementsRowHelper.h"
#include "ui/ScrollView.h"
#include "ui/TweenButton.h"
#include "ui/UIImageLoader.h"
#include "ui/UILabels.h"
#include "ui/UIScreenManager.h"
#include "world/Background.h"

namespace game {

namespace {

constexpr std::int32_t kEarned = 100;

engine::Colour placeholderColour() {
    const Background* background = Background::Instance();
    return background != nullptr ? background->ColorSet().UiGoalDescriptionColor() : engine::Colour::white();
}

void setActive(const engine::ObjectRef& ref, bool active) {
    if (engine::GameObject* object = ref.get()) {
        object->setActive(active);
    }
}

}  // namespace

bool AchievementsUIHelper::IsSignedIn() const {
    // A signedIn function set from outside replaces the core's answer, just as achievementsSource
    // replaces its services.
    return signedIn ? signedIn() : core::GCore::get().isLoggedInGameServices();
}

void AchievementsUIHelper::onEnable() {
    ResetToDefaultState();
}

void AchievementsUIHelper::onDisable() {
    // Pictures still on their way are for a list no one sees.
    ++generation_;
    // With a custom source the core was never asked for pictures, so there is nothing to cancel
    // there.
    if (!achievementsSource && core::GCore::exists()) {
        core::GCore::get().cancelGetAchievementsImages();
    }
}

void AchievementsUIHelper::ResetToDefaultState() {
    ++generation_;
    // The cache holds plain pointers to rows, so it is emptied before ClearScrollViewContents
    // destroys them. The 25 below is room set aside in advance and no limit.
    trophyIDCache_.clear();
    trophyIDCache_.reserve(25);
    ClearPersonalPanel();
    ClearScrollViewContents();
    const engine::Colour colour = placeholderColour();
    if (engine::CanvasImage* bar = progressBarImage.get()) {
        bar->setColour(colour);
    }
    if (engine::CanvasImage* fill = progressBarFillImage.get()) {
        fill->setColour(colour);
    }
}

void AchievementsUIHelper::ClearPersonalPanel() {
    // No player and a total of 0 give the loading text as the name and send the bar back to 0. The
    // avatar is cleared separately below, since that call leaves it alone when there is no photo.
    PopulatePersonalScore(std::nullopt, 0, 0);
    if (engine::CanvasImage* avatar = personalAvatarImage.get()) {
        avatar->setSprite({});
        avatar->setColour(placeholderColour());
    }
}

void AchievementsUIHelper::ClearScrollViewContents() {
    SetMSActiveElement(State::None);
    // The order matters here: ScrollToTop does nothing once the button list is empty, and Release
    // empties it. Release in turn runs before the rows are destroyed, so the scroll view keeps no
    // pointers to their buttons.
    ScrollToTop();
    Release();
    // The rows are gathered into a vector first, so that destroying them cannot disturb a walk
    // over the children. The state container is spared because it may be a child of the same
    // content and is used again for the next list.
    for (engine::GameObject* row : [this] {
             std::vector<engine::GameObject*> rows;
             if (const engine::GameObject* content = scrollViewContent.get()) {
                 for (const engine::Transform* child : content->transform().children()) {
                     if (&child->gameObject() != stateContainer.get()) {
                         rows.push_back(&child->gameObject());
                     }
                 }
             }
             return rows;
         }()) {
        engine::GameObject::destroy(*row);
    }
    sharesOffered_ = 0;
}

// Listeners are removed while the list still knows its buttons; clearing the list first would
// leave none to visit.
void AchievementsUIHelper::Release() {
    if (ScrollView* list = trophiesScrollView.get()) {
        for (TweenButton* button : list->TweenButtons()) {
            button->removeAllListeners();
        }
        list->ClearTweenButtons();
    }
}

// Shows at most one of the three messages. State::None hides the container around them as well.
void AchievementsUIHelper::SetMSActiveElement(State state) {
    state_ = state;
    setActive(stateContainer, state != State::None);
    setActive(errorState, state == State::Error);
    setActive(loadingState, state == State::Loading);
    setActive(signedOutState, state == State::SignedOut);
}

void AchievementsUIHelper::ScrollToTop() {
    ScrollView* list = trophiesScrollView.get();
    if (list != nullptr && !list->TweenButtons().empty()) {
        list->ScrollFocus(0, false, ScrollView::SCROLL_DURATION);
    }
}

void AchievementsUIHelper::FetchAchievements() {
    if (!IsSignedIn()) {
        // The services send nothing for a signed-out player: say so and leave the way back open.
        SetMSActiveElement(State::SignedOut);
        return;
    }
    SetMSActiveElement(State::Loading);
    // Both callbacks carry the number of the current opening. They hold the component weakly,
    // because a reply may come after it has been destroyed.
    const std::uint64_t generation = generation_;
    const engine::WeakComponent<AchievementsUIHelper> self(this);
    services::BaseCore::AchievementsListCB list =
        [self, generation](const std::optional<services::UserInfo>& player,
                           const std::optional<std::vector<services::Achievement>>& trophies) {
            if (AchievementsUIHelper* helper = self.get()) {
                helper->OnList(generation, player, trophies);
            }
        };
    services::BaseCore::AchievementImageCB image = [self, generation](const std::string& id,
                                                                      std::optional<std::string> bytes) {
        AchievementsUIHelper* helper = self.get();
        // A picture without bytes is dropped too, which leaves the row its placeholder.
        if (helper == nullptr || generation != helper->generation_ || !bytes ||
            !helper->gameObject().activeInHierarchy()) {
            return;
        }
        helper->startRoutine(helper->ProcessAchievementImageAsync(id, std::move(*bytes)));
    };
    if (achievementsSource) {
        achievementsSource(std::move(list), std::move(image));
    } else {
        core::GCore::get().getAchievements(std::move(list), std::move(image));
    }
}

void AchievementsUIHelper::OnList(std::uint64_t generation, const std::optional<services::UserInfo>& player,
                                  const std::optional<std::vector<services::Achievement>>& trophies) {
    if (generation != generation_) {
        return;  // an answer to an earlier opening
    }
    bool success = false;
    // An empty list still counts as success and shows no rows and a bar at 0; only an absent list
    // is an error.
    if (trophies) {
        int unlocked = 0;
        for (const services::Achievement& a : *trophies) {
            unlocked += a.getProgress() == kEarned ? 1 : 0;
        }
        ScrollView* list = trophiesScrollView.get();
        // New rows are added behind those already there. If the list holds 10 buttons, first is 10
        // and the focus below goes to buttons[10], the first new one; after a reset it is 0.
        const std::size_t first = list != nullptr ? list->TweenButtons().size() : 0;
        PopulatePersonalScore(player, unlocked, static_cast<int>(trophies->size()));
        PopulateAchievementsList(*trophies);
        if (list != nullptr) {
            // Read again because PopulateAchievementsList has just added to it. If no row brought
            // a button, the size still equals first and the selection stays where it was.
            const std::vector<TweenButton*> buttons = list->TweenButtons();
            if (buttons.size() > first) {
                list->ScrollFocus(static_cast<int>(first), false, ScrollView::SCROLL_DURATION);
                if (UIScreenManagerBase* manager = UIScreenManagerBase::Instance()) {
                    manager->SetSelectedObject(&buttons[first]->gameObject());
                }
            }
        }
        SetMSActiveElement(State::None);
        success = true;
    } else {
        SetMSActiveElement(State::Error);
        // The player may be known although the list failed: name and photo are then shown with the
        // bar at 0.
        if (player) {
            PopulatePersonalScore(player, 0, 0);
        }
    }
    // Runs after success and failure alike, once the state is set. It is not reached for an
    // outdated reply or for a player who is signed out.
    if (dataFetchedCallback_) {
        dataFetchedCallback_(success, 0);
    }
}

void AchievementsUIHelper::PopulatePersonalScore(const std::optional<services::UserInfo>& userInfo,
                                                 int unlocked, int total) {
    services::UserInfo user;
    if (userInfo) {
        user = *userInfo;
    } else {
        user.id = EMPTY_ID;
        user.name = StringUtils::Localize(loadingTerm);
    }
    if (const engine::GameObject* panel = personalScorePanel.get()) {
        for (engine::Label* label : FindLabelsNamed(*panel, "Gamertag", true)) {
            label->setRichText(false);
            label->setText(user.name.value_or(""));
        }
    }
    if ((total != 0 || userInfo) && user.photo && personalAvatarImage.get() != nullptr) {
        // Decoding ends later, when the image may be gone, hence the weak reference. White then
        // replaces the placeholder colour, which would otherwise tint the photo.
        const engine::WeakComponent<engine::CanvasImage> avatar(personalAvatarImage.get());
        startRoutine(UIImageLoader::Decode(*user.photo, [avatar](std::optional<engine::Sprite> sprite) {
            if (engine::CanvasImage* image = avatar.get(); image != nullptr && sprite) {
                image->setSprite(std::move(*sprite));
                image->setColour(engine::Colour::white());
            }
        }));
    }
    if (engine::CanvasImage* fill = progressBarFillImage.get()) {
        // Stops a fill still running, so that two tweens do not write the same bar. This happens
        // when the list arrives within 0.5 s of the reset; the new tween goes on from the amount
        // reached so far.
        if (fillTweener_) {
            fillTweener_->kill();
        }
        // With 12 of 30 earned the target is 0.4. A total of 0 gives 0 and avoids the division.
        const float target = total != 0 ? static_cast<float>(unlocked) / static_cast<float>(total) : 0.0f;
        const engine::WeakComponent<engine::CanvasImage> bar(fill);
        fillTweener_ = engine::tween::value(fill->fillAmount(), target, FILL_DURATION, [bar](float amount) {
            if (engine::CanvasImage* image = bar.get()) {
                image->setFillAmount(amount);
            }
        });
        fillTweener_->setTarget(fill->gameObject());
    }
}

void AchievementsUIHelper::PopulateAchievementsList(const std::vector<services::Achievement>& trophies) {
    engine::GameObject* content = scrollViewContent.get();
    ScrollView* list = trophiesScrollView.get();
    if (content == nullptr || rowTemplate == nullptr) {
        return;
    }
    for (const services::Achievement& achievement : trophies) {
        engine::GameObject& row = rowTemplate->instantiate(&content->transform());
        // The button is looked for on the row's first child, not on the row itself. A row without
        // one is still filled, but cannot be selected or shared.
        const auto& children = row.transform().children();
        TweenButton* button =
            children.empty() ? nullptr : children.front()->gameObject().getComponent<TweenButton>();
        if (button != nullptr) {
            if (achievement.getProgress() == kEarned) {
                const engine::WeakComponent<AchievementsUIHelper> self(this);
                // The listener keeps its own copy of the achievement, because the vector it comes
                // from is only lent for this call.
                button->addListener([self, achievement] {
                    if (AchievementsUIHelper* helper = self.get()) {
                        helper->ShareAchievement(achievement);
                    }
                });
                ++sharesOffered_;
            }
            if (list != nullptr) {
                list->AddButton(*button, false);
            }
        }
        if (AchievementsRowHelper* helper = row.getComponent<AchievementsRowHelper>()) {
            // If an id occurs twice, the later row takes the entry and receives the picture.
            trophyIDCache_[achievement.id] = helper;
            helper->UpdateRowWithAchievement(&achievement);
        }
    }
    if (engine::GameObject* container = stateContainer.get()) {
        // Rows were added behind the state container if it shares their parent, so it is moved
        // back to the end.
        container->transform().setAsLastSibling();
        engine::RectTransform::markChanged();
    }
}

engine::Routine AchievementsUIHelper::ProcessAchievementImageAsync(std::string trophyID,
                                                                   std::string imageBytes) {
    // Taken before the wait and compared after it: a reset or a disable within the 0.33 s drops
    // the picture. The id and the bytes are parameters by value because the routine outlives the
    // call that started it.
    const std::uint64_t generation = generation_;
    co_await engine::WaitSeconds{IMAGE_DELAY};
    if (generation != generation_) {
        co_return;
    }
    const auto found = trophyIDCache_.find(trophyID);
    if (found == trophyIDCache_.end() || found->second == nullptr || found->second->Hidden()) {
        co_return;  // unknown, or the trophy of a secret not yet earned
    }
    // The cached pointer is not kept across the decoding, since the row may be destroyed
    // meanwhile; the weak reference then yields null and the picture is discarded.
    const engine::WeakComponent<AchievementsRowHelper> row(found->second);
    co_await UIImageLoader::Decode(std::move(imageBytes), [row](std::optional<engine::Sprite> sprite) {
        if (AchievementsRowHelper* target = row.get()) {
            target->UpdateAchievementImage(std::move(sprite));
        }
    });
}

// Gives null for an unknown id. The pointer is good only until the next reset destroys the rows.
AchievementsRowHelper* AchievementsUIHelper::RowFor(const std::string& id) const {
    const auto found = trophyIDCache_.find(id);
    return found != trophyIDCache_.end() ? found->second : nullptr;
}

std::vector<AchievementsRowHelper*> AchievementsUIHelper::Rows() const {
    std::vector<AchievementsRowHelper*> rows;
    if (const engine::GameObject* content = scrollViewContent.get()) {
        for (const engine::Transform* child : content->transform().children()) {
            // A row marked for destruction can still hang under the content, so rows of an earlier
            // list are passed over here.
            if (child->gameObject().destroyRequested()) {
                continue;
            }
            if (auto* row = child->gameObject().getComponent<AchievementsRowHelper>()) {
                rows.push_back(row);
            }
        }
    }
    return rows;
}

void AchievementsUIHelper::ShareAchievement(const services::Achievement& achievement) {
    core::GCore::get().fbShare(achievement, [](bool) {});
}

void AchievementsUIHelper::registerType(engine::TypeRegistry& types) {
    types.component<AchievementsUIHelper>("AchievementsUIHelper")
        .field("rowTemplate", &AchievementsUIHelper::rowTemplate)
        .field("scrollViewContent", &AchievementsUIHelper::scrollViewContent)
        .field("personalScorePanel", &AchievementsUIHelper::personalScorePanel)
        .field("personalAvatarImage", &AchievementsUIHelper::personalAvatarImage)
        .field("progressBarImage", &AchievementsUIHelper::progressBarImage)
        .field("progressBarFillImage", &AchievementsUIHelper::progressBarFillImage)
        .field("trophiesScrollView", &AchievementsUIHelper::trophiesScrollView)
        .field("stateContainer", &AchievementsUIHelper::stateContainer)
        .field("errorState", &AchievementsUIHelper::errorState)
        .field("loadingState", &AchievementsUIHelper::loadingState)
        .field("signedOutState", &AchievementsUIHelper::signedOutState)
        .field("loadingTerm", &AchievementsUIHelper::loadingTerm);
}

}  // namespace game
