// Fuzzes the reading of a term table (content/text/<language>.json): whatever the file holds, it becomes
// the language's table or is refused with a LoadError naming the file; a table read answers every key.

#include "engine/ContentReader.h"
#include "engine/LoadError.h"
#include "engine/Log.h"
#include "engine/Terms.h"
#include "engine/Value.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSink([](engine::LogLevel, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::Terms terms;
    try {
        const engine::Value table = engine::ContentReader::parse(text, "de.json");
        terms.addTable("de", table, "de.json");
        if (!terms.setLanguage("de")) {
            __builtin_trap();
        }
        if (table.isMap()) {
            for (const auto& [key, value] : table.asMap()) {
                static_cast<void>(terms.get(key));
            }
        }
        static_cast<void>(terms.get("missing.key"));
    } catch (const engine::LoadError& e) {
        if (e.file() != "de.json") {
            __builtin_trap();
        }
    }
    return 0;
}
