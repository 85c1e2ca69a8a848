#pragma once
// FBStorageRequest: the form a storage provider posts to the web service's storage endpoint. A load asks
// for the copy kept under (app id, user id, storage name); a save sends a new copy with the version it was
// made from. The body is the URL-encoded form "a=..&u=..&n=.." (a save adds "&d=..&v=.."), the text
// values escaped as URI data (RFC 3986), the version as plain decimal.

#include "engine/Http.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace services {

struct FBStorageRequest {
    static constexpr std::string_view PATH = "/fb_services/fb_storage.php";
    static constexpr std::string_view CONTENT_TYPE_HEADER = "Content-type";
    static constexpr std::string_view CONTENT_TYPE = "application/x-www-form-urlencoded";

    std::string appId;
    std::string userId;
    std::string name;

    // "a=<app id>&u=<user id>&n=<name>".
    [[nodiscard]] std::string loadBody() const;
    // The load body followed by "&d=<data>&v=<version>".
    [[nodiscard]] std::string saveBody(std::string_view data, std::int32_t version) const;
    // The one header every request carries.
    [[nodiscard]] static engine::HttpHeaders headers();
    // "https://" + host + path; none of the host is escaped (it is a build setting, not outside input).
    [[nodiscard]] static std::string url(std::string_view host, std::string_view path);

    // URI data escaping: A-Z, a-z, 0-9, "-", ".", "_" and "~" stay; every other byte of the UTF-8 text
    // becomes "%" and two uppercase hex digits.
    [[nodiscard]] static std::string escape(std::string_view text);
};

}  // namespace services
