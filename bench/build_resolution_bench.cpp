// Resolving one archive name among 200 builds of the manifest meta, as every first load of a name does.

#include "services/BaseCore.h"
#include "services/assets/AssetBundleLoader.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

class BenchCore : public services::BaseCore {
public:
    BenchCore() { platform = services::NComm::Platform::OSX; }
};

void ResolveBuildAmong200(benchmark::State& state) {
    BenchCore core;
    services::AssetBundleLoader loader(core);
    loader.manifestInfo = std::make_shared<services::AssetBundleManifestInfo>(loader);
    loader.manifestInfo->manifestMeta.emplace();
    const char* langs[] = {"en", "de", "fr", "it", "es"};
    // 40 other names with 4 builds each, then the asked name in 40 builds: 5 variants by 8 languages
    // and countries, the wanted one last.
    for (int n = 0; n < 40; ++n) {
        for (int v = 0; v < 4; ++v) {
            const services::AssetBundleMeta meta(
                "archive" + std::to_string(n) + ".v" + std::to_string(v) + "k", "i", false, 0, std::nullopt);
            loader.manifestInfo->manifestMeta->emplace_back(meta.fullName(), meta);
        }
    }
    for (int v = 8; v >= 4; --v) {
        for (int l = 0; l < 8; ++l) {
            const std::string suffix =
                "-" + std::string(langs[l % 5]) + (l >= 5 ? "_c" + std::to_string(l) : std::string());
            const services::AssetBundleMeta meta("main.v" + std::to_string(v) + "k" + suffix, "i", false, 0,
                                                 std::nullopt);
            loader.manifestInfo->manifestMeta->emplace_back(meta.fullName(), meta);
        }
    }
    for (auto _ : state) {
        loader.bundleInfo.clear();
        benchmark::DoNotOptimize(loader.resolveBundle("main", "v4k", "fr", "ch"));
    }
}
BENCHMARK(ResolveBuildAmong200);

}  // namespace
