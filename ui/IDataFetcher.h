#pragma once
// IDataFetcher: a screen whose list fills page by page. OnDataFetched(initialPageOffset) fires after each
// successful fetch with the list index of the first row it added (0 for the first page), so that a list
// view can scroll to the new rows.
#include "run/Event.h"

namespace game {

class IDataFetcher {
public:
    IDataFetcher() = default;
    IDataFetcher(const IDataFetcher&) = delete;
    IDataFetcher& operator=(const IDataFetcher&) = delete;
    virtual ~IDataFetcher() = default;

    Event<int> OnDataFetched;
};

}  // namespace game
