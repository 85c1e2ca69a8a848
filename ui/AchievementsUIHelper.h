#pragma once
// AchievementsUIHelper: the list of the achievements screen. It asks the services layer for the signed-in
// player's achievements, shows the player (name, photo) with a bar of earned achievements, adds a row per
// achievement, and applies the trophy pictures as they arrive, one by one, 0.33 s after each (decoded on
// a worker). It resets whenever it is enabled (at every opening of its screen) and stops the pictures'
// stream when disabled. Replies of an earlier opening are dropped; a player who is not signed in gets the
// signed-out state at once instead of a loading state that never ends.
#include "engine/CanvasImage.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Template.h"
#include "engine/Tween.h"
#include "services/BaseCore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class TypeRegistry;
}

namespace game {

class AchievementsRowHelper;
class ScrollView;

class AchievementsUIHelper : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    static constexpr float IMAGE_DELAY = 0.33f;
    static constexpr float FILL_DURATION = 0.5f;
    static constexpr const char* EMPTY_ID = "EMPTY";

    enum class State { None, Error, Loading, SignedOut };

    // Where the achievements come from: the game core's services unless a test says otherwise.
    using AchievementsSource = std::function<void(services::BaseCore::AchievementsListCB list,
                                                  services::BaseCore::AchievementImageCB image)>;
    AchievementsSource achievementsSource;
    std::function<bool()> signedIn;

    /* CONTENT */
    std::shared_ptr<const engine::Template> rowTemplate;
    engine::ObjectRef scrollViewContent;
    engine::ObjectRef personalScorePanel;
    engine::ComponentRef<engine::CanvasImage> personalAvatarImage;
    engine::ComponentRef<engine::CanvasImage> progressBarImage;
    engine::ComponentRef<engine::CanvasImage> progressBarFillImage;
    engine::ComponentRef<ScrollView> trophiesScrollView;
    engine::ObjectRef stateContainer;
    engine::ObjectRef errorState;
    engine::ObjectRef loadingState;
    engine::ObjectRef signedOutState;
    std::string loadingTerm = "leaderboard_loading";

    void SetDataFetchedCallback(std::function<void(bool success, int initialPageOffset)> callback) {
        dataFetchedCallback_ = std::move(callback);
    }
    void ClearDataFetchedCallback() { dataFetchedCallback_ = {}; }
    void FetchAchievements();
    void Release();

    [[nodiscard]] State state() const { return state_; }
    [[nodiscard]] AchievementsRowHelper* RowFor(const std::string& id) const;
    [[nodiscard]] std::vector<AchievementsRowHelper*> Rows() const;
    // The share taps set on earned rows.
    [[nodiscard]] int SharesOffered() const { return sharesOffered_; }

    void onEnable() override;
    void onDisable() override;

private:
    void ResetToDefaultState();
    void ClearPersonalPanel();
    void ClearScrollViewContents();
    void PopulatePersonalScore(const std::optional<services::UserInfo>& userInfo, int unlocked, int total);
    void PopulateAchievementsList(const std::vector<services::Achievement>& trophies);
    void OnList(std::uint64_t generation, const std::optional<services::UserInfo>& player,
                const std::optional<std::vector<services::Achievement>>& trophies);
    engine::Routine ProcessAchievementImageAsync(std::string trophyID, std::string imageBytes);
    void ShareAchievement(const services::Achievement& achievement);
    void SetMSActiveElement(State state);
    void ScrollToTop();
    [[nodiscard]] bool IsSignedIn() const;

    std::unordered_map<std::string, AchievementsRowHelper*> trophyIDCache_;
    std::function<void(bool, int)> dataFetchedCallback_;
    State state_ = State::None;
    std::uint64_t generation_ = 0;
    engine::TweenPtr fillTweener_;
    int sharesOffered_ = 0;
};

}  // namespace game
