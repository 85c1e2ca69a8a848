// The drawing showcase (content/showcase/scenes/DrawShowcase.json): a ship with its engine trail, a
// scrolling laser beam, a looping particle burst and labels with sprite tags.
//
//   draw_showcase [--seconds S]                 in a window (closes after S seconds when given)
//   draw_showcase --headless OUT.png [--frames N]  drawn without a window, N frames at 1/60 s (default 60)

#include "tools/showcase/ShowcaseMotion.h"
#include "tools/showcase/ShowcaseRunner.h"

#include "engine/ContentLibrary.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/TypeRegistry.h"

#include <exception>
#include <string>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

}  // namespace

int main(int argc, char** argv) {
    const showcase::RunOptions options = showcase::readOptions(argc, argv, {60});
    try {
        engine::Engine engine;
        engine::ContentLibrary library(engine::TypeRegistry::global());
        showcase::prepare(engine::TypeRegistry::global(), library, QUORVEL_CONTENT_DIR);
        engine::SceneManager scenes(engine, library);
        return showcase::run(engine, options, "Quorvel drawing showcase", kWidth, kHeight,
                             [&] { scenes.loadScene("DrawShowcase"); });
    } catch (const std::exception& e) {
        engine::Log::error("{}", e.what());
        return 1;
    }
}
