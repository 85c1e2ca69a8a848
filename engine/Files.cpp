#include "engine/Files.h"

#include "engine/Log.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace engine::files {
namespace fs = std::filesystem;
namespace {

std::string errorText(int code) {
    return std::generic_category().message(code);
}

struct Override {
    std::mutex mutex;
    fs::path folder;
};

Override& dataFolderOverride() {
    static Override instance;
    return instance;
}

fs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return ".";
}

fs::path folderFromEnvironment() {
    if (const char* own = std::getenv("QUORVEL_DATA_DIR"); own != nullptr && *own != '\0') {
        return own;
    }
    // The XDG rules say a relative XDG_DATA_HOME is invalid and to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        if (fs::path base(xdg); base.is_absolute()) {
            return base / "quorvel";
        }
    }
    return homeFolder() / ".local" / "share" / "quorvel";
}

// Closes fd and removes the temporary file after a failed write; the target is left alone.
bool abandon(int fd, const fs::path& tmpPath, std::string* error, std::string text) {
    if (fd >= 0) {
        ::close(fd);
    }
    ::unlink(tmpPath.c_str());
    if (error != nullptr) {
        *error = std::move(text);
    }
    return false;
}

bool refuse(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
    return false;
}

}  // namespace

fs::path dataFolder() {
    fs::path folder;
    {
        Override& o = dataFolderOverride();
        std::lock_guard lock(o.mutex);
        folder = o.folder;
    }
    if (folder.empty()) {
        folder = folderFromEnvironment();
    }
    std::error_code failed;
    if (!fs::is_directory(folder, failed)) {
        fs::create_directories(folder, failed);
        if (failed) {
            Log::error("Cannot create the data folder {}: {}", folder.string(), failed.message());
        }
    }
    return folder;
}

void setDataFolder(fs::path folder) {
    Override& o = dataFolderOverride();
    std::lock_guard lock(o.mutex);
    o.folder = std::move(folder);
}

std::optional<std::string> readWhole(const fs::path& path, std::string* error, std::size_t maxBytes) {
    auto refusal = [&](const std::string& why) -> std::optional<std::string> {
        if (error != nullptr) {
            *error = fmt::format("cannot read {}: {}", path.string(), why);
        }
        return std::nullopt;
    };
    auto failure = [&](int code) { return refusal(errorText(code)); };
    auto tooLarge = [&] { return refusal(fmt::format("it is larger than {} bytes", maxBytes)); };
    // O_NONBLOCK: opening a pipe without a writer would otherwise wait for one for ever. It changes
    // nothing for a regular file, the only kind read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return failure(errno);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return failure(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return S_ISDIR(info.st_mode) ? failure(EISDIR) : refusal("it is not a regular file");
    }
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        return tooLarge();
    }
    std::string data;
    try {
        data.reserve(static_cast<std::size_t>(info.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got == 0) {
                return data;
            }
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return failure(errno);
            }
            // The file may grow while it is read.
            if (static_cast<std::size_t>(got) > maxBytes - data.size()) {
                return tooLarge();
            }
            data.append(buffer, static_cast<std::size_t>(got));
        }
    } catch (const std::bad_alloc&) {
        return failure(ENOMEM);
    } catch (const std::length_error&) {
        return failure(EFBIG);
    }
}

bool writeAtomic(const fs::path& path, std::string_view data, const fs::path& tmpPath, std::string* error) {
    const std::string target = path.string();
    if (path.empty() || tmpPath.empty()) {
        return refuse(error, "cannot write a file without a path");
    }
    const auto itself = [&] {
        return refuse(error, fmt::format("cannot write {}: the temporary file is the file itself", target));
    };
    if (path.lexically_normal() == tmpPath.lexically_normal()) {
        return itself();
    }
    // Only a regular file of our own may be renamed over the target: never a device, pipe, folder or
    // a link to something else that happens to sit at the temporary path, nor the target itself under
    // another name (a hard link, or the target a link to it). Nothing at the temporary path, the usual
    // case, needs no look at the target.
    struct stat info {};
    if (::lstat(tmpPath.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            return refuse(error,
                          fmt::format("cannot write {}: {} is not a regular file", target, tmpPath.string()));
        }
        struct stat targetInfo {};
        if (::stat(path.c_str(), &targetInfo) == 0 && targetInfo.st_dev == info.st_dev &&
            targetInfo.st_ino == info.st_ino) {
            return itself();
        }
    }

    int fd =
        ::open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        return refuse(error, fmt::format("cannot write {}: cannot create {}: {}", target, tmpPath.string(),
                                         errorText(errno)));
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse(error,
                      fmt::format("cannot write {}: {} is not a regular file", target, tmpPath.string()));
    }

    const char* next = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t wrote = ::write(fd, next, std::min<std::size_t>(left, std::size_t{1} << 30));
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return abandon(fd, tmpPath, error,
                           fmt::format("cannot write {}: writing {} failed: {}", target, tmpPath.string(),
                                       errorText(errno)));
        }
        next += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
    if (::fsync(fd) != 0) {
        return abandon(fd, tmpPath, error,
                       fmt::format("cannot write {}: syncing {} failed: {}", target, tmpPath.string(),
                                   errorText(errno)));
    }
    // A failed close can mean lost data on some file systems, so it counts like a failed write.
    const int closed = ::close(fd);
    if (closed != 0) {
        return abandon(-1, tmpPath, error,
                       fmt::format("cannot write {}: closing {} failed: {}", target, tmpPath.string(),
                                   errorText(errno)));
    }
    if (::rename(tmpPath.c_str(), path.c_str()) != 0) {
        return abandon(-1, tmpPath, error,
                       fmt::format("cannot write {}: renaming {} over it failed: {}", target,
                                   tmpPath.string(), errorText(errno)));
    }

    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int syncError = 0;
    if (folderFd < 0) {
        syncError = errno;
    } else {
        if (::fsync(folderFd) != 0) {
            syncError = errno;
        }
        ::close(folderFd);
    }
    // EINVAL and ENOTSUP: the file system cannot sync a folder at all, so there is nothing more to do.
    if (syncError != 0 && syncError != EINVAL && syncError != ENOTSUP) {
        return refuse(
            error, fmt::format("wrote {}, but syncing its folder failed: {}", target, errorText(syncError)));
    }
    return true;
}

}  // namespace engine::files
