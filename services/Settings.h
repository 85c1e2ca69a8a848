#pragma once
// Settings: the build settings (store ids, hosts, pass phrases, cipher parameters). The build packs a JSON
// file (content/settings.json unless another is given at configure time) into the program; nothing of it
// is written as a literal in code. A setting is addressed by a dotted path: "cipher.iv" is the member "iv"
// of the object under "cipher".

#include "engine/Value.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvel {
// The text of the settings file, generated into the build.
std::string_view packedSettingsText();
}  // namespace quorvel

namespace services {

// A settings text that does not parse, or a setting that is missing or of the wrong kind or size. It is a
// fault of the build, not of outside data.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Settings {
public:
    // Parses text, which must hold a JSON object. Tests build their own settings this way instead of
    // changing the build's.
    explicit Settings(std::string_view text);

    // The settings packed into this build, parsed on the first call (safe from any thread; if the parse
    // throws, the next call tries again and throws again).
    static const Settings& build();

    [[nodiscard]] bool has(std::string_view path) const;
    // The setting at path, of any kind.
    [[nodiscard]] const engine::Value& value(std::string_view path) const;
    // A JSON string.
    [[nodiscard]] const std::string& text(std::string_view path) const;
    // A JSON integer.
    [[nodiscard]] std::int64_t integer(std::string_view path) const;
    // A JSON integer above 0 that fits a size (a count of bytes, say).
    [[nodiscard]] std::size_t positiveSize(std::string_view path) const;
    // true or false.
    [[nodiscard]] bool flag(std::string_view path) const;
    // A JSON array of integers 0..255, as those bytes.
    [[nodiscard]] std::string bytes(std::string_view path) const;

private:
    // The setting at path, or nullptr when a step of the path is missing or not an object.
    [[nodiscard]] const engine::Value* find(std::string_view path) const;

    engine::Value root_;
};

}  // namespace services
