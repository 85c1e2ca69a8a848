#pragma once
// AssetBundleMeta: one build of an archive, parsed from its file name: base name, optional 32-character
// content hash, and a suffix of variant, optional two-letter language and optional two-letter country,
// plus what the manifest meta says of it (deploy type, patch mark, CRC, on-demand tag).
//
// File names: name ["_" hash] ["." variant ["-" lang ["_" country]]], for example "intro",
// "mainbundle.v4k" or "mainbundle_<hash>.v2k-en_us".

#include <cstdint>
#include <optional>
#include <string>

namespace services {

class AssetBundleMeta {
public:
    static constexpr const char* AB_DATA_PATH_NAME = "ab_data";
    static constexpr const char* MANIFEST_NAME = "ab_manifest";
    static constexpr const char* MANIFEST_META_NAME = "ab_manifest_meta";
    static constexpr const char* LOAD_TYPE_KEY = "ltype";
    static constexpr const char* LOAD_PATCH_KEY = "patch";
    static constexpr const char* LOAD_TYPE_INTERNAL = "i";
    static constexpr const char* LOAD_TYPE_DEMAND = "d";
    static constexpr const char* LOAD_TYPE_WEB = "w";
    static constexpr const char* LOAD_TYPE_NONE = "n";

    // Throws std::invalid_argument "Could not parse bundle name. Must have 1 dot only in: " + the name
    // when the name has more than one dot.
    explicit AssetBundleMeta(const std::string& bundleName);
    AssetBundleMeta(const std::string& bundleName, std::string deployType, bool isPatch, std::uint32_t crc,
                    std::optional<std::string> tag);

    [[nodiscard]] std::string fullName() const;
    [[nodiscard]] std::string fullNameWithHash() const;

    // Where development builds of the archives are written: the project data folder + "/../AssetBundles".
    [[nodiscard]] static std::string getGeneratedAssetBundlesPath();

    std::string name;
    std::optional<std::string> hash;
    std::optional<std::string> variant;
    std::optional<std::string> lang;
    std::optional<std::string> country;
    std::string deployType = LOAD_TYPE_INTERNAL;
    bool isPatch = false;
    std::uint32_t crc = 0;
    std::optional<std::string> tag;

private:
    [[nodiscard]] std::string suffix() const;
};

}  // namespace services
