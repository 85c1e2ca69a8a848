// Checks an action map record at build time and copies it where the program reads it:
//   check_action_map <content/input/ActionMap.json> <output file>
// A map that does not parse stops the build with the file and the JSON path of the fault.

#include "engine/ActionMap.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: check_action_map <map.json> <output file>\n");
        return 2;
    }
    try {
        static_cast<void>(engine::ActionMap::load(argv[1]));
        std::filesystem::create_directories(std::filesystem::path(argv[2]).parent_path());
        std::filesystem::copy_file(argv[1], argv[2], std::filesystem::copy_options::overwrite_existing);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
