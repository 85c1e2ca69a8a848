/*
 * Holds one process-wide function that opens Java classes; setJavaRuntime replaces it and
 * openClass calls it.
 */
#include "services/bridge/AndroidNativeComm.h"

#include <fmt/format.h>

#include <stdexcept>

namespace services {

AndroidNativeComm::JavaRuntime& AndroidNativeComm::runtime() {
    // Starts empty and is created on first use, so it is ready even for calls made during static
    // initialization.
    static JavaRuntime installed;
    return installed;
}

std::unique_ptr<AndroidNativeComm::JavaClass> AndroidNativeComm::openClass(std::string_view className) {
    if (!runtime()) {
        throw std::runtime_error(fmt::format("no Java runtime to open {}", className));
    }
    return runtime()(className);
}

void AndroidNativeComm::setJavaRuntime(JavaRuntime javaRuntime) {
    runtime() = std::move(javaRuntime);
}

}  // namespace services
