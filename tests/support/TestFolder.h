#pragma once
// A fresh, empty folder for the running test under the test program's data folder (QUORVEL_DATA_DIR).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

// <data folder>/<area>/<suite>.<test>.<n>: the count keeps apart repeated runs of one test in a process.
inline std::filesystem::path freshTestFolder(std::string_view area) {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path folder =
        std::filesystem::path(std::getenv("QUORVEL_DATA_DIR")) / area /
        (std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(++counter));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace testing_support
