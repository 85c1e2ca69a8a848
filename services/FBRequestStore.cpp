/*
 * Keeps lists of sender ids under request types in one engine map. Additions, whether single or
 * from a merge, go through saveReqData, so both get the same duplicate check. Reading and adding
 * reach a list through listOf, which creates a missing one, while removeUsers looks the type up
 * itself and creates nothing.
 */
#include "services/FBRequestStore.h"

#include "engine/Log.h"

#include <algorithm>

namespace services {

engine::List& FBRequestStore::listOf(const std::string& reqData) {
    engine::Value* found = map.find(reqData);
    if (found == nullptr) {
        map.set(reqData, engine::List());
        // Looked up again because callers change the list in place, so they need the one stored in
        // the map and not the temporary passed to set.
        found = map.find(reqData);
    }
    return found->asList();
}

bool FBRequestStore::saveReqData(const std::string& reqData, const std::string& fromId) {
    engine::List& ids = listOf(reqData);
    for (const engine::Value& id : ids) {
        if (id.asString() == fromId) {
            return false;
        }
    }
    ids.emplace_back(fromId);
    return true;
}

std::vector<std::string> FBRequestStore::getReqUserIds(const std::string& reqData) {
    std::vector<std::string> ids;
    for (const engine::Value& id : listOf(reqData)) {
        ids.push_back(id.asString());
    }
    return ids;
}

bool FBRequestStore::removeUsers(const std::string& reqData, const std::vector<std::string>& ids) {
    engine::Value* found = map.find(reqData);
    if (found == nullptr) {
        return false;
    }
    engine::List& list = found->asList();
    // With a, b, c stored and b, x to remove, a and c stay; the unknown x is ignored and the
    // answer is still true.
    std::erase_if(list, [&](const engine::Value& id) {
        return std::find(ids.begin(), ids.end(), id.asString()) != ids.end();
    });
    if (list.empty()) {
        map.erase(reqData);
    }
    return true;
}

std::vector<std::string> FBRequestStore::types() const {
    std::vector<std::string> found;
    for (const auto& [type, ids] : map) {
        found.push_back(type);
    }
    return found;
}

void FBRequestStore::merge(const engine::Map& other, const std::function<bool(const std::string&)>& skip) {
    for (const auto& [type, ids] : other) {
        // An empty skip leaves no type out; calling it would throw std::bad_function_call.
        if (skip && skip(type)) {
            continue;
        }
        if (!ids.isList()) {
            engine::Log::warning("Friend requests merge skips a type: expected a list, found a {}",
                                 ids.kindName());
            continue;
        }
        for (const engine::Value& id : ids.asList()) {
            if (!id.isString()) {
                engine::Log::warning("Friend requests merge skips an id: expected a string, found a {}",
                                     id.kindName());
                continue;
            }
            saveReqData(type, id.asString());
        }
    }
}

}  // namespace services
