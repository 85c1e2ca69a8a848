/*
 * Opens zip archives with libzip from a mapped file or from bytes in memory and inflates entries
 * on request. Both ways in end in open, which makes the handle that the later calls use under the
 * mutex until unload or the destructor discards it. read hands out a fresh string each time, while
 * load keeps a shared copy per path. Failures inside libzip come back as text in the optional
 * error string.
 */
#include "engine/Archive.h"

#include "engine/Crypto.h"

#include "engine/Files.h"

#include <zip.h>
#include <zlib.h>

#include <fmt/format.h>
#include <array>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace engine {

namespace {

// The text belongs to the zip_error_t, so it is copied here before the caller calls
// zip_error_fini.
std::string zipErrorText(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    return text;
}

void setError(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
}

std::atomic<std::size_t> entryLimit{Archive::DEFAULT_MAX_ENTRY_BYTES};

// libzip turns the time of every entry into a time_t with mktime, and glibc's mktime re-reads the time
// zone each call while TZ is unset: a third of the time spent opening a small archive. Naming the system's
// own zone file in TZ gives the same zone and lets glibc keep what it has read. Done once, before the
// first archive opens; a TZ the user set is left as it is.
void keepTimeZone() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (std::getenv("TZ") == nullptr) {
            ::setenv("TZ", ":/etc/localtime", 0);
            ::tzset();
        }
    });
}

}  // namespace

// data_ must view the member bytes_, not the parameter, which is moved from. This relies on bytes_
// and file_ being declared before data_, since members are initialized in declaration order.
Archive::Archive(std::string bytes, std::string name)
    : bytes_(std::move(bytes)), data_(bytes_), name_(std::move(name)) {}

Archive::Archive(MappedFile file, std::string name)
    : file_(std::move(file)), data_(file_->bytes()), name_(std::move(name)) {}

// Runs before the members are destroyed, so the handle goes while the bytes it reads still exist.
// It is null after a failed open or an unload.
Archive::~Archive() {
    if (handle_ != nullptr) {
        zip_discard(handle_);
    }
}

std::shared_ptr<Archive> Archive::openBytes(std::string bytes, std::string name, std::string* error) {
    std::shared_ptr<Archive> archive(new Archive(std::move(bytes), std::move(name)));
    if (!archive->open(error)) {
        return nullptr;
    }
    return archive;
}

std::shared_ptr<Archive> Archive::openFile(const std::filesystem::path& path, std::uint32_t crc,
                                           std::string* error) {
    // Exactly one of mapped and bytes holds the content past this point, or the function has
    // returned with the read error.
    std::optional<MappedFile> mapped = MappedFile::open(path);
    std::optional<std::string> bytes;
    if (!mapped) {
        // An empty file, say, or one that cannot be mapped: read, which also names why it cannot be.
        std::string readError;
        bytes = files::readWhole(path, &readError);
        if (!bytes) {
            setError(error, fmt::format("cannot read archive {}: {}", path.string(), readError));
            return nullptr;
        }
    }
    // Compared over the raw file before libzip parses any of it; 0 skips the check.
    if (crc != 0) {
        const std::uint32_t actual = crc32(mapped ? mapped->bytes() : std::string_view(*bytes));
        if (actual != crc) {
            setError(error, fmt::format("CRC mismatch in archive {}: expected {}, found {}", path.string(),
                                        crc, actual));
            return nullptr;
        }
    }
    if (!mapped) {
        return openBytes(std::move(*bytes), path.string(), error);
    }
    std::shared_ptr<Archive> archive(new Archive(std::move(*mapped), path.string()));
    if (!archive->open(error)) {
        return nullptr;
    }
    return archive;
}

