#pragma once
// MappedFile: a regular file's bytes mapped read-only into memory. Its pages are the file cache's, shared
// with every other reader of the file and read from the disk only as they are touched, so a large file
// that is kept whole for a library to read from (a font) costs no private memory.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class MappedFile {
public:
    // nullopt, with the reason in *error when given, when the file is missing, unreadable, not a regular
    // file, empty or cannot be mapped.
    static std::optional<MappedFile> open(const std::filesystem::path& path, std::string* error = nullptr);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    [[nodiscard]] const char* data() const { return data_; }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] std::string_view bytes() const { return {data_, size_}; }

private:
    MappedFile(const char* data, std::size_t size) : data_(data), size_(size) {}
    void release();

    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace engine
