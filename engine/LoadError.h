#pragma once
// A content file that cannot be used (missing, unreadable, not decodable): thrown at load time, before
// anything is drawn from it, with the file's path first in the message.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace engine {

class LoadError : public std::runtime_error {
public:
    LoadError(std::filesystem::path file, const std::string& reason)
        : std::runtime_error(file.string() + ": " + reason), file_(std::move(file)) {}

    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

}  // namespace engine
