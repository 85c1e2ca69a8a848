#pragma once
// Social: the platform component for the share sheet.

#include "services/bridge/BaseComp.h"

namespace services {

class Social : public BaseComp {
public:
    Social(std::int32_t commId, NComm& nComm) : BaseComp(commId, nComm) {}
};

}  // namespace services
