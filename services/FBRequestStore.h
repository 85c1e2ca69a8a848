#pragma once
// FBRequestStore: the friend requests this player has received and not yet completed, as kept under "rst"
// in the game storage: a JSON object from a request type to the list of the Facebook ids of the friends
// who sent a request of that type, each id once, in order of arrival.
//
// The store of this device is read strictly: a value of the wrong kind is a programming fault and throws
// engine::TypeError. Another version's store is outside data: merge skips what is malformed, with a log.

#include "engine/Value.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

class FBRequestStore {
public:
    FBRequestStore() = default;
    // The store of value, which must be a map (engine::TypeError otherwise).
    explicit FBRequestStore(const engine::Value& value) : map(value.asMap()) {}

    // Adds fromId to the list of reqData (creating the list); false when it was already there.
    bool saveReqData(const std::string& reqData, const std::string& fromId);
    // The ids under reqData; an absent type gets an empty list stored under it.
    std::vector<std::string> getReqUserIds(const std::string& reqData);
    // Removes ids from the list of reqData, and the type once its list is empty; false when the type was
    // not there.
    bool removeUsers(const std::string& reqData, const std::vector<std::string>& ids);
    // The types in the store's order.
    [[nodiscard]] std::vector<std::string> types() const;
    // Adds every id of the other store's lists to the local ones (local ids first, each id once); a type for
    // which skip answers true is left out.
    void merge(const engine::Map& other, const std::function<bool(const std::string&)>& skip);

    [[nodiscard]] const engine::Map& data() const { return map; }

private:
    engine::List& listOf(const std::string& reqData);

    engine::Map map;
};

}  // namespace services
