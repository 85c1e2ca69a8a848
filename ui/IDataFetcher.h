#pragma once
// IDataFetcher: a list's source that fills it page by page (the leaderboard and achievement screens).
// OnDataFetched(initialPageOffset) fires after a fetch added rows, with the list index of the first one.
#include "run/Event.h"

namespace game {

class IDataFetcher {
public:
    virtual ~IDataFetcher() = default;
    Event<int> OnDataFetched;
};

}  // namespace game
