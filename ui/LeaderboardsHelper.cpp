/*
 * Runs the leaderboard list from fetch to rows. Enabling resets everything but fetches nothing:
 * the owner sets the board id and then calls FetchScores, which waits a frame, asks the source for
 * a page and hands the reply to OnScores. That fills the personal panel, appends the rows, moves
 * the focus and picks the state view. The offset, the fetching flag and the generation number are
 * shared by these steps; a reset changes all three together, which is how a late reply is told
 * from a current one.
 */
#include "ui/LeaderboardsHelper.h"

#include "core/GCore.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "run/StringUtils.h"
#include "ui/ScrollView.h"
#include "ui/TweenButton.h"
#include "ui/UIImageLoader.h"
#include "ui/UILabels.h"
#include "ui/UIScreenManager.h"
#include "world/Background.h"

namespace game {

namespace {

// The tint of pictures that have not loaded: the current background's colour, or white while there
// is no background.
engine::Colour placeholderColour() {
    const Background* background = Background::Instance();
    return background != nullptr ? background->ColorSet().UiGoalDescriptionColor() : engine::Colour::white();
}

void setActive(const engine::ObjectRef& ref, bool active) {
    if (engine::GameObject* object = ref.get()) {
        object->setActive(active);
    }
}

// Code points of UTF-8 text (a cut never splits a character).
std::size_t codePoints(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so only bytes of another form start a
        // character. The two bytes C3 A9 (é) count once: C3 masks to C0, A9 masks to 80.
        count += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
    }
    return count;
}

std::string firstCodePoints(const std::string& text, std::size_t n) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0u) != 0x80u) {
            // Position i is the first byte of character n + 1, so the cut here keeps exactly n
            // whole characters. A shorter text runs off the loop and is returned whole.
            if (seen == n) {
                return text.substr(0, i);
            }
            ++seen;
        }
    }
    return text;
}

engine::GameObject* childAt(const engine::GameObject& object, std::size_t index) {
    const auto& children = object.transform().children();
    return index < children.size() ? &children[index]->gameObject() : nullptr;
}

}  // namespace

std::string LeaderboardsHelper::CutName(const std::string& name) {
    // The extra one is on purpose in the comparison: a name of 23 characters stays whole, while
    // one of 24 becomes 22 characters and three dots.
    if (codePoints(name) > USER_NANE_MAX_LENGTH + 1) {
        return firstCodePoints(name, USER_NANE_MAX_LENGTH) + "...";
    }
    return name;
}

std::string LeaderboardsHelper::PersonalScoreText(const services::Score& score) {
    const engine::NumberFormat& format = UIScreenManager::NUMBER_FORMAT_INFO;
    // A positive percentile wins over the rank: percent 5 with rank 12 ends in (5%), and percent 0
    // with rank 12 ends in (#12). With neither above zero the score stands alone.
    if (score.percent > 0) {
        return format.format("{0:N0} ({1}%)", {score.score, score.percent});
    }
    if (score.rank <= 0) {
        return format.format("{0:N0}", {score.score});
    }
    return format.format("{0:N0} (#{1})", {score.score, static_cast<std::int64_t>(score.rank)});
}

void LeaderboardsHelper::awake() {
    if (TweenButton* next = nextPageButton.get()) {
        // The listener holds a weak handle, not this, so a click that comes after the helper is
        // gone does nothing.
        const engine::WeakComponent<LeaderboardsHelper> self(this);
        next->addListener([self] {
            if (LeaderboardsHelper* helper = self.get()) {
                helper->LoadMoreResults();
            }
        });
    }
    if (TweenButton* friends = friendsOnlyButton.get()) {
        const engine::WeakComponent<LeaderboardsHelper> self(this);
        friends->addListener([self] {
            if (LeaderboardsHelper* helper = self.get()) {
                helper->ToggleShowOnlyFriends();
            }
        });
    }
}

void LeaderboardsHelper::onEnable() {
    ResetToDefaultState();
}