bool Archive::open(std::string* error) {
    // libzip takes an empty source for a new, empty archive; an empty file is not an archive here.
    if (data_.empty()) {
        setError(error, fmt::format("archive {} is empty", name_));
        return false;
    }
    keepTimeZone();
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The 0 tells libzip not to free the buffer: it stays owned by bytes_ or file_.
    zip_source_t* source = zip_source_buffer_create(data_.data(), data_.size(), 0, &zipError);
    if (source == nullptr) {
        setError(error, fmt::format("cannot open archive {}: {}", name_, zipErrorText(&zipError)));
        zip_error_fini(&zipError);
        return false;
    }
    // ZIP_CHECKCONS compares the central directory with the local headers, so that a damaged or truncated
    // archive is refused at open rather than at some later read.
    handle_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
    if (handle_ == nullptr) {
        // libzip takes over the source only when the open succeeds; on failure it is still ours to
        // free. On success zip_discard releases it together with the handle.
        zip_source_free(source);
        setError(error, fmt::format("cannot open archive {}: {}", name_, zipErrorText(&zipError)));
        zip_error_fini(&zipError);
        return false;
    }
    zip_error_fini(&zipError);
    return true;
}

bool Archive::isLoaded() const {
    std::lock_guard lock(mutex_);
    return handle_ != nullptr;
}

std::vector<std::string> Archive::entryNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    if (handle_ == nullptr) {
        return names;
    }
    const zip_int64_t count = zip_get_num_entries(handle_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* entryName = zip_get_name(handle_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        // An entry whose name cannot be had is left out rather than failing the whole list.
        if (entryName == nullptr) {
            continue;
        }
        std::string text = entryName;
        // Zip marks a folder by a trailing slash: "maps/" is skipped, "maps/a.json" is listed.
        if (!text.empty() && text.back() != '/') {
            names.push_back(std::move(text));
        }
    }
    return names;
}

bool Archive::contains(std::string_view path) const {
    std::lock_guard lock(mutex_);
    // libzip wants a null-terminated name, which a string_view does not promise, hence the
    // temporary string.
    return handle_ != nullptr && zip_name_locate(handle_, std::string(path).c_str(), 0) >= 0;
}

std::optional<std::string> Archive::read(std::string_view path, std::string* error) const {
    std::lock_guard lock(mutex_);
    return readLocked(path, error);
}

