#pragma once
// LoadError: content that cannot be built. It names the file and the place inside it as a JSON pointer,
// so that the message reads "segments/standard_a.json: /children/2/components/0/speed: expected a number".

#include <stdexcept>
#include <string>

namespace engine {

class LoadError : public std::runtime_error {
public:
    LoadError(std::string file, std::string pointer, std::string problem);

    [[nodiscard]] const std::string& file() const { return file_; }
    // "" for the whole file, else "/key/0/key" (with "~" written "~0" and "/" written "~1").
    [[nodiscard]] const std::string& pointer() const { return pointer_; }
    [[nodiscard]] const std::string& problem() const { return problem_; }

private:
    std::string file_;
    std::string pointer_;
    std::string problem_;
};

}  // namespace engine