std::vector<engine::GameObject*> LeaderboardsHelper::Rows() const {
    std::vector<engine::GameObject*> rows;
    const engine::GameObject* content = scrollViewContent.get();
    if (content == nullptr) {
        return rows;
    }
    const engine::GameObject* container = stateContainer.get();
    for (const engine::Transform* child : content->transform().children()) {
        engine::GameObject& object = child->gameObject();
        // The state views live among the rows but are not one of them, and a row already marked
        // for destruction can still be a child, so both are left out.
        if (&object != container && !object.destroyRequested()) {
            rows.push_back(&object);
        }
    }
    return rows;
}

void LeaderboardsHelper::ResetToDefaultState() {
    pageOffset_ = 0;
    friendsOnly_ = false;
    ClearPersonalPanel();
    ClearScrollViewContents();
    const bool friendsButton = core::GCore::get().showScoresFriendsButton();
    if (TweenButton* friends = friendsOnlyButton.get()) {
        friends->gameObject().setActive(friendsButton);
        if (friendsButton) {
            UpdateFriendsButtonLabel();
            // The friends toggle disables the button until its reply comes. A reset makes that
            // reply stale, and a stale reply does not enable it again, so it is done here.
            friends->setInteractable(true);
        }
    }
}

void LeaderboardsHelper::UpdateFriendsButtonLabel() {
    TweenButton* friends = friendsOnlyButton.get();
    if (friends == nullptr) {
        return;
    }
    if (auto* label = friends->gameObject().getComponentInChildren<engine::Label>(true)) {
        // The label names what a press would do, not what is shown now: while only friends are
        // listed it offers to show all.
        label->setText(StringUtils::Localize(friendsOnly_ ? showAllTerm : showFriendsTerm));
    }
}

void LeaderboardsHelper::ClearPersonalPanel() {
    // With neither user nor score, the name becomes the loading text and the score labels turn
    // transparent.
    PopulatePersonalScore(std::nullopt, std::nullopt);
    if (engine::CanvasImage* avatar = personalAvatarImage.get()) {
        avatar->setSprite({});
        avatar->setColour(placeholderColour());
    }
    // Has to follow the call above, which stores EMPTY_ID as the current user.
    currentUserId_.clear();
}

void LeaderboardsHelper::ClearScrollViewContents() {
    SetMSActiveElement(State::None);
    // Scrolling needs the buttons still registered with the scroll view, so it comes before
    // ReleaseScrollView empties that list.
    ScrollToTop();
    for (engine::GameObject* row : Rows()) {
        engine::GameObject::destroy(*row);
    }
    rowScores_.clear();
    pageOffset_ = 0;
    ReleaseScrollView();
    // A list started anew: whatever is still on its way belongs to the old one.
    ++generation_;
    // The older fetch will not clear this flag, since its reply is dropped before that point.
    // Without the reset here the new list could never start a fetch.
    fetching_ = false;
}

void LeaderboardsHelper::SetMSActiveElement(State state) {
    // At most one view shows at a time. None hides the container as well, so it takes no part in
    // the list.
    state_ = state;
    setActive(stateContainer, state != State::None);
    if (TweenButton* next = nextPageButton.get()) {
        next->gameObject().setActive(state == State::NextPage);
    }
    setActive(errorState, state == State::Error);
    setActive(emptyState, state == State::Empty);
    setActive(loadingState, state == State::Loading);
}

void LeaderboardsHelper::ScrollToTop() {
    ScrollView* list = rankingsScrollView.get();
    // Focusing index 0 needs at least one button.
    if (list != nullptr && !list->TweenButtons().empty()) {
        list->ScrollFocus(0, false, ScrollView::SCROLL_DURATION);
    }
}

void LeaderboardsHelper::Release() {
    ReleaseScrollView();
}

void LeaderboardsHelper::ReleaseScrollView() {
    if (ScrollView* list = rankingsScrollView.get()) {
        for (TweenButton* button : list->TweenButtons()) {
            // Takes the share listener off the player's own row before the scroll view forgets its
            // buttons.
            button->removeAllListeners();
        }
        list->ClearTweenButtons();
    }
}

