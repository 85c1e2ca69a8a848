#pragma once
// The maps the game core keeps under one key of the progress storage ("shps", "rti", "cgs", "ucs"): read as a
// copy, and a missing key, or one holding something else, is given a new empty map (not committed).

#include "engine/Value.h"
#include "services/storage/Storage2.h"

#include <string_view>
#include <utility>

namespace core {

inline engine::Map storedMap(services::Storage2& st, std::string_view key) {
    engine::Value value = st.get(key, engine::Value());
    if (!value.isMap()) {
        st.set(key, engine::Map());
        return {};
    }
    return std::move(value.asMap());
}

// The entry under id of map as a map, made (empty) when missing or of another kind.
inline engine::Map& entryOf(engine::Map& map, std::string_view id) {
    engine::Value* entry = map.find(id);
    if (!entry || !entry->isMap()) {
        map.set(id, engine::Map());
        entry = map.find(id);
    }
    return entry->asMap();
}

}  // namespace core
