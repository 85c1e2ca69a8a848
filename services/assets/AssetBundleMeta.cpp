/*
 * Splits an archive file name into its parts and joins them again. The one-argument constructor
 * cuts at the dot, then takes the hash off the left piece and the language and country off the
 * right one; the longer constructor runs it first and then stores the manifest values. suffix()
 * rebuilds the right piece for both full-name methods, so fullNameWithHash() gives back the text
 * that was parsed.
 */
#include "services/assets/AssetBundleMeta.h"

#include "engine/AppFolders.h"

#include <stdexcept>
#include <vector>

namespace services {

namespace {

constexpr std::size_t kHashLength = 32;

// Keeps empty parts: "a..b" gives "a", "" and "b", and an empty text gives one empty part. The
// result therefore has at least one element, which is why parts[0] needs no check.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace

AssetBundleMeta::AssetBundleMeta(const std::string& bundleName) {
    const std::vector<std::string> parts = split(bundleName, '.');
    if (parts.size() > 2) {
        throw std::invalid_argument("Could not parse bundle name. Must have 1 dot only in: " + bundleName);
    }
    const std::string& first = parts[0];
    const std::size_t underscore = first.rfind('_');
    // Only the length marks a hash, not its characters. In "mainbundle_" plus 32 characters the
    // size is 43 and the underscore is at 10, so 43 - 10 - 1 = 32 matches. An underscore at
    // position 0 is refused because the name would be empty.
    if (underscore != std::string::npos && underscore != 0 && first.size() - underscore - 1 == kHashLength) {
        name = first.substr(0, underscore);
        hash = first.substr(underscore + 1);
    } else {
        name = first;
    }
    if (parts.size() < 2) {
        return;
    }
    const std::string& suffixText = parts[1];
    const std::vector<std::string> dashParts = split(suffixText, '-');
    if (dashParts.size() == 2) {
        const std::vector<std::string> place = split(dashParts[1], '_');
        // "v2k-en_us" gives variant "v2k", language "en" and country "us". In "v2k-beta" the part
        // after the dash has four characters, so the test fails and the whole suffix becomes the
        // variant.
        if ((place.size() == 1 || place.size() == 2) && place[0].size() == 2 &&
            (place.size() == 1 || place[1].size() == 2)) {
            variant = dashParts[0];
            lang = place[0];
            if (place.size() == 2) {
                country = place[1];
            }
            return;
        }
    }
    variant = suffixText;
}

AssetBundleMeta::AssetBundleMeta(const std::string& bundleName, std::string deployType_, bool isPatch_,
                                 std::uint32_t crc_, std::optional<std::string> tag_)
    : AssetBundleMeta(bundleName) {
    deployType = std::move(deployType_);
    isPatch = isPatch_;
    crc = crc_;
    tag = std::move(tag_);
}

std::string AssetBundleMeta::suffix() const {
    std::string text;
    if (variant) {
        text += "." + *variant;
    }
    if (lang) {
        text += "-" + *lang;
    }
    if (country) {
        text += "_" + *country;
    }
    return text;
}

std::string AssetBundleMeta::fullName() const {
    return name + suffix();
}

std::string AssetBundleMeta::fullNameWithHash() const {
    return name + (hash ? "_" + *hash : "") + suffix();
}

std::string AssetBundleMeta::getGeneratedAssetBundlesPath() {
    return engine::AppFolders::projectData().string() + "/../AssetBundles";
}

}  // namespace services
