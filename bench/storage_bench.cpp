// The game storage's commit and load of a progress-sized document (about 2,000 keys, encrypted with the
// game storage's pass phrase), each beside its floor: the least any program has to do for the same result,
// written straight on OpenSSL, POSIX and nlohmann. Run them interleaved, so that each ratio comes from one
// run and machine noise falls on both sides alike:
//   storage_bench --benchmark_enable_random_interleaving=true --benchmark_repetitions=10
//
// Commit: from commit() to its completion on the main thread; the document changes every time, so every
// commit writes. Its floor: AES-256-CBC (the key derived once, as the storage does) and Base64 of the same
// JSON text, then a temporary file, fsync, rename and an fsync of the folder. commitMainThreadShare: the
// part of a commit spent in commit() on the main thread (the frame the game loses).
// The *Processor variants and their floors count the process's processor time instead of wall time: the
// disk's flushes and the machine's other programs then weigh on neither side.
// Load: from masterInit to the loaded document on the main thread. Its floor: read the file, Base64,
// PBKDF2, AES-256-CBC and a parse into an nlohmann document.
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/HeadlessDriver.h"
#include "engine/Json.h"
#include "engine/Workers.h"
#include "services/Settings.h"
#include "services/bridge/ThreadBehaviour.h"
#include "services/storage/Crypt.h"
#include "services/storage/Storage2.h"
#include "services/storage/StringCipher.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kKeys = 2000;

const std::string& passPhrase() {
    return services::Settings::build().text("storage.progressPass");
}

// About the shape of the game's progress: counters, flags, timed values and a few nested records.
engine::Map progressDocument() {
    engine::Map document;
    for (int i = 0; document.size() < kKeys; ++i) {
        const std::string key = "k" + std::to_string(i);
        switch (i % 5) {
            case 0:
                document.set(key, engine::Value(i * 7919 % 100000));
                break;
            case 1:
                document.set(key, engine::Value(i % 3 == 0));
                break;
            case 2:
                document.set(key, engine::Value("ship-" + std::to_string(i)));
                document.set(key + "-t", engine::Value(200000000 + i));
                break;
            case 3:
                document.set(key, engine::Map{{"u", true}, {"s", i}, {"l", engine::List{1, 2, 3}}});
                break;
            default:
                document.set(key, engine::Value(std::int64_t{1} << 40));
                break;
        }
    }
    return document;
}

// A headless engine with the main-thread object and a data folder of its own.
class World {
public:
    World() {
        std::string folder = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) {
            std::abort();
        }
        dataFolder = folder;
        engine::files::setDataFolder(dataFolder);
        services::ThreadBehaviour::init(nullptr);
    }
    ~World() {
        engine::files::setDataFolder({});
        std::error_code ignored;
        std::filesystem::remove_all(dataFolder, ignored);
    }
    void stepUntil(const std::function<bool()>& done) {
        while (!done()) {
            driver.step();
        }
    }

    std::filesystem::path dataFolder;
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
};

// Counts finished commits.
class CountingStorage : public services::Storage2 {
public:
    using Storage2::Storage2;
    void saveData(const UserRef& uInfo, bool forced, bool resolve, std::int32_t index,
                  SaveCallback cb) override {
        Storage2::saveData(uInfo, forced, resolve, index,
                           [this, cb](std::shared_ptr<const std::string> text, bool changed) {
                               ++finished;
                               cb(std::move(text), changed);
                           });
    }
    int finished = 0;
};

void load(World& world, services::Storage2& storage) {
    bool loaded = false;
    services::Storage2::masterInit({&storage}, false, false, [&] { loaded = true; });
    world.stepUntil([&] { return loaded; });
}

// A loaded storage (from no file) holding the progress document.
void fill(World& world, CountingStorage& storage) {
    load(world, storage);
    for (const auto& [key, value] : progressDocument()) {
        storage.set(key, value);
    }
}

// How the main thread waits for a worker's result: stepping frames, as the game does (wall time), or
// blocked on the workers, so that the process's processor time holds nothing but the work itself on every
// thread and the one frame that delivers its result.
enum class Wait { Frames, Blocked };

void waitFor(World& world, Wait wait, const std::function<bool()>& done) {
    if (wait == Wait::Blocked) {
        engine::workers::waitIdle();
    }
    world.stepUntil(done);
}

// Each measured step below is a function of its own, so that a profile's instructions per call of it (and
// of the worker's task) give the step's figure whatever the machine does (tools/storage_instructions.py).
[[gnu::noinline]] void commitOnce(World& world, CountingStorage& storage, int n, Wait wait) {
    storage.set("k0", n);
    const int before = storage.finished;
    storage.commit();
    waitFor(world, wait, [&] { return storage.finished > before; });
}

