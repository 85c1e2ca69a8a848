#pragma once
// UIListScreen: a tweened screen with a back button over a list of buttons filled by a data fetcher (the
// leaderboard and the achievements). Back (the button, Escape or the controller's B) leaves by
// OnBackButtonPressed; when the selection moves from an item of the list to the back button, the back
// button leads down and right to that item again. Each successful fetch of the list's helper raises
// OnDataFetched with the index of its first row.
#include "engine/ObjectRef.h"
#include "ui/IDataFetcher.h"
#include "ui/UIScreenBase.h"

#include <functional>

namespace engine {
class GameObject;
}  // namespace engine

namespace game {

class ScrollView;
class TweenButton;

class UIListScreen : public UIScreenTweened, public IDataFetcher {
public:
    /* CONTENT */
    engine::ComponentRef<TweenButton> backButton;

    void awake() override;
    void PerformBack() override;
    void OnEnterAddListeners() override;
    void OnExitRemoveListeners() override;

    virtual void OnBackButtonPressed() = 0;
    virtual void UpdateBackButtonNavigation(TweenButton* tweenButton);
    virtual void OnSelectedObjectChanged(engine::GameObject* previousSelectedGO,
                                         engine::GameObject* newSelectedGO);

protected:
    // The list whose items the back button leads back to.
    [[nodiscard]] virtual ScrollView* ListScrollView() const = 0;
    // For the list helper's fetched-data callback: raises OnDataFetched after a successful fetch, while
    // the screen lives and someone listens.
    [[nodiscard]] std::function<void(bool success, int initialPageOffset)> DataFetchedForwarder();

private:
    bool listening_ = false;
};

}  // namespace game
