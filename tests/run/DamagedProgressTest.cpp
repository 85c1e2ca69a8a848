// A stored progress document is outside data: whatever kind a damaged or hostile save puts under a key, every
// reader takes it for that key's default, and the game still starts, plays and ends a run on it.

#include "RunFixture.h"

#include "core/ArtifactsManager.h"
#include "core/ChallengeManager.h"
#include "core/GCore.h"
#include "core/ShipsDataContainer.h"
#include "support/LogCapture.h"

#include <cmath>
#include <limits>

namespace {

using testing_support::LogCapture;
using testing_support::RunFixture;

struct Damage {
    const char* what;
    engine::Value value;
};

void PrintTo(const Damage& damage, std::ostream* os) {
    *os << damage.what;
}

// Where a value sits in the document: a top-level key, or a path into one of its maps.
using Path = std::vector<std::string>;

const std::vector<Path>& everyPlace() {
    static const std::vector<Path> places = {
        {"or"},
        {"z"},
        {"arc"},
        {"dth"},
        {"pti"},
        {"sky"},
        {"sz_1"},
        {"cs"},
        {"cs-t"},
        {"snd"},
        {"ltm"},
        {"ltm-t"},
        {"notf"},
        {"t"},
        {"in"},
        {"ris"},
        {"ais"},
        {"2x"},
        {"ads"},
        {"scc"},
        {"rst"},
        {"ucs", "ch01"},
        {"cgs", "ch01"},
        {"rti", "light_bulb"},
        {"rti", "light_bulb", "a"},
        {"shps", "ze02"},
        {"shps", "ze02", "a"},
        {"shps", "ze02", "s"},
        {"shps", "ze02", "d"},
        // Last, so that the maps themselves are damaged after their entries were.
        {"ucs"},
        {"cgs"},
        {"rti"},
        {"shps"}};
    return places;
}

void put(services::Storage2& st, const Path& path, const engine::Value& value) {
    if (path.size() == 1) {
        st.set(path[0], value);
        return;
    }
    engine::Value top = st.get(path[0], engine::Value());
    if (!top.isMap()) {
        top = engine::Map();
    }
    engine::Map* map = &top.asMap();
    for (std::size_t i = 1; i + 1 < path.size(); ++i) {
        engine::Value* inner = map->find(path[i]);
        if (inner == nullptr || !inner->isMap()) {
            map->set(path[i], engine::Map());
            inner = map->find(path[i]);
        }
        map = &inner->asMap();
    }
    map->set(path.back(), value);
    st.set(path[0], std::move(top));
}

// Every reader of the progress the screens and the run use.
void readEverything(core::GCore& game) {
    static_cast<void>(game.getOrbs());
    static_cast<void>(game.getCurrentZone());
    static_cast<void>(game.getArcadeScore());
    static_cast<void>(game.getSoundState());
    static_cast<void>(game.hasCompletedTutorial());
    static_cast<void>(game.hasWatchedIntro());
    static_cast<void>(game.arcadeSeen());
    static_cast<void>(game.getLives());
    static_cast<void>(game.getLivesRemainingTime());
    static_cast<void>(game.hasNewChallenge());
    static_cast<void>(game.isChallengeUnlocked("ch01"));
    static_cast<void>(game.getSpecialCount());
    static_cast<void>(game.getSharingZoneCount());
    static_cast<void>(game.getCurrentShip());
    static_cast<void>(game.getNextShips());
    static_cast<void>(game.getUnseenShip());
    static_cast<void>(game.getFirstUnlockableShip());
    for (const char* ship : {"ze01", "ze02", "ka01"}) {
        if (core::Ship* s = game.getShipById(ship)) {
            static_cast<void>(s->isAvailable());
        }
        static_cast<void>(game.getShipsDataContainer().isShipSeen(ship, "ze01"));
        static_cast<void>(game.getShipsDataContainer().getAdsSeen(ship));
    }
    core::ArtifactsManager& artefacts = game.getArtifactsManager();
    static_cast<void>(artefacts.artifactsSectionAvailable());
    static_cast<void>(artefacts.getNextArtifact());
    static_cast<void>(artefacts.isArtifactFound("light_bulb"));
    core::ChallengeManager& challenges = game.getChallengeManager();
    static_cast<void>(challenges.getActiveChallengeIds());
    static_cast<void>(challenges.getUnlockedChallengesMeta());
    static_cast<void>(challenges.getFinishedChallengesCount(true));
}

void readsWithoutThrowing(core::GCore& game) {
    try {
        readEverything(game);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "a reader threw: " << e.what();
    }
}

class DamagedProgressTest : public RunFixture, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedProgressTest, EveryKeyReadsAsItsDefaultAndARunStartsAndEnds) {
    const engine::Value& bad = GetParam().value;
    // Each key alone first: one reader's throw must not hide behind another key's repair.
    openGameplay(game::GameMode::Campaign, [this, &bad](core::GCore& game) {
        handOverRecords(game);
        for (const Path& path : everyPlace()) {
            SCOPED_TRACE(path.back());
            services::Storage2& st = game.getTransactionsLog();
            const engine::Value before = st.get(path[0], engine::Value());
            put(st, path, bad);
            readsWithoutThrowing(game);
            st.set(path[0], before);
        }
        // And all of them at once for the run; a megabyte under two of them, as a document larger than the
        // storage's limit is never read in.
        const bool large = bad.isString() && bad.asString().size() > 1000;
        const std::vector<Path> few = {{"shps", "ze02", "a"}, {"cs"}};
        for (const Path& path : large ? few : everyPlace()) {
            put(game.getTransactionsLog(), path, bad);
        }
    });
    LogCapture log;
    readsWithoutThrowing(*gcore);
    EXPECT_FALSE(gcore->getShipsDataContainer().isShipAvailable("ze02"));
    EXPECT_EQ(controller->CurrentShipId(), "ze01");
    startRun();
    EXPECT_EQ(controller->gameState(), game::GameState::Gameplay);
    ship().Die();
    EXPECT_EQ(controller->gameState(), game::GameState::GameOver);
    EXPECT_TRUE(settle([this] { return screens->IsScreenOnTop(gameOver); }, 200));
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("failed"), std::string::npos) << line.substr(0, 300);
    }
}

const std::string kMegabyte(1 << 20, 'x');

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedProgressTest,
    testing::Values(Damage{"text", engine::Value("yes")}, Damage{"null", engine::Value()},
                    Damage{"nan", engine::Value(std::numeric_limits<double>::quiet_NaN())},
                    Damage{"huge", engine::Value(1e300)},
                    Damage{"widest", engine::Value(std::numeric_limits<std::int64_t>::max())},
                    Damage{"list", engine::Value(engine::List{engine::Value(1)})},
                    Damage{"megabyte", engine::Value(kMegabyte)}),
    [](const testing::TestParamInfo<Damage>& kind) { return std::string(kind.param.what); });

}  // namespace
