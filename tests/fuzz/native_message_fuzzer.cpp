// Fuzzes the reading of the native bridge's envelope: every reply and event of the platform arrives as
// one such text. A text either reads, or is refused with one of the documented errors; what reads must
// give the same message again from its parsed map, and its data must write and read back unchanged.

#include "engine/Json.h"
#include "engine/Value.h"
#include "services/bridge/NativeMessage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    services::NativeMessage message;
    try {
        message = services::NativeMessage::parse(text);
    } catch (const engine::JsonError&) {
        return 0;
    } catch (const engine::TypeError&) {
        return 0;
    } catch (const engine::OverflowError&) {
        return 0;
    } catch (const engine::KeyNotFound&) {
        return 0;
    }
    // What was read is the same message when read from its map.
    const engine::Value root = engine::json::parse(text);
    if (!(services::NativeMessage::fromMap(root.asMap()) == message)) {
        __builtin_trap();
    }
    const std::optional<std::string> dataText =
        services::NativeMessage::dataText(message.data ? &*message.data : nullptr);
    if (dataText.has_value() != message.data.has_value()) {
        __builtin_trap();
    }
    if (dataText && !(engine::json::parse(*dataText) == engine::Value(*message.data))) {
        __builtin_trap();
    }
    return 0;
}
