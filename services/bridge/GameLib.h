#pragma once
// GameLib: the platform component for game services: sign-in, leaderboards, achievements, saved games.

#include "services/bridge/BaseComp.h"

namespace services {

class GameLib : public BaseComp {
public:
    GameLib(std::int32_t commId, NComm& nComm) : BaseComp(commId, nComm) {}
};

}  // namespace services
