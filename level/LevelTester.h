#pragma once
// LevelTester: the level-testing tool, present only in a scene set up for testing levels. Completed by the
// level-generation issue (the tool itself). What stands: its presence, which the run's rules ask for.

#include "engine/Component.h"

namespace game {

class LevelTester : public engine::Component {
public:
    static LevelTester* Instance() { return instance_; }
    void awake() override { instance_ = this; }
    void onDestroy() override {
        if (instance_ == this) {
            instance_ = nullptr;
        }
    }

private:
    static inline LevelTester* instance_ = nullptr;
};

}  // namespace game
