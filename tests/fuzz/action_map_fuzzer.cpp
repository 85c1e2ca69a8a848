// Fuzzes the reading of the input action map: whatever the file holds, it reads as a map or is refused
// with an ActionMapError that names the file; nothing else may escape, and a map read has named actions
// with inputs.

#include "engine/ActionMap.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const engine::ActionMap map = engine::ActionMap::parse(text, "ActionMap.json");
        for (const engine::ActionDefinition& action : map.actions()) {
            if (action.name.empty() || action.inputs.empty() || map.find(action.name) == nullptr) {
                __builtin_trap();
            }
        }
    } catch (const engine::ActionMapError& e) {
        if (std::string_view(e.what()).substr(0, 15) != "ActionMap.json:") {
            __builtin_trap();
        }
    }
    return 0;
}
