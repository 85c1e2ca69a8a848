/*
 * Keeps three folder paths in one process-wide struct behind a single mutex, with each public
 * getter and setter passing a pointer to member to the shared get and set. A path reads as empty
 * until it is set.
 */
#include "engine/AppFolders.h"

#include <mutex>
#include <utility>

namespace engine {

namespace {

struct Folders {
    std::mutex mutex;
    std::filesystem::path projectData;
    std::filesystem::path packagedData;
    std::filesystem::path resources;
};

Folders& folders() {
    // Built on first use, so code running during static initialization can call in too.
    static Folders instance;
    return instance;
}

std::filesystem::path get(std::filesystem::path Folders::*member) {
    Folders& f = folders();
    std::lock_guard lock(f.mutex);
    // The copy is made before the lock is released, so a concurrent set cannot change it midway.
    return f.*member;
}

void set(std::filesystem::path Folders::*member, std::filesystem::path value) {
    Folders& f = folders();
    std::lock_guard lock(f.mutex);
    f.*member = std::move(value);
}

}  // namespace

std::filesystem::path AppFolders::projectData() {
    return get(&Folders::projectData);
}
void AppFolders::setProjectData(std::filesystem::path folder) {
    set(&Folders::projectData, std::move(folder));
}
std::filesystem::path AppFolders::packagedData() {
    return get(&Folders::packagedData);
}
void AppFolders::setPackagedData(std::filesystem::path folder) {
    set(&Folders::packagedData, std::move(folder));
}
std::filesystem::path AppFolders::resources() {
    return get(&Folders::resources);
}
void AppFolders::setResources(std::filesystem::path folder) {
    set(&Folders::resources, std::move(folder));
}

}  // namespace engine