void commits(benchmark::State& state, Wait wait) {
    World world;
    CountingStorage storage("qo", passPhrase(), false);
    fill(world, storage);
    int n = 0;
    for (auto _ : state) {
        commitOnce(world, storage, ++n, wait);
    }
}

void commitProgress(benchmark::State& state) {
    commits(state, Wait::Frames);
}
BENCHMARK(commitProgress)->Unit(benchmark::kMillisecond)->UseRealTime();

void commitProgressProcessor(benchmark::State& state) {
    commits(state, Wait::Blocked);
}
BENCHMARK(commitProgressProcessor)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void commitMainThreadShare(benchmark::State& state) {
    World world;
    CountingStorage storage("qo", passPhrase(), false);
    fill(world, storage);
    int n = 0;
    for (auto _ : state) {
        storage.set("k0", ++n);
        const int before = storage.finished;
        const auto start = std::chrono::steady_clock::now();
        storage.commit();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        world.stepUntil([&] { return storage.finished > before; });
    }
}
BENCHMARK(commitMainThreadShare)->Unit(benchmark::kMicrosecond)->UseManualTime();

// A stored progress document in the world's data folder.
// A temporary file, fsync, rename and an fsync of the folder.
void syncedWrite(const std::string& path, std::string_view text);

// The progress document stored as the storage stores it, written straight, so that every save and load
// the storage makes in a load benchmark is a measured one.
void storeProgress(World& world) {
    syncedWrite(
        (world.dataFolder / "st_qo").string(),
        services::Crypt::encrypt(engine::json::write(engine::Value(progressDocument())), passPhrase()));
}

[[gnu::noinline]] void loadOnce(World& world, Wait wait) {
    services::Storage2 storage("qo", passPhrase(), false);
    bool loaded = false;
    services::Storage2::masterInit({&storage}, false, false, [&] { loaded = true; });
    waitFor(world, wait, [&] { return loaded; });
    benchmark::DoNotOptimize(storage.getData());
}

void loads(benchmark::State& state, Wait wait) {
    World world;
    storeProgress(world);
    for (auto _ : state) {
        loadOnce(world, wait);
    }
}

void loadProgress(benchmark::State& state) {
    loads(state, Wait::Frames);
}
BENCHMARK(loadProgress)->Unit(benchmark::kMillisecond)->UseRealTime();

void loadProgressProcessor(benchmark::State& state) {
    loads(state, Wait::Blocked);
}
BENCHMARK(loadProgressProcessor)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// --- Floors ----------------------------------------------------------------------------------------------

const unsigned char* bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

std::string floorKey() {
    const std::string& salt = services::StringCipher::parameters().salt;
    std::string key(32, '\0');
    PKCS5_PBKDF2_HMAC(passPhrase().data(), static_cast<int>(passPhrase().size()), bytes(salt),
                      static_cast<int>(salt.size()), 1000, EVP_sha1(), 32,
                      reinterpret_cast<unsigned char*>(key.data()));
    return key;
}

std::string floorCipher(std::string_view in, const std::string& key, bool encrypt) {
    const std::string& iv = services::StringCipher::parameters().initVectorBytes;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(context, EVP_aes_256_cbc(), nullptr, bytes(key), bytes(iv), encrypt ? 1 : 0);
    std::string out(in.size() + 16, '\0');
    int produced = 0;
    int last = 0;
    auto* target = reinterpret_cast<unsigned char*>(out.data());
    EVP_CipherUpdate(context, target, &produced, bytes(in), static_cast<int>(in.size()));
    EVP_CipherFinal_ex(context, target + produced, &last);
    EVP_CIPHER_CTX_free(context);
    out.resize(static_cast<std::size_t>(produced + last));
    return out;
}

void syncedWrite(const std::string& path, std::string_view text) {
    const std::string temporary = path + "_tm";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        std::abort();
    }
    const int folder = ::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(folder);
    ::close(folder);
}

[[gnu::noinline]] void commitFloorOnce(const std::string& path, std::string& json, const std::string& key,
                                       int n) {
    // One digit changes, as k0 does in the commit above.
    json[6] = static_cast<char>('0' + n % 10);
    const std::string cipher = floorCipher(json, key, true);
    std::string text((cipher.size() + 2) / 3 * 4 + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes(cipher),
                                       static_cast<int>(cipher.size()));
    text.resize(static_cast<std::size_t>(length));
    syncedWrite(path, text);
}

