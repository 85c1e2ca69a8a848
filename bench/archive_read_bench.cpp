// Opening the built "prefabs" archive and reading every entry, beside plain inflation of the same entries'
// compressed bytes, which is the least any reader of the archive has to do.

#include "engine/Archive.h"
#include "engine/Files.h"

#include <benchmark/benchmark.h>
#include <zip.h>
#include <zlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Takes the first file with the prefix, in the directory iterator's unspecified order; throws if
// there is none.
std::filesystem::path prefabsFile() {
    const std::filesystem::path folder =
        std::filesystem::path(QUORVEL_ARCHIVES_DIR) / "AssetBundles" / QUORVEL_ARCHIVE_TARGET;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        if (item.path().filename().string().starts_with("prefabs_")) {
            return item.path();
        }
    }
    throw std::runtime_error("no prefabs archive in " + folder.string());
}

struct Compressed {
    std::string data;
    std::size_t size = 0;
};

// The raw deflate streams of the archive's entries and their inflated sizes.
std::vector<Compressed> compressedEntries(const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller, so bytes must outlive the archive; the entries copy
    // what they need before the return.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    std::vector<Compressed> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        Compressed entry;
        entry.size = static_cast<std::size_t>(stat.size);
        entry.data.resize(static_cast<std::size_t>(stat.comp_size));
        // ZIP_FL_COMPRESSED gives the stored bytes without inflating them, so the length to read
        // is comp_size, not size.
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), ZIP_FL_COMPRESSED);
        zip_fread(file, entry.data.data(), stat.comp_size);
        zip_fclose(file);
        entries.push_back(std::move(entry));
    }
    // Closes without writing anything back and also frees the source, which the archive took over
    // when it opened.
    zip_discard(archive);
    zip_error_fini(&error);
    return entries;
}

void OpenPrefabsAndReadEveryEntry(benchmark::State& state) {
    const std::filesystem::path file = prefabsFile();
    // Worked out before the loop, so this extra read and checksum stay out of the timing; opening
    // the archive is timed on each pass.
    const std::uint32_t crc = engine::Archive::crc32(*engine::files::readWhole(file));
    for (auto _ : state) {
        auto archive = engine::Archive::openFile(file, crc);
        for (const std::string& name : archive->entryNames()) {
            benchmark::DoNotOptimize(archive->read(name));
        }
    }
}
BENCHMARK(OpenPrefabsAndReadEveryEntry);

// The file is read and its compressed bytes are gathered before the loop, which leaves only
// inflation to be timed.
void InflatePrefabsEntries(benchmark::State& state) {
    const std::vector<Compressed> entries = compressedEntries(*engine::files::readWhole(prefabsFile()));
    std::string out;
    for (auto _ : state) {
        for (const Compressed& entry : entries) {
            // One buffer serves all entries: once it has grown to the largest, later passes reuse
            // its memory.
            out.resize(entry.size);
            z_stream stream{};
            // Negative window bits select raw deflate, as zip entries carry no zlib header or
            // trailer.
            inflateInit2(&stream, -MAX_WBITS);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entry.data.data()));
            stream.avail_in = static_cast<uInt>(entry.data.size());
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            // The output has room for the whole entry, so one call with Z_FINISH can complete the
            // stream.
            inflate(&stream, Z_FINISH);
            inflateEnd(&stream);
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(InflatePrefabsEntries);

}  // namespace