void LeaderboardsHelper::FetchScores() {
    if (fetching_) {
        return;  // the page under way comes first; asking again would fetch the same entries twice
    }
    fetching_ = true;
    // The routine carries the generation of this moment, to be compared after each wait. The flag
    // above stays set until OnScores accepts the reply or the list is cleared.
    startRoutine(FetchScoresAsync(generation_));
}

void LeaderboardsHelper::ToggleShowOnlyFriends() {
    friendsOnly_ = !friendsOnly_;
    UpdateFriendsButtonLabel();
    SetFriendsButtonInteractable(false);
    // Clearing comes before the fetch: it resets the offset to 0 and clears the fetching flag,
    // without which FetchScores would return at once if a page were still under way.
    ClearScrollViewContents();
    FetchScores();
    ScrollToTop();
}

void LeaderboardsHelper::SetFriendsButtonInteractable(bool interactable) {
    if (TweenButton* friends = friendsOnlyButton.get()) {
        friends->setInteractable(interactable);
    }
}

engine::Routine LeaderboardsHelper::FetchScoresAsync(std::uint64_t generation) {
    SetMSActiveElement(State::Loading);
    // Only a first page blanks the personal panel; later pages leave the player's entry visible
    // while they load.
    if (pageOffset_ == 0) {
        ClearPersonalPanel();
    }
    co_await engine::WaitFrame{};
    // The list may have been reset during the waited frame. The fetching flag is left alone here,
    // because by now it belongs to the newer list.
    if (generation != generation_) {
        co_return;
    }
    const engine::WeakComponent<LeaderboardsHelper> self(this);
    auto reply = [self, generation](bool ok, bool hasMore, const std::optional<services::Score>& mine,
                                    const std::optional<std::vector<services::Score>>& scores) {
        if (LeaderboardsHelper* helper = self.get()) {
            // A reply without a score list is treated as an empty page.
            helper->OnScores(generation, ok, hasMore, mine, scores.value_or(std::vector<services::Score>{}));
        }
    };
    if (scoresSource) {
        scoresSource(lbid_, friendsOnly_, pageOffset_, perPage, reply);
    } else {
        core::GCore::get().getScores(lbid_, friendsOnly_, pageOffset_, perPage, reply);
    }
}

void LeaderboardsHelper::OnScores(std::uint64_t generation, bool success, bool hasMore,
                                  const std::optional<services::Score>& myScore,
                                  const std::vector<services::Score>& otherScores) {
    if (generation != generation_) {
        return;  // a reply for a list that was reset since
    }
    fetching_ = false;
    // Comes before the success check, so the player can switch lists after a failed fetch too.
    SetFriendsButtonInteractable(true);
    if (!success) {
        services::UserInfo placeholder;
        placeholder.id = EMPTY_ID;
        placeholder.name = std::string();
        PopulatePersonalScore(placeholder, std::nullopt);
        SetMSActiveElement(State::Error);
        if (dataFetchedCallback_) {
            // The offset is not advanced on failure, so the next FetchScores asks for the same
            // page again.
            dataFetchedCallback_(false, pageOffset_);
        }
        return;
    }
    ScrollView* list = rankingsScrollView.get();
    // The button count before the new rows go in is the index of the first new one. With ten rows
    // shown, the next page's first button is at index 10, and the focus and selection go there.
    const std::size_t first = list != nullptr ? list->TweenButtons().size() : 0;
    // Has to run before the rows are added: it sets the current user id, by which
    // AddOtherScoresToRankList recognises the player's own row.
    PopulatePersonalScore(core::GCore::get().getGameServicesUserProfile(), myScore);
    AddOtherScoresToRankList(otherScores);
    if (list != nullptr) {
        const std::vector<TweenButton*> buttons = list->TweenButtons();
        if (buttons.size() > first) {
            list->ScrollFocus(static_cast<int>(first), false, ScrollView::SCROLL_DURATION);
            if (UIScreenManagerBase* manager = UIScreenManagerBase::Instance()) {
                manager->SetSelectedObject(&buttons[first]->gameObject());
            }
        }
    }
    // Empty is kept for a first page without entries. An empty later page still has rows above it,
    // so it gets the next page button or no view.
    if (pageOffset_ > 0 || !otherScores.empty()) {
        SetMSActiveElement(hasMore ? State::NextPage : State::None);
    } else {
        SetMSActiveElement(State::Empty);
    }
    const std::int32_t previous = pageOffset_;
    // Advances by the entries received, not by perPage: a page of 7 after a full one moves the
    // offset from 10 to 17. The callback gets the offset from before, where the new entries begin.
    pageOffset_ += static_cast<std::int32_t>(otherScores.size());
    if (dataFetchedCallback_) {
        dataFetchedCallback_(true, previous);
    }
}

