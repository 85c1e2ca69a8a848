// A program that earns progress for ever, for the crash test to kill at random moments. It starts the game
// core on the local backend in the data folder given, then repeats: add 7 orbs, set the lives to n % 7,
// commit, wait until the save is on disk, and write "<orbs> <lives>\n" to the report descriptor. A line on
// the descriptor therefore means that this progress is stored.
//
//   progress_child <data folder> <report descriptor>

#include "core/GCore.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/HeadlessDriver.h"
#include "engine/Workers.h"
#include "services/bridge/NComm.h"
#include "services/storage/CloudLogStorage2.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <data folder> <report descriptor>\n", argv[0]);
        return 2;
    }
    engine::files::setDataFolder(argv[1]);
    const int fd = std::atoi(argv[2]);
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    core::GCore& game = core::GCore::get();
    bool started = false;
    game.initCore([&] { started = true; });
    while (!started) {
        driver.step();
    }
    services::CloudLogStorage2& progress = game.getTransactionsLog();
    for (std::int32_t n = 1;; ++n) {
        game.addOrbs(7, false);
        game.setLives(n % 7, true);
        do {
            engine::workers::waitIdle();
            driver.step();
        } while (!progress.Storage2::canLoadData());
        const std::string line =
            std::to_string(game.getOrbs()) + " " + std::to_string(game.getLives()) + "\n";
        if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            return 4;
        }
    }
}
