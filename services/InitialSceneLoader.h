#pragma once
// InitialSceneLoader: the game's request for the archive that holds its first scene, returned by the
// loader callback it gives to BaseCore::initCore.

#include <optional>
#include <string>
#include <vector>

namespace services {

struct InitialSceneLoader {
    std::string assetBundle;
    // Preferred archive variant, language and country (two letters), when the game has a preference.
    std::optional<std::string> variant;
    std::optional<std::string> lang;
    std::optional<std::string> country;
    // Archives that count as loaded without being read.
    std::optional<std::vector<std::string>> ignoreDependencyBundles;

    InitialSceneLoader(std::string bundle, std::optional<std::vector<std::string>> ignored)
        : assetBundle(std::move(bundle)), ignoreDependencyBundles(std::move(ignored)) {}
    InitialSceneLoader(std::string bundle, std::optional<std::string> preferredVariant,
                       std::optional<std::vector<std::string>> ignored)
        : assetBundle(std::move(bundle)),
          variant(std::move(preferredVariant)),
          ignoreDependencyBundles(std::move(ignored)) {}
};

}  // namespace services
