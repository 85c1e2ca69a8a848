// A program that commits a growing storage document for ever, for the crash test to kill at random moments.
// It loads the storage "crash" from the data folder given, then repeats: add key "k<n>" (with a value
// derived from n) and set "n" to n, commit, wait for the commit's completion, and write "<n>\n" to the
// report descriptor. A line on the descriptor therefore means that commit n is on disk.
//
//   commit_child <data folder> <pass phrase> <report descriptor>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/HeadlessDriver.h"
#include "services/bridge/ThreadBehaviour.h"
#include "services/storage/Storage2.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Reports every commit that reached the disk.
class ReportingStorage : public services::Storage2 {
public:
    ReportingStorage(std::string passPhrase, int reportFd)
        : Storage2("crash", std::move(passPhrase), false), fd(reportFd) {}

    void saveData(const UserRef& uInfo, bool forced, bool resolve, std::int32_t index,
                  SaveCallback cb) override {
        const std::int32_t n = get("n", std::int32_t{0});
        Storage2::saveData(
            uInfo, forced, resolve, index,
            [this, n, cb](std::shared_ptr<const std::string> text, bool changed) {
                if (!text || !changed) {
                    std::fprintf(stderr, "commit %d was not written\n", n);
                    std::_Exit(3);
                }
                const std::string line = std::to_string(n) + "\n";
                if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
                    std::_Exit(4);
                }
                committed = n;
                cb(std::move(text), changed);
            });
    }

    std::int32_t committed = -1;

private:
    int fd;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <data folder> <pass phrase> <report descriptor>\n", argv[0]);
        return 2;
    }
    engine::files::setDataFolder(argv[1]);
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    services::ThreadBehaviour::init(nullptr);
    ReportingStorage storage(argv[2], std::atoi(argv[3]));

    bool loaded = false;
    services::Storage2::masterInit({&storage}, false, false, [&] { loaded = true; });
    while (!loaded) {
        driver.step();
    }
    for (std::int32_t n = storage.get("n", std::int32_t{0}) + 1;; ++n) {
        storage.set("k" + std::to_string(n), "value " + std::to_string(n * 7919)).set("n", n);
        storage.commit();
        while (storage.committed != n) {
            driver.step();
        }
    }
}
