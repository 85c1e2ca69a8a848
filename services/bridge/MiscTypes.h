#pragma once
// The records the device component builds from reply data: hardware capabilities, the connected display
// and the Facebook login and incoming requests. fromMap reads outside input and throws
// (engine::KeyNotFound, TypeError, OverflowError) when a required key is missing or holds the wrong kind.

#include "engine/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

struct PlatformCapabilities {
    bool isTV = false;
    bool isWatch = false;
    bool isTablet = false;
    bool hasFacebook = false;
    bool facebookIsDiverted = false;

    friend bool operator==(const PlatformCapabilities&, const PlatformCapabilities&) = default;
};

struct ConnectedDisplayInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;
    float refreshRate = 0;
    std::string manufacturer;
    std::string model;
    std::string device;

    // All keys required: "w", "h" integers, "r" a decimal text, "m", "d", "mo" texts.
    static ConnectedDisplayInfo fromMap(const engine::Map& data);
    // "<w>x<h>@<rate>, manufacturer: <m>, model: <mo>, device: <d>".
    [[nodiscard]] std::string toString() const;

    friend bool operator==(const ConnectedDisplayInfo&, const ConnectedDisplayInfo&) = default;
};

// A decimal number written with "." (or, as some device locales write it, a single ",") as the decimal
// point, parsed the same way whatever the process locale is. nullopt for anything else, including
// infinities, NaN and negative values.
std::optional<float> parseRefreshRate(std::string_view text);

// The result of a Facebook login. The token is never logged.
struct FBLoginData {
    std::optional<std::string> appId;
    std::optional<std::string> userId;
    std::optional<std::string> userName;
    // Photo address.
    std::optional<std::string> userPhoto;
    std::optional<std::string> error;
    std::vector<std::string> permissions;
    std::optional<std::string> token;
    bool isDiverted = false;

    FBLoginData() = default;
    explicit FBLoginData(std::string errorText) : error(std::move(errorText)) {}
    // status true: "a", "u", "p" (list of texts) and "t" required; "n", "h" when present; "d" present sets
    // isDiverted. status false: only "e", when present.
    static FBLoginData fromReply(bool status, const engine::Map* data);

    [[nodiscard]] bool isLoginOK() const { return userId.has_value(); }
    [[nodiscard]] bool hasFriendsPerm() const { return hasPermission("user_friends"); }
    [[nodiscard]] bool hasPublishPerm() const { return hasPermission("publish_actions"); }

    friend bool operator==(const FBLoginData&, const FBLoginData&) = default;

private:
    [[nodiscard]] bool hasPermission(std::string_view permission) const;
};

// One incoming Facebook request. The sender's name and picture address are kept as they arrive.
struct FBRequestData {
    std::string reqId;
    std::optional<std::string> data;
    std::string fromName;
    std::string fromId;
    std::optional<std::string> fromPicUrl;

    // "i", "n", "fi" required; "d", "p" when present.
    static FBRequestData fromMap(const engine::Map& data);

    friend bool operator==(const FBRequestData&, const FBRequestData&) = default;
};

}  // namespace services