// Expects mutex_ to be held. It is split from read because load already holds the lock, and
// locking a std::mutex twice on one thread is undefined.
std::optional<std::string> Archive::readLocked(std::string_view path, std::string* error) const {
    if (handle_ == nullptr) {
        setError(error, fmt::format("archive {} is unloaded", name_));
        return std::nullopt;
    }
    const zip_int64_t index = zip_name_locate(handle_, std::string(path).c_str(), 0);
    if (index < 0) {
        setError(error, fmt::format("no entry {} in archive {}", path, name_));
        return std::nullopt;
    }
    zip_stat_t entry;
    zip_stat_init(&entry);
    // The declared size must be known, since it bounds the inflating below; an entry without one
    // is refused.
    if (zip_stat_index(handle_, static_cast<zip_uint64_t>(index), 0, &entry) != 0 ||
        (entry.valid & ZIP_STAT_SIZE) == 0) {
        setError(error, fmt::format("cannot read {} in archive {}: {}", path, name_, zip_strerror(handle_)));
        return std::nullopt;
    }
    // Read once, so that the check and its message use the same number even if another thread
    // changes the limit. An entry of exactly the limit passes.
    const std::size_t limit = maxEntryBytes();
    if (entry.size > limit) {
        setError(error, fmt::format("cannot read {} in archive {}: it declares {} bytes, more than the {} an "
                                    "entry may have",
                                    path, name_, entry.size, limit));
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(handle_, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) {
        setError(error, fmt::format("cannot read {} in archive {}: {}", path, name_, zip_strerror(handle_)));
        return std::nullopt;
    }
    // The sizes in the headers are outside input, so nothing is reserved from them, and the entry may
    // inflate to no more than it declares; libzip checks the entry's CRC once the whole entry has been
    // read.
    const std::size_t declared = static_cast<std::size_t>(entry.size);
    std::string data;
    std::array<char, 16384> chunk{};
    for (;;) {
        const zip_int64_t got = zip_fread(file, chunk.data(), chunk.size());
        // data never grows past declared, so the subtraction cannot wrap. With 20000 declared, a
        // first chunk of 16384 leaves 3616; a second chunk of 3616 is taken, one of 3617 is
        // refused before it is appended.
        if (got > 0 && static_cast<std::size_t>(got) > declared - data.size()) {
            setError(error, fmt::format("cannot read {} in archive {}: it inflates to more than the {} bytes "
                                        "it declares",
                                        path, name_, declared));
            zip_fclose(file);
            return std::nullopt;
        }
        // A CRC mismatch also arrives here, as a failed read at the end of the entry. That is why
        // the loop runs until 0 instead of stopping once the declared size is reached.
        if (got < 0) {
            setError(error, fmt::format("cannot read {} in archive {}: {}", path, name_,
                                        zip_error_strerror(zip_file_get_error(file))));
            zip_fclose(file);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        data.append(chunk.data(), static_cast<std::size_t>(got));
    }
    zip_fclose(file);
    return data;
}

// The lock is held through the inflating, so two threads asking for the same path get one object.
// A failure is not remembered, and the next call tries again.
std::shared_ptr<const std::string> Archive::load(std::string_view path, std::string* error) {
    std::lock_guard lock(mutex_);
    // After unload(false) the objects are still in loaded_, but the null handle turns the hit
    // down, and readLocked then reports the archive as unloaded.
    if (auto found = loaded_.find(path); found != loaded_.end() && handle_ != nullptr) {
        return found->second;
    }
    std::optional<std::string> data = readLocked(path, error);
    if (!data) {
        return nullptr;
    }
    auto object = std::make_shared<const std::string>(std::move(*data));
    loaded_.emplace(std::string(path), object);
    return object;
}

std::optional<ArchiveManifest> Archive::manifest(std::string* error) const {
    std::optional<std::string> text = read(MANIFEST_ENTRY, error);
    if (!text) {
        return std::nullopt;
    }
    try {
        // Parsing works on the copy that read returned, so mutex_ is no longer held here.
        return ArchiveManifest::parse(*text);
    } catch (const std::exception& e) {
        setError(error, fmt::format("bad manifest in archive {}: {}", name_, e.what()));
        return std::nullopt;
    }
}

void Archive::unload(bool unloadAllLoadedObjects) {
    std::lock_guard lock(mutex_);
    if (handle_ != nullptr) {
        // The handle must go before the bytes it reads from, so the buffer and the mapping are
        // dropped after it.
        zip_discard(handle_);
        handle_ = nullptr;
        data_ = {};
        // Swapping with an empty string gives the memory back; clear could keep the capacity.
        std::string().swap(bytes_);
        file_.reset();
    }
    // Outside the handle check, so unload(true) after an earlier unload(false) still releases the
    // objects. Those that callers hold live on through their shared_ptr.
    if (unloadAllLoadedObjects) {
        loaded_.clear();
    }
}

void Archive::setMaxEntryBytes(std::size_t bytes) {
    // Relaxed order is enough: the limit is a lone number, and no other data is published through
    // it.
    entryLimit.store(bytes, std::memory_order_relaxed);
}

std::size_t Archive::maxEntryBytes() {
    return entryLimit.load(std::memory_order_relaxed);
}

std::uint32_t Archive::crc32(std::string_view bytes) {
    // The leading :: picks zlib's function; without it the name would mean this member.
    uLong crc = ::crc32(0L, Z_NULL, 0);
    const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
    std::size_t left = bytes.size();
    while (left > 0) {
        // zlib takes the length as a uInt, so larger input goes in pieces. With a 32-bit uInt, 5
        // GiB (5368709120 bytes) goes as 4294967295 and then 1073741825; the running crc joins
        // them.
        const uInt step = left > UINT_MAX ? UINT_MAX : static_cast<uInt>(left);
        crc = ::crc32(crc, data, step);
        data += step;
        left -= step;
    }
    return static_cast<std::uint32_t>(crc);
}

std::string Archive::contentHash(std::string_view bytes) {
    // 16 bytes of the digest make 32 digits.
    return crypto::hexEncode(crypto::sha256(bytes).substr(0, 16));
}

bool Archive::isContentHash(std::string_view text) {
    if (text.size() != 32) {
        return false;
    }
    for (char c : text) {
        // Upper-case digits are refused, so one hash has one spelling, and characters such as '/'
        // and '.' cannot get through.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace engine
