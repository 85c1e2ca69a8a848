/*
 * Turns the platform's reply maps into typed records, reading the fields by short keys through
 * ReplyData. Each factory fills a local record and returns it last, so a throw midway leaves the
 * caller with nothing half filled. The refresh rate arrives as text and has its own parser, which
 * signals bad input with nullopt; the display factory converts that into an exception.
 */
#include "services/bridge/MiscTypes.h"

#include "services/bridge/ReplyData.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace services {

std::optional<float> parseRefreshRate(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    // Text made up only of blanks is empty by now; the length cap comes before the copy, so
    // oversized input costs no allocation.
    if (text.empty() || text.size() > 64) {
        return std::nullopt;
    }
    std::string number(text);
    const auto commas = std::count(number.begin(), number.end(), ',');
    const auto points = std::count(number.begin(), number.end(), '.');
    // "59,94" becomes "59.94", while "1,234.5" and "1,2,3" are refused because the comma can't be
    // the decimal point there.
    if (commas == 1 && points == 0) {
        std::replace(number.begin(), number.end(), ',', '.');
    } else if (commas > 0) {
        return std::nullopt;
    }
    // from_chars never consults the locale.
    float value = 0;
    const char* end = number.data() + number.size();
    const auto [stop, failure] = std::from_chars(number.data(), end, value, std::chars_format::fixed);
    // Requiring the parse to reach the end refuses "60Hz", "6e1" and "1.2.3", which from_chars
    // would accept up to the first unusable character. It also parses "inf" and "nan", hence the
    // finite check.
    if (failure != std::errc{} || stop != end || !std::isfinite(value) || value < 0) {
        return std::nullopt;
    }
    return value;
}

ConnectedDisplayInfo ConnectedDisplayInfo::fromMap(const engine::Map& data) {
    ConnectedDisplayInfo info;
    info.width = ReplyData::int32(&data, "w");
    info.height = ReplyData::int32(&data, "h");
    const std::string& rate = ReplyData::text(&data, "r");
    const std::optional<float> parsed = parseRefreshRate(rate);
    if (!parsed) {
        throw engine::TypeError(fmt::format("refresh rate \"{}\" is not a decimal number", rate));
    }
    info.refreshRate = *parsed;
    info.manufacturer = ReplyData::text(&data, "m");
    info.device = ReplyData::text(&data, "d");
    info.model = ReplyData::text(&data, "mo");
    return info;
}

std::string ConnectedDisplayInfo::toString() const {
    return fmt::format("{}x{}@{}, manufacturer: {}, model: {}, device: {}", width, height, refreshRate,
                       manufacturer, model, device);
}

FBLoginData FBLoginData::fromReply(bool status, const engine::Map* data) {
    FBLoginData login;
    // A failed login returns before userId is set, which is what makes isLoginOK() false.
    if (!status) {
        login.error = ReplyData::optionalText(data, "e");
        return login;
    }
    login.appId = ReplyData::text(data, "a");
    login.userId = ReplyData::text(data, "u");
    login.permissions = ReplyData::texts(ReplyData::list(data, "p"));
    login.token = ReplyData::text(data, "t");
    login.userName = ReplyData::optionalText(data, "n");
    login.userPhoto = ReplyData::optionalText(data, "h");
    // Only the key's presence counts; its value is never read.
    login.isDiverted = ReplyData::has(data, "d");
    return login;
}

bool FBLoginData::hasPermission(std::string_view permission) const {
    return std::find(permissions.begin(), permissions.end(), permission) != permissions.end();
}

FBRequestData FBRequestData::fromMap(const engine::Map& data) {
    FBRequestData request;
    request.reqId = ReplyData::text(&data, "i");
    request.fromName = ReplyData::text(&data, "n");
    request.fromId = ReplyData::text(&data, "fi");
    request.data = ReplyData::optionalText(&data, "d");
    request.fromPicUrl = ReplyData::optionalText(&data, "p");
    return request;
}

}  // namespace services
