#pragma once
// LevelTester: a designer's tool, placed in a scene of its own (scenes/LevelTester.json) with a hand-picked
// list of segment templates. Starting that scene boots the game as usual ("InitialScene"), then goes
// straight into a run in which every segment comes from the list, in order and over and over. While a
// tester exists the tutorial, the goal messages and the game-over screen stay out of the way (the level
// controller, the campaign rules and the message overlay ask for Instance()).

#include "engine/Component.h"
#include "level/SegmentGroup.h"

#include <vector>

namespace engine {
class TypeRegistry;
}

namespace game {

class LevelTester : public engine::Component {
public:
    static LevelTester* Instance() { return instance_; }

    std::vector<SegmentTemplate> segments;

    // The template after the last one handed out, wrapping to the first; its group is the tester's own,
    // of type GoalMessage.
    SegmentPick GetNextSegment();
    // The list starts again from its first template.
    void ResetProgression() { nextSegmentIndex = -1; }
    // Loads "Gameplay", waits a frame and opens the gameplay screen, which starts a run.
    void OpenGameplayScene();
    [[nodiscard]] int NextSegmentIndex() const { return nextSegmentIndex; }

    void awake() override;
    void start() override;
    void onDestroy() override;

    static void registerType(engine::TypeRegistry& types);

private:
    engine::Routine OpenGameplaySceneRoutine();

    static inline LevelTester* instance_ = nullptr;
    int nextSegmentIndex = -1;
    // One group for every template the tester hands out: the shared groups of the level stay untouched.
    SegmentGroup group_{SegmentGroupType::GoalMessage};
};

}  // namespace game
