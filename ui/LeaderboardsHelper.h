#pragma once
// LeaderboardsHelper: the list of the leaderboard screen. It fetches the entries ten at a time from the
// services layer and adds a row per entry, shows the player's own entry in the personal panel (name, score
// with rank or percentile, avatar), and keeps the list's state view at its end: loading while a fetch is
// under way, error after a failed one, empty when the first page had nothing, next page while the services
// report more. It resets whenever it is enabled (at every opening of its screen).
//
// Replies that belong to a list since reset (a reopening, the friends toggle) are dropped, so rows are
// never mixed or duplicated; a fetch asked while one is under way waits for it. Names from outside are
// shown as plain text, and avatars come only over https, capped in size.
#include "engine/CanvasImage.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Template.h"
#include "services/BaseCore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class RectTransform;
class TypeRegistry;
}  // namespace engine

namespace game {

class ScrollView;
class TweenButton;

class LeaderboardsHelper : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    static constexpr std::size_t USER_NANE_MAX_LENGTH = 22;
    static constexpr const char* EMPTY_ID = "EMPTY";
    static constexpr std::int32_t perPage = 10;

    enum class State { None, NextPage, Error, Empty, Loading };

    // Where the pages come from: the game core's services unless a test says otherwise.
    using ScoresSource = std::function<void(const std::string& leaderboardId, bool friends, std::int32_t skip,
                                            std::int32_t limit, services::BaseCore::ScoresResultCB reply)>;
    ScoresSource scoresSource;

    /* CONTENT */
    std::shared_ptr<const engine::Template> rowTemplate;
    engine::ObjectRef scrollViewContent;
    engine::ObjectRef personalScorePanel;
    engine::ComponentRef<engine::CanvasImage> personalAvatarImage;
    engine::ComponentRef<ScrollView> rankingsScrollView;
    engine::ComponentRef<TweenButton> friendsOnlyButton;
    // The state views: their container always sits at the end of the list.
    engine::ObjectRef stateContainer;
    engine::ComponentRef<TweenButton> nextPageButton;
    engine::ObjectRef errorState;
    engine::ObjectRef emptyState;
    engine::ObjectRef loadingState;
    // Term keys of the texts the list shows itself.
    std::string loadingTerm = "leaderboard_loading";
    std::string showAllTerm = "leaderboard_show_all";
    std::string showFriendsTerm = "leaderboard_show_friends";

    [[nodiscard]] const std::string& leaderboardID() const { return lbid_; }
    void SetLBID(std::string id) { lbid_ = std::move(id); }
    [[nodiscard]] bool friendsOnly() const { return friendsOnly_; }
    [[nodiscard]] std::int32_t pageOffset() const { return pageOffset_; }
    [[nodiscard]] const std::string& currentUserId() const { return currentUserId_; }
    [[nodiscard]] State state() const { return state_; }
    // The rows in the list, in order.
    [[nodiscard]] std::vector<engine::GameObject*> Rows() const;

    void SetDataFetchedCallback(std::function<void(bool success, int initialPageOffset)> callback) {
        dataFetchedCallback_ = std::move(callback);
    }
    void ClearDataFetchedCallback() { dataFetchedCallback_ = {}; }

    void FetchScores();
    void LoadMoreResults() { FetchScores(); }
    void ToggleShowOnlyFriends();
    void ShareScore(const services::Score& score);
    void Release();

    void awake() override;
    void onEnable() override;

    // A name cut for the personal panel: 24 characters or more keep their first 22 and "...".
    [[nodiscard]] static std::string CutName(const std::string& name);
    // The personal panel's score text: with the percentile, the rank, or the score alone.
    [[nodiscard]] static std::string PersonalScoreText(const services::Score& score);

private:
    void ResetToDefaultState();
    void ClearPersonalPanel();
    void ClearScrollViewContents();
    void UpdateFriendsButtonLabel();
    void PopulatePersonalScore(const std::optional<services::UserInfo>& userInfo,
                               const std::optional<services::Score>& myScore);
    engine::Routine FetchScoresAsync(std::uint64_t generation);
    void OnScores(std::uint64_t generation, bool success, bool hasMore,
                  const std::optional<services::Score>& myScore,
                  const std::vector<services::Score>& otherScores);
    void AddOtherScoresToRankList(const std::vector<services::Score>& otherScores);
    void PopulateRankListScore(engine::GameObject& row, const services::Score& score);
    void LoadUserPic(engine::CanvasImage& avatarIcon, const std::string& url);
    void SetMSActiveElement(State state);
    void ScrollToTop();
    void ReleaseScrollView();
    void SetFriendsButtonInteractable(bool interactable);

    std::string lbid_;
    bool friendsOnly_ = false;
    std::int32_t pageOffset_ = 0;
    std::string currentUserId_ = EMPTY_ID;
    State state_ = State::None;
    std::function<void(bool, int)> dataFetchedCallback_;
    // Bumped whenever the list starts anew; a reply of an older list is dropped.
    std::uint64_t generation_ = 0;
    bool fetching_ = false;
    std::vector<services::Score> rowScores_;
};

}  // namespace game
