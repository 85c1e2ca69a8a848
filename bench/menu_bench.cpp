// The menu screens in play, drawn headless into a portrait 1080 x 1920 surface with the game's content:
// the hangar with every ship's tile and spinning preview while its list scrolls back and forth, and the
// leaderboard taking 1,000 entries page by page while its list scrolls. Each iteration is one frame
// (game logic, layout and drawing). The leaderboard reports its rows and the scene's objects per row at
// the end, and the objects left after a reopening shows one page again: what is kept follows the rows
// on screen, not the entries fetched before.
#include "core/GCore.h"
#include "core/ProgressRecords.h"
#include "engine/Art.h"
#include "engine/Canvas.h"
#include "engine/CanvasScaler.h"
#include "engine/ContentLibrary.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRect.h"
#include "engine/Template.h"
#include "engine/Terms.h"
#include "engine/TypeRegistry.h"
#include "engine/Workers.h"
#include "run/GameController.h"
#include "run/GameTypes.h"
#include "services/bridge/NComm.h"
#include "services/bridge/Other.h"
#include "ui/LeaderboardsHelper.h"
#include "ui/ScrollView.h"
#include "ui/UIHangarScreen.h"
#include "ui/UIScreenLeaderboard.h"
#include "ui/UIScreenManager.h"
#include "world/Background.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kContent = QUORVEL_CONTENT_DIR;

// The game core on its local backend, the run controller with the game's ships, the palette and a
// portrait canvas with the screen manager, in a fresh data folder.
class MenuWorld {
public:
    MenuWorld() : driver(engine) {
        static const bool registered = [] {
            game::registerGameTypes(engine::TypeRegistry::global());
            engine::ContentLibrary::global().mountFolder(kContent / "archives" / "prefabs");
            engine::Terms::global().loadFolder(kContent / "text");
            engine::Terms::global().setLanguage("en");
            return true;
        }();
        (void)registered;
        engine::Art::setContentFolder(kContent);
        folder = std::filesystem::temp_directory_path() / ("quorvel_menu_bench_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        engine::files::setDataFolder(folder);
        driver.enableDrawing(1080, 1920);
        services::NComm::setInstance(std::make_unique<services::Other>());
        core::GCore& gcore = core::GCore::get();
        bool started = false;
        gcore.initCore([&] { started = true; });
        for (int i = 0; i < 600 && !started; ++i) {
            engine::workers::waitIdle();
            driver.step();
        }
        const core::ProgressRecords records = core::ProgressRecords::load(kContent / "records");
        engine::GameObject::create("Background").addComponent<game::Background>();
        engine::GameObject& runObject = engine::GameObject::create("Run");
        runObject.setActive(false);
        auto& run = runObject.addComponent<game::GameController>();
        run.spacecraftsData = records.ships;
        run.artefactData = records.artifacts;
        runObject.setActive(true);
        engine::GameObject& canvasObject = engine::GameObject::create("Screens");
        canvasObject.setActive(false);
        canvasObject.addComponent<engine::RectTransform>();
        canvasObject.addComponent<engine::Canvas>();
        auto& scaler = canvasObject.addComponent<engine::CanvasScaler>();
        scaler.referenceResolution = {1080.0f, 1920.0f};
        scaler.matchWidthOrHeight = 0.5f;
        manager = &canvasObject.addComponent<game::UIScreenManager>();
        canvasObject.setActive(true);
        driver.step(3);
    }
    ~MenuWorld() {
        for (engine::GameObject* object : std::vector<engine::GameObject*>(engine.objects())) {
            engine::GameObject::destroy(*object);
        }
        driver.step();
        core::GCore::destroyInstance();
        engine::workers::waitIdle();
        services::NComm::destroyInstance();
        engine::files::setDataFolder({});
        std::filesystem::remove_all(folder);
    }
    template <class S>
    S& screen(const std::string& name) {
        engine::GameObject& object = engine::ContentLibrary::global().loadTemplate(name)->instantiate();
        object.transform().setParent(&manager->transform(), false);
        driver.step();  // the screen's first frame
        object.setActive(false);
        return *object.getComponent<S>();
    }

    engine::Engine engine;
    engine::HeadlessDriver driver;
    std::filesystem::path folder;
    game::UIScreenManager* manager = nullptr;
};

void hangarScrolling(benchmark::State& state) {
    MenuWorld world;
    auto& hangar = world.screen<game::UIHangarScreen>("ui/hangar_screen");
    world.manager->OpenScreen(&hangar, {}, false);
    world.driver.step(60);
    auto* scroll = hangar.scrollView.get()->gameObject().getComponent<engine::ScrollRect>();
    float direction = 1.0f;
    long frames = 0;
    for (auto _ : state) {
        if (++frames % 90 == 0) {
            direction = -direction;
        }
        scroll->scrollBy({direction * 24.0f, 0.0f});
        world.driver.step();
    }
    state.counters["tiles"] = static_cast<double>(hangar.hangarTiles().size());
}
BENCHMARK(hangarScrolling)->Unit(benchmark::kMillisecond)->Iterations(600);

void leaderboardThousandRows(benchmark::State& state) {
    MenuWorld world;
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
    long frames = 0;
    for (auto _ : state) {
        if (++frames % 6 == 0 && helper.state() == game::LeaderboardsHelper::State::NextPage) {
            helper.LoadMoreResults();
        }
        scroll->scrollBy({0.0f, -40.0f});
        world.driver.step();
    }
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
BENCHMARK(leaderboardThousandRows)->Unit(benchmark::kMillisecond)->Iterations(700);

}  // namespace
