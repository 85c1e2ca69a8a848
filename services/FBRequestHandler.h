#pragma once
// FBRequestHandler: where the services facade hands the Facebook friend-request data and the completed
// request types that the device component delivers. The friend-request manager implements it: it passes
// them to the game once the game has bound its listeners, and holds them until then.

#include "services/bridge/MiscTypes.h"

#include <string>
#include <vector>

namespace services {

class FBRequestHandler {
public:
    virtual ~FBRequestHandler() = default;

    // Incoming requests; the facade asks Facebook to delete them once this returns.
    virtual void handleRequestData(const std::vector<FBRequestData>& reqData) = 0;
    // The request types completed for this player, joined with ",".
    virtual void handleRequestsCompleted(const std::string& requestsCompleted) = 0;
};

}  // namespace services
