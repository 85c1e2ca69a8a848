#pragma once
// A shared library opened at run time (dlopen), for libraries most sessions never call: opening them at
// first use keeps them and their dependency chains out of the memory of a session that needs none of it.

#include <string>

namespace engine {

class SharedLibrary {
public:
    // Opens the library of that file name (as the dynamic loader finds it); check loaded() after.
    explicit SharedLibrary(const char* fileName);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    [[nodiscard]] bool loaded() const { return handle_ != nullptr; }
    // Why the library or the last symbol asked for could not be had.
    [[nodiscard]] const std::string& error() const { return error_; }

    // The function of that name, or nullptr (with error() saying why).
    template <typename Function>
    [[nodiscard]] Function* function(const char* name) {
        return reinterpret_cast<Function*>(address(name));
    }

private:
    void* address(const char* name);

    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace engine
