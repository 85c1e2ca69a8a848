/*
 * Builds the form bodies, header and address of the storage requests as plain strings. saveBody
 * extends loadBody, so a save names its copy by the same fields as a load, and each text value
 * passes through escape so that "&" or "=" inside it cannot split the form.
 */
#include "services/storage/FBStorageRequest.h"

#include <fmt/format.h>

namespace services {

std::string FBStorageRequest::loadBody() const {
    return fmt::format("a={}&u={}&n={}", escape(appId), escape(userId), escape(name));
}

std::string FBStorageRequest::saveBody(std::string_view data, std::int32_t version) const {
    return fmt::format("{}&d={}&v={}", loadBody(), escape(data), version);
}

engine::HttpHeaders FBStorageRequest::headers() {
    return {{std::string(CONTENT_TYPE_HEADER), std::string(CONTENT_TYPE)}};
}

std::string FBStorageRequest::url(std::string_view host, std::string_view path) {
    return fmt::format("https://{}{}", host, path);
}

std::string FBStorageRequest::escape(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Made unsigned before the shift: as a signed char the byte 0xC3 would be negative and
        // index outside HEX. Here it gives "%C3".
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(HEX[byte >> 4]);
            out.push_back(HEX[byte & 0x0F]);
        }
    }
    return out;
}

}  // namespace services
