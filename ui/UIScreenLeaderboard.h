#pragma once
// UIScreenLeaderboard: a leaderboard in the game's own screen, for services without a view of their own.
// It opens with the screen to return to ("settings" or "gameover") and the leaderboard's id; its
// LeaderboardsHelper fills the list page by page, and each page fetched raises OnDataFetched.
#include "engine/ObjectRef.h"
#include "ui/UIListScreen.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
class TypeRegistry;
}  // namespace engine

namespace game {

class LeaderboardsHelper;
class ScrollView;
class TweenButton;

// [0] the screen to return to, "settings" or "gameover"; [1] the leaderboard id.
using LeaderboardScreenData = std::vector<std::string>;

class UIScreenLeaderboard : public UIListScreen {
public:
    static void registerType(engine::TypeRegistry& types);

    /* CONTENT */
    engine::ComponentRef<LeaderboardsHelper> leaderboardHelper;
    engine::ComponentRef<ScrollView> leaderboardScrollView;

    [[nodiscard]] LeaderboardsHelper* LeaderboardHelper() const { return leaderboardHelper.get(); }
    [[nodiscard]] const std::string& gotoScreen() const { return gotoScreen_; }

    void OnEnter(const std::any& data) override;
    void OnExit() override;
    void OnGainedFocus() override;
    void OnBackButtonPressed() override;

protected:
    [[nodiscard]] ScrollView* ListScrollView() const override;

private:
    std::string gotoScreen_;
};

}  // namespace game
