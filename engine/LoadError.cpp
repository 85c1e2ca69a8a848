/*
 * Joins file, pointer and problem into the what() text, leaving out an empty pointer, and also
 * keeps the three parts separately.
 */
#include "engine/LoadError.h"

#include <utility>

namespace engine {

namespace {
std::string message(const std::string& file, const std::string& pointer, const std::string& problem) {
    return pointer.empty() ? file + ": " + problem : file + ": " + pointer + ": " + problem;
}
}  // namespace

// The base is built first, so message() reads the strings before they are moved.
LoadError::LoadError(std::string file, std::string pointer, std::string problem)
    : std::runtime_error(message(file, pointer, problem)),
      file_(std::move(file)),
      pointer_(std::move(pointer)),
      problem_(std::move(problem)) {}

}  // namespace engine