void LeaderboardsHelper::PopulatePersonalScore(const std::optional<services::UserInfo>& userInfo,
                                               const std::optional<services::Score>& myScore) {
    services::UserInfo user;
    if (userInfo) {
        user = *userInfo;
    } else {
        user.id = EMPTY_ID;
        user.name = StringUtils::Localize(loadingTerm);
    }
    currentUserId_ = user.id;
    const services::Score score = myScore.value_or(services::Score{});
    if (const engine::GameObject* panel = personalScorePanel.get()) {
        const std::string name = user.name.value_or("");
        for (engine::Label* label : FindLabelsNamed(*panel, "Gamertag", true)) {
            // A user without a name leaves the label's earlier text in place.
            if (!name.empty()) {
                label->setRichText(false);
                label->setText(CutName(name));
            }
        }
        for (engine::Label* label : FindLabelsNamed(*panel, "Score", true)) {
            label->setText(PersonalScoreText(score));
            engine::Colour colour = label->color();
            // Without an entry of the player's own the label holds a default score, so it is made
            // transparent instead of showing a made-up value.
            colour.a = myScore ? 1.0f : 0.0f;
            label->setColor(colour);
        }
    }
    if ((userInfo || myScore) && user.photo && personalAvatarImage.get() != nullptr) {
        const engine::WeakComponent<engine::CanvasImage> avatar(personalAvatarImage.get());
        startRoutine(UIImageLoader::Decode(*user.photo, [avatar](std::optional<engine::Sprite> sprite) {
            // The image may be gone, or the decoding may have failed; either way the placeholder
            // tint stays as it is.
            if (engine::CanvasImage* image = avatar.get(); image != nullptr && sprite) {
                image->setColour(engine::Colour::white());
                image->setSprite(std::move(*sprite));
            }
        }));
    }
}

void LeaderboardsHelper::AddOtherScoresToRankList(const std::vector<services::Score>& otherScores) {
    engine::GameObject* content = scrollViewContent.get();
    ScrollView* list = rankingsScrollView.get();
    if (content == nullptr || rowTemplate == nullptr) {
        return;
    }
    for (const services::Score& entry : otherScores) {
        engine::GameObject& row = rowTemplate->instantiate(&content->transform());
        // The row template is read by position: child 0 holds the button, with the placeholder
        // image as its own first child, and child 1 is the avatar.
        engine::GameObject* first = childAt(row, 0);
        TweenButton* button = first != nullptr ? first->getComponent<TweenButton>() : nullptr;
        if (button != nullptr) {
            // Only the player's own row can be shared. Empty ids and EMPTY_ID are ruled out first,
            // since a cleared or placeholder user id could otherwise match an entry that has no
            // real user.
            if (entry.userId && !entry.userId->empty() && *entry.userId != EMPTY_ID &&
                *entry.userId == currentUserId_) {
                const engine::WeakComponent<LeaderboardsHelper> self(this);
                // The entry is captured by copy, because the listener outlives the reply's list of
                // scores.
                button->addListener([self, entry] {
                    if (LeaderboardsHelper* helper = self.get()) {
                        helper->ShareScore(entry);
                    }
                });
            }
            if (list != nullptr) {
                list->AddButton(*button, false);
            }
        }
        rowScores_.push_back(entry);
        PopulateRankListScore(row, entry);
    }
    if (engine::GameObject* container = stateContainer.get()) {
        // The new rows were added to the same parent as the state views, so the container is moved
        // behind them again.
        container->transform().setAsLastSibling();
        engine::RectTransform::markChanged();
    }
}

