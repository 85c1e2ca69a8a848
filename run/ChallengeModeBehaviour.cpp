/*
 * Ends a challenge by decomposing the player's ship once the finish pick-up reaches the router;
 * with no ship, nothing happens.
 */
#include "run/ChallengeModeBehaviour.h"

#include "engine/TypeRegistry.h"
#include "run/Player.h"

namespace game {

void ChallengeModeBehaviour::CollectChallengeFinish() {
    if (Player* player = Player::Instance()) {
        player->Decompose(true, true);
    }
}

void ChallengeModeBehaviour::registerType(engine::TypeRegistry& types) {
    types.record<ChallengeModeBehaviour>("ChallengeModeBehaviour");
}

}  // namespace game
