/*
 * Opens a file, maps it whole and hands the mapping to one owning object that unmaps it when
 * destroyed. Ownership passes on by move, which leaves the source empty, so each mapping is
 * released once.
 */
#include "engine/MappedFile.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace engine {

std::optional<MappedFile> MappedFile::open(const std::filesystem::path& path, std::string* error) {
    const auto refusal = [&](const std::string& why) -> std::optional<MappedFile> {
        if (error != nullptr) {
            *error = fmt::format("cannot map {}: {}", path.string(), why);
        }
        return std::nullopt;
    };
    // O_NONBLOCK: opening a pipe without a writer would otherwise wait for one; only regular files map.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return refusal(std::generic_category().message(errno));
    }
    struct stat info {};
    std::string why;
    // Stays MAP_FAILED unless mmap succeeds, so one test after the close covers every failure. The
    // reason is stored in why beforehand, because close may change errno.
    void* base = MAP_FAILED;
    if (::fstat(fd, &info) != 0) {
        why = std::generic_category().message(errno);
    } else if (!S_ISREG(info.st_mode)) {
        why = "it is not a regular file";
    } else if (info.st_size <= 0) {
        why = "it is empty";
    } else {
        // The mapping outlives the descriptor, which can be closed straight away.
        base = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (base == MAP_FAILED) {
            why = std::generic_category().message(errno);
        }
    }
    ::close(fd);
    if (base == MAP_FAILED) {
        return refusal(why);
    }
    return MappedFile(static_cast<const char*>(base), static_cast<std::size_t>(info.st_size));
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        // The mapping held so far must go before its address is overwritten. The self-assignment
        // test keeps this from unmapping the very bytes being moved.
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedFile::~MappedFile() {
    release();
}

void MappedFile::release() {
    // A moved-from object holds null, so its destructor unmaps nothing.
    if (data_ != nullptr) {
        ::munmap(const_cast<char*>(data_), size_);
        data_ = nullptr;
        size_ = 0;
    }
}

}  // namespace engine