void LeaderboardsHelper::PopulateRankListScore(engine::GameObject& row, const services::Score& score) {
    const engine::NumberFormat& format = UIScreenManager::NUMBER_FORMAT_INFO;
    for (engine::Label* label : FindLabelsNamed(row, "Gamertag", false)) {
        label->setRichText(false);
        label->setText(format.format("{0}. {1}", {static_cast<std::int64_t>(score.rank),
                                                  std::string_view(score.userName.value_or(""))}));
    }
    for (engine::Label* label : FindLabelsNamed(row, "Score", false)) {
        label->setText(format.format("{0:N0}", {score.score}));
    }
    const engine::Colour colour = placeholderColour();
    if (engine::GameObject* avatarObject = childAt(row, 1)) {
        if (auto* avatar = avatarObject->getComponent<engine::CanvasImage>()) {
            // Set before the download begins, so a row with no picture, or one whose download
            // fails, keeps the placeholder tint.
            avatar->setColour(colour);
            if (score.userPicUrl && !score.userPicUrl->empty()) {
                LoadUserPic(*avatar, *score.userPicUrl);
            }
        }
    }
    if (engine::GameObject* first = childAt(row, 0)) {
        if (engine::GameObject* inner = childAt(*first, 0)) {
            if (auto* image = inner->getComponent<engine::CanvasImage>()) {
                image->setColour(colour);
            }
        }
    }
}

void LeaderboardsHelper::LoadUserPic(engine::CanvasImage& avatarIcon, const std::string& url) {
    // The row may be gone when the picture arrives; then it is dropped.
    const engine::WeakComponent<engine::CanvasImage> avatar(&avatarIcon);
    startRoutine(UIImageLoader::Download(url, [avatar](std::optional<engine::Sprite> sprite) {
        if (engine::CanvasImage* image = avatar.get(); image != nullptr && sprite) {
            image->setSprite(std::move(*sprite));
            image->setColour(engine::Colour::white());
        }
    }));
}

void LeaderboardsHelper::ShareScore(const services::Score& score) {
    core::GCore::get().fbShare(score, [](bool) {});
}

void LeaderboardsHelper::registerType(engine::TypeRegistry& types) {
    types.component<LeaderboardsHelper>("LeaderboardsHelper")
        .field("rowTemplate", &LeaderboardsHelper::rowTemplate)
        .field("scrollViewContent", &LeaderboardsHelper::scrollViewContent)
        .field("personalScorePanel", &LeaderboardsHelper::personalScorePanel)
        .field("personalAvatarImage", &LeaderboardsHelper::personalAvatarImage)
        .field("rankingsScrollView", &LeaderboardsHelper::rankingsScrollView)
        .field("friendsOnlyButton", &LeaderboardsHelper::friendsOnlyButton)
        .field("stateContainer", &LeaderboardsHelper::stateContainer)
        .field("nextPageButton", &LeaderboardsHelper::nextPageButton)
        .field("errorState", &LeaderboardsHelper::errorState)
        .field("emptyState", &LeaderboardsHelper::emptyState)
        .field("loadingState", &LeaderboardsHelper::loadingState)
        .field("loadingTerm", &LeaderboardsHelper::loadingTerm)
        .field("showAllTerm", &LeaderboardsHelper::showAllTerm)
        .field("showFriendsTerm", &LeaderboardsHelper::showFriendsTerm);
}

}  // namespace game
