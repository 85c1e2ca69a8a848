#pragma once
// Makes zip archives in memory for tests, through libzip.

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testing_support {

// The archive's bytes; entries deflated, in path order.
inline std::string makeZip(const std::map<std::string, std::string>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        throw std::runtime_error("zip_open_from_source failed");
    }
    zip_source_keep(target);
    for (const auto& [path, data] : entries) {
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        const zip_int64_t index = zip_file_add(archive, path.c_str(), source, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    }
    if (zip_close(archive) != 0) {
        throw std::runtime_error("zip_close failed");
    }
    std::string bytes;
    zip_stat_t stat;
    zip_source_stat(target, &stat);
    bytes.resize(static_cast<std::size_t>(stat.size));
    zip_source_open(target);
    zip_source_read(target, bytes.data(), stat.size);
    zip_source_close(target);
    zip_source_free(target);
    zip_error_fini(&error);
    return bytes;
}

// The archive with the uncompressed size of every entry changed to size, in the local headers and in the
// central directory alike, so that it opens and lies only about what its entries inflate to.
inline std::string withDeclaredSize(std::string zip, std::uint32_t size) {
    const auto patch = [&](std::string_view signature, std::size_t offset) {
        for (std::size_t at = zip.find(signature); at != std::string::npos;
             at = zip.find(signature, at + 4)) {
            for (int i = 0; i < 4; ++i) {
                zip[at + offset + static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xff);
            }
        }
    };
    patch(std::string_view("PK\x03\x04", 4), 22);
    patch(std::string_view("PK\x01\x02", 4), 24);
    return zip;
}

}  // namespace testing_support
