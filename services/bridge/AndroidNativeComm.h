#pragma once
// AndroidNativeComm: the reach into the Java runtime of an Android device, where the bridge's Java class
// lives. This program runs without a Java runtime unless one is installed (setJavaRuntime), so opening a
// class fails here.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace services {

class AndroidNativeComm {
public:
    // One Java class, reached through its static methods.
    class JavaClass {
    public:
        virtual ~JavaClass() = default;
        // Calls the static method with five Java ints and a Java string (null when none).
        virtual void callStatic(std::string_view method, std::int32_t component, std::int32_t command,
                                std::int32_t reqId, std::int32_t arg1, std::int32_t arg2,
                                const std::optional<std::string>& text) = 0;
    };
    // Opens a Java class by its name; throws when the class cannot be reached.
    using JavaRuntime = std::function<std::unique_ptr<JavaClass>(std::string_view className)>;

    // Opens the class; throws std::runtime_error when no Java runtime is installed.
    static std::unique_ptr<JavaClass> openClass(std::string_view className);
    // Installs the Java runtime (an empty function removes it).
    static void setJavaRuntime(JavaRuntime runtime);

private:
    static JavaRuntime& runtime();
};

}  // namespace services
