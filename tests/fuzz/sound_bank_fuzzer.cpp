// Fuzzes the reading of the sound bank: whatever the file holds, it reads as a bank whose names all
// resolve, or is refused with a SoundBankError that names the file; nothing else may escape.

#include "engine/SoundBank.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const engine::SoundBank bank = engine::SoundBank::parse(text, "SoundBank.json");
        for (const engine::SoundGroup& group : bank.groups) {
            if (group.clips.empty() || bank.group(group.name) == nullptr || group.pitchMin > group.pitchMax) {
                __builtin_trap();
            }
        }
        for (const engine::SoundEvent& event : bank.events) {
            if (bank.event(event.name) == nullptr) {
                __builtin_trap();
            }
        }
        static_cast<void>(bank.clipNames());
    } catch (const engine::SoundBankError& e) {
        if (std::string_view(e.what()).substr(0, 15) != "SoundBank.json:") {
            __builtin_trap();
        }
    }
    return 0;
}
