// The storages' cipher on a document of 64 KiB: the cost of one commit's encryption and one load's
// decryption, key derivation included (each call derives its key afresh).
#include "services/storage/Crypt.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr std::size_t kDocumentSize = 64 * 1024;
constexpr const char* kPass = "benchmark pass phrase";

// A JSON-like document of exactly kDocumentSize bytes.
std::string document() {
    std::string text = "{";
    for (int i = 0; text.size() < kDocumentSize; ++i) {
        text += "\"key" + std::to_string(i) + "\":" + std::to_string(i * 7919 % 100000) + ",";
    }
    text.resize(kDocumentSize - 1);
    text += "}";
    return text;
}

void encrypt64KiB(benchmark::State& state) {
    const std::string text = document();
    for (auto _ : state) {
        benchmark::DoNotOptimize(services::Crypt::encrypt(text, kPass));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(encrypt64KiB);

void decrypt64KiB(benchmark::State& state) {
    const std::string text = document();
    const std::string cipherText = services::Crypt::encrypt(text, kPass);
    for (auto _ : state) {
        benchmark::DoNotOptimize(services::Crypt::decrypt(cipherText, kPass));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(decrypt64KiB);

}  // namespace
