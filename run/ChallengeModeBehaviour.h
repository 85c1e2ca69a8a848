#pragma once
// ChallengeModeBehaviour: a challenge's rule: its finish pick-up dissolves the ship during the run, which
// ends it as a completed challenge.

namespace engine {
class TypeRegistry;
}

namespace game {

class ChallengeModeBehaviour {
public:
    void CollectChallengeFinish();

    static void registerType(engine::TypeRegistry& types);
};

}  // namespace game
