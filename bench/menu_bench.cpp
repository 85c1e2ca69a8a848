// The menu screens in play with the game's content, with and without drawing headless into a portrait
// 1080 x 1920 surface (SDL's software renderer):
// the hangar with every ship's tile and spinning preview while its list scrolls back and forth, and the
// leaderboard taking 1,000 entries page by page while its list scrolls. Each iteration is one frame
// (game logic, layout and drawing). The leaderboard reports its rows and the scene's objects per row at
// the end, and the objects left after a reopening shows one page again: what is kept follows the rows
// on screen, not the entries fetched before.
#include "FrameWorld.h"
#include "core/ProgressRecords.h"
#include "engine/ScrollRect.h"
#include "ui/LeaderboardsHelper.h"
#include "ui/ScrollView.h"
#include "ui/UIHangarScreen.h"
#include "ui/UIScreenLeaderboard.h"
#include "world/Background.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The frame world with the palette, the run controller with the game's ships and a portrait canvas.
class MenuWorld : public bench::FrameWorld {
public:
    explicit MenuWorld(bool draw) : FrameWorld("menu", draw ? 1080 : 0, 1920) {
        const core::ProgressRecords records =
            core::ProgressRecords::load(std::filesystem::path(QUORVEL_CONTENT_DIR) / "records");
        make<game::Background>("Background");
        run(records.ships).artefactData = records.artifacts;
        screens(0.5f);
        activate();
        driver.step(3);
    }
    template <class S>
    S& screen(const std::string& name) {
        engine::GameObject& object = underScreens(name);
        driver.step();  // the screen's first frame
        object.setActive(false);
        return *object.getComponent<S>();
    }
};

void countAllocations(benchmark::State& state, std::int64_t before) {
    state.counters["allocations/frame"] = benchmark::Counter(
        static_cast<double>(bench::allocations() - before) / static_cast<double>(state.iterations()));
}

void hangarScrolling(benchmark::State& state) {
    MenuWorld world(state.range(0) != 0);
    auto& hangar = world.screen<game::UIHangarScreen>("ui/hangar_screen");
    world.manager->OpenScreen(&hangar, {}, false);
    world.driver.step(60);
    auto* scroll = hangar.scrollView.get()->gameObject().getComponent<engine::ScrollRect>();
    float direction = 1.0f;
    long frames = 0;
    const std::int64_t before = bench::allocations();
    for (auto _ : state) {
        if (++frames % 90 == 0) {
            direction = -direction;
        }
        scroll->scrollBy({direction * 24.0f, 0.0f});
        world.driver.step();
    }
    countAllocations(state, before);
    state.counters["tiles"] = static_cast<double>(hangar.hangarTiles().size());
}
// Arg 0: game logic and layout only; 1: drawn too.
BENCHMARK(hangarScrolling)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(600);

void leaderboardThousandRows(benchmark::State& state) {
    MenuWorld world(state.range(0) != 0);
    auto& board = world.screen<game::UIScreenLeaderboard>("ui/leaderboard_screen");
    game::LeaderboardsHelper& helper = *board.LeaderboardHelper();
    static constexpr int kEntries = 1000;
    helper.scoresSource = [](const std::string&, bool, std::int32_t skip, std::int32_t limit,
                             services::BaseCore::ScoresResultCB reply) {
        std::vector<services::Score> page;
        for (std::int32_t i = skip; i < std::min(skip + limit, kEntries); ++i) {
            services::Score s;
            s.rank = i + 1;
            s.score = 100000 - i;
            s.userId = "player-" + std::to_string(i);
            s.userName = "Pilot " + std::to_string(i);
            page.push_back(s);
        }
        reply(true, skip + limit < kEntries, std::nullopt, page);
    };
    world.manager->OpenScreen(&board, game::LeaderboardScreenData{"settings", "main"}, false);
    world.driver.step(2);
    auto* scroll = helper.rankingsScrollView.get()->gameObject().getComponent<engine::ScrollRect>();
    const std::size_t before = world.engine.objects().size();
    const std::int64_t allocationsBefore = bench::allocations();
    long frames = 0;
    for (auto _ : state) {
        if (++frames % 6 == 0 && helper.state() == game::LeaderboardsHelper::State::NextPage) {
            helper.LoadMoreResults();
        }
        scroll->scrollBy({0.0f, -40.0f});
        world.driver.step();
    }
    countAllocations(state, allocationsBefore);
    const std::size_t rows = helper.Rows().size();
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["objects/row"] =
        static_cast<double>(world.engine.objects().size() - before) / static_cast<double>(rows);
    // Reopened: the list starts again with one page, and the rows before it are gone.
    world.manager->CloseScreen(&board, false);
    world.manager->OpenScreen(&board, game::LeaderboardScreenData{"settings", "main"}, false);
    world.driver.step(3);
    state.counters["rows after reopening"] = static_cast<double>(helper.Rows().size());
    state.counters["objects after reopening"] = static_cast<double>(world.engine.objects().size() - before);
}
BENCHMARK(leaderboardThousandRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(700);

}  // namespace