void commitFloor(benchmark::State& state) {
    World world;
    const std::string path = (world.dataFolder / "floor").string();
    std::string json = engine::json::write(engine::Value(progressDocument()));
    const std::string key = floorKey();
    int n = 0;
    for (auto _ : state) {
        commitFloorOnce(path, json, key, ++n);
    }
}
BENCHMARK(commitFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(commitFloor)->Name("commitFloorProcessor")->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

[[gnu::noinline]] void loadFloorOnce(const std::string& path, const std::string& key) {
    const std::string text = *engine::files::readWhole(path);
    std::string cipher(text.size() / 4 * 3, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(cipher.data()), bytes(text),
                                       static_cast<int>(text.size()));
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    cipher.resize(static_cast<std::size_t>(length) - padding);
    benchmark::DoNotOptimize(nlohmann::json::parse(floorCipher(cipher, key, false)));
}

void loadFloor(benchmark::State& state) {
    World world;
    storeProgress(world);
    const std::string path = (world.dataFolder / "st_qo").string();
    const std::string key = floorKey();
    for (auto _ : state) {
        loadFloorOnce(path, key);
    }
}
BENCHMARK(loadFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(loadFloor)->Name("loadFloorProcessor")->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The parse alone: the storage's reader beside the library's own document parse of the same text.
void parseProgressText(benchmark::State& state) {
    const std::string json = engine::json::write(engine::Value(progressDocument()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::json::parse(json));
    }
}
BENCHMARK(parseProgressText)->Unit(benchmark::kMicrosecond);

void parseFloor(benchmark::State& state) {
    const std::string json = engine::json::write(engine::Value(progressDocument()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::json::parse(json));
    }
}
BENCHMARK(parseFloor)->Unit(benchmark::kMicrosecond);

void encryptProgressText(benchmark::State& state) {
    const std::string json = engine::json::write(engine::Value(progressDocument()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(services::Crypt::encrypt(json, passPhrase()));
    }
    state.counters["bytes"] = static_cast<double>(json.size());
}
BENCHMARK(encryptProgressText)->Unit(benchmark::kMillisecond);

void decryptProgressText(benchmark::State& state) {
    const std::string stored =
        services::Crypt::encrypt(engine::json::write(engine::Value(progressDocument())), passPhrase());
    for (auto _ : state) {
        benchmark::DoNotOptimize(services::Crypt::decrypt(stored, passPhrase()));
    }
}
BENCHMARK(decryptProgressText)->Unit(benchmark::kMillisecond);

// Prints each figure beside its floor once the benchmarks ran: the medians when they ran repeatedly, else
// the means.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The processor-time variants are read by their processor time, the others by wall time.
            const double seconds = (run.run_name.time_type == "process_time" ? run.GetAdjustedCPUTime()
                                                                             : run.GetAdjustedRealTime()) *
                                   multiplier(run.time_unit);
            if (run.run_type == Run::RT_Iteration) {
                runs_[run.run_name.function_name].push_back(seconds);
            } else if (run.aggregate_name == "median") {
                medians_[run.run_name.function_name] = seconds;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto figure = [&](const std::string& name) {
            if (const auto median = medians_.find(name); median != medians_.end()) {
                return median->second;
            }
            const std::vector<double>& values = runs_[name];
            double sum = 0.0;
            for (const double v : values) {
                sum += v;
            }
            return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
        };
        std::printf("\n%-24s %12s %12s %8s %8s\n", "figure", "storage", "floor", "ratio", "target");
        const auto row = [&](const char* label, const std::string& subject, const std::string& floor,
                             double target) {
            const double a = figure(subject);
            const double b = figure(floor);
            if (a > 0.0 && b > 0.0) {
                std::printf("%-24s %9.1f us %9.1f us %7.2fx %7.2fx\n", label, a * 1e6, b * 1e6, a / b,
                            target);
            }
        };
        row("commit", "commitProgress", "commitFloor", 1.0);
        row("load", "loadProgress", "loadFloor", 1.2);
        row("commit, processor", "commitProgressProcessor", "commitFloorProcessor", 1.0);
        row("load, processor", "loadProgressProcessor", "loadFloorProcessor", 1.2);
        row("parse", "parseProgressText", "parseFloor", 1.2);
        if (const double share = figure("commitMainThreadShare"); share > 0.0) {
            std::printf("%-24s %9.1f us %12s %8s %5.0f us\n", "commit, main thread", share * 1e6, "", "",
                        50.0);
        }
    }

private:
    static double multiplier(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond:
                return 1e-9;
            case benchmark::kMicrosecond:
                return 1e-6;
            case benchmark::kMillisecond:
                return 1e-3;
            case benchmark::kSecond:
                return 1.0;
        }
        return 1.0;
    }
    std::map<std::string, std::vector<double>> runs_;
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The storage derives its pass phrase's key once a process, the floors once before their loops: done
    // here, the first measured commit or load does not pay for it.
    services::Crypt::encrypt("", passPhrase());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
