#pragma once
// UIScreenAchievements: the player's achievements in the game's own screen, for services without a view
// of their own: the signed-in player with a bar of earned achievements and a row per achievement (a
// secret one hidden until earned, an earned one shared on a tap). Its AchievementsUIHelper fills the list;
// a successful fetch raises OnDataFetched(0). Back returns to the settings screen.
#include "engine/ObjectRef.h"
#include "ui/UIListScreen.h"

namespace engine {
class GameObject;
class TypeRegistry;
}  // namespace engine

namespace game {

class AchievementsUIHelper;
class ScrollView;
class TweenButton;

class UIScreenAchievements : public UIListScreen {
public:
    static void registerType(engine::TypeRegistry& types);

    /* CONTENT */
    engine::ComponentRef<AchievementsUIHelper> achievementsHelper;
    engine::ComponentRef<ScrollView> achievementsScrollView;

    void OnEnter(const std::any& data) override;
    void OnExit() override;
    void OnGainedFocus() override;
    void OnBackButtonPressed() override;

protected:
    [[nodiscard]] ScrollView* ListScrollView() const override;
};

}  // namespace game
