// Content costs: instantiating a 100-object template from its parsed form next to building the same
// objects in code (the target is at most 3 times the code's time), evaluating keyframed curves, and a
// frame with 1,000 live tweens.
#include "engine/Component.h"
#include "engine/ContentLibrary.h"
#include "engine/Curve.h"
#include "engine/EngineTypes.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Json.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/TypeRegistry.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

namespace {

// Two components of the kinds level pieces carry: a few numbers, a colour, a vector and a reference.
struct Blade final : engine::Component {
    // These defaults differ from the 3.5, 1.25 and 8 that both builds write, so a field that was
    // never set shows up in the object.
    float speed = 1.0f;
    float reach = 2.0f;
    int teeth = 6;
    engine::Colour tint;
    glm::vec2 offset{0.0f};
};
struct Marker final : engine::Component {
    std::string label = "marker";
    bool lit = false;
    // The template text names the target, as in "Row2", while buildInCode stores a weak handle to
    // the row object itself.
    engine::ObjectRef anchor;
};

// The type and field names given here are the keys hundredObjects writes into its JSON, so
// renaming one means changing both places.
void registerBenchTypes(engine::TypeRegistry& types) {
    engine::registerEngineTypes(types);
    types.component<Blade>("Blade")
        .field("speed", &Blade::speed)
        .field("reach", &Blade::reach)
        .field("teeth", &Blade::teeth)
        .field("tint", &Blade::tint)
        .field("offset", &Blade::offset);
    types.component<Marker>("Marker")
        .field("label", &Marker::label)
        .field("lit", &Marker::lit)
        .field("anchor", &Marker::anchor);
}

// A root with 9 rows of 11 objects (100 objects), each with a Blade and a Marker.
std::string hundredObjects() {
    std::string rows;
    // Nine rows, each with itself and ten cells, plus the root make 9 * 11 + 1 = 100 objects, the
    // count instantiateTemplate checks.
    for (int row = 0; row < 9; ++row) {
        std::string cells;
        for (int cell = 0; cell < 10; ++cell) {
            // Doubled braces are fmt's escape for literal ones. The first placeholder takes the
            // separator, empty for the first cell and a comma afterwards, so the array has no
            // trailing comma. Cell 3 of row 2 gets the name "Cell3", the position [3, 0] and the
            // anchor "Row2".
            cells += fmt::format(
                R"({}{{"name": "Cell{}", "transform": {{"position": [{}, 0]}}, "components": [
                  {{"type": "Blade", "speed": 3.5, "reach": 1.25, "teeth": 8, "tint": "#FF3FA4", "offset": [0.5, 1]}},
                  {{"type": "Marker", "label": "cell", "lit": true, "anchor": "Row{}"}}]}})",
                cell == 0 ? "" : ",", cell, cell, row);
        }
        rows += fmt::format(R"({}{{"name": "Row{}", "transform": {{"position": [0, {}]}}, "components": [
              {{"type": "Blade", "speed": 3.5, "reach": 1.25, "teeth": 8, "tint": "#FF3FA4", "offset": [0.5, 1]}},
              {{"type": "Marker", "label": "row", "lit": true, "anchor": ""}}], "children": [{}]}})",
                            row == 0 ? "" : ",", row, row, cells);
    }
    // The root gets no components here, and buildInCode gives it none either.
    return fmt::format(R"({{"name": "Segment", "children": [{}]}})", rows);
}

// Mirrors the tree of hundredObjects by hand: the same names, nesting, positions and component
// values. A change to one has to be made in the other, or the two timings no longer compare equal
// work.
engine::GameObject& buildInCode() {
    engine::GameObject& root = engine::GameObject::create("Segment");
    const auto blade = [](engine::GameObject& object) {
        Blade& b = object.addComponent<Blade>();
        b.speed = 3.5f;
        b.reach = 1.25f;
        b.teeth = 8;
        // The same colour as the template's #FF3FA4: 0x3F is 63 and 63 / 255 = 0.247, 0xA4 is 164
        // and 164 / 255 = 0.643.
        b.tint = {1.0f, 0.247f, 0.643f, 1.0f};
        b.offset = {0.5f, 1.0f};
    };
    for (int row = 0; row < 9; ++row) {
        engine::GameObject& rowObject = engine::GameObject::create(fmt::format("Row{}", row));
        rowObject.transform().setParent(&root.transform(), false);
        rowObject.transform().setLocalPosition({0, static_cast<float>(row), 0});
        blade(rowObject);
        Marker& rowMarker = rowObject.addComponent<Marker>();
        rowMarker.label = "row";
        rowMarker.lit = true;
        rowMarker.anchor.object = engine::WeakObject(rowObject);
        for (int cell = 0; cell < 10; ++cell) {
            engine::GameObject& cellObject = engine::GameObject::create(fmt::format("Cell{}", cell));
            cellObject.transform().setParent(&rowObject.transform(), false);
            cellObject.transform().setLocalPosition({static_cast<float>(cell), 0, 0});
            blade(cellObject);
            Marker& marker = cellObject.addComponent<Marker>();
            marker.label = "cell";
            marker.lit = true;
            // All ten cells of a row refer to that row's object, as the "Row{}" anchors do in the
            // template text.
            marker.anchor.object = engine::WeakObject(rowObject);
        }
    }
    return root;
}

// Builds, then tears down outside the timing (destruction costs the same for both).
template <class Build>
void measureBuilds(benchmark::State& state, engine::HeadlessDriver& driver, Build build) {
    for (auto _ : state) {
        engine::GameObject& copy = build();
        benchmark::DoNotOptimize(&copy);
        // The frame step is paused along with the destruction, so work that the step does for the
        // new objects is not charged to the build either.
        state.PauseTiming();
        engine::GameObject::destroy(copy);
        driver.step();
        state.ResumeTiming();
    }
    // The factor is the number of objects one build makes. It is a literal, so it has to follow
    // any change to the tree's size.
    state.SetItemsProcessed(state.iterations() * 100);
}

// Registration, JSON parsing and the reading of the template happen once, ahead of the timed loop,
// so only instantiate() is measured. The locals are destroyed in reverse order, so the template
// goes before the library and the type registry it was read with.
void instantiateTemplate(benchmark::State& state) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    engine::TypeRegistry types;
    registerBenchTypes(types);
    engine::ContentLibrary library(types);
    engine::ContentReader reader("segment.json", types, &library);
    const auto segment = engine::Template::read("segment", engine::json::parse(hundredObjects()), reader);
    // A template of another size would make the items figure of measureBuilds and the comparison
    // with buildSameObjectsInCode meaningless, so the run ends with an error before the loop
    // starts.
    if (segment->objectCount() != 100) {
        state.SkipWithError("the template does not have 100 objects");
        return;
    }
    // The explicit return type matters: a lambda without it would deduce a plain GameObject and
    // try to return a copy instead of the reference.
    measureBuilds(state, driver, [&]() -> engine::GameObject& { return segment->instantiate(); });
}
BENCHMARK(instantiateTemplate);

void buildSameObjectsInCode(benchmark::State& state) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    measureBuilds(state, driver, buildInCode);
}
BENCHMARK(buildSameObjectsInCode);

void evaluateCurvePoints(benchmark::State& state) {
    const engine::Curve curve({{0.0f, 0.0f, 0.0f, 2.6f},
                               {0.2f, 0.4f, 1.2f, 1.2f},
                               {0.35f, 0.5f, 0.0f, 0.0f},
                               {0.55f, 0.92f, 0.7f, 0.7f},
                               {0.7f, 0.8f, -0.5f, -0.5f},
                               {0.85f, 0.95f, 0.3f, 0.3f},
                               {1.0f, 1.0f, 0.0f, 0.0f}});
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < 10000; ++i) {
            // The argument runs from -0.1 at i = 0 to about 1.1 at i = 9999, while the keys span 0
            // to 1. Roughly a twelfth of the calls fall before the first key and another twelfth
            // after the last, so the ends are measured along with the segments between keys.
            sum += curve.evaluate(static_cast<float>(i) * 1.2e-4f - 0.1f);
        }
        // Using the sum once per 10,000 calls keeps the compiler from dropping the evaluations
        // without adding a barrier to each call.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(evaluateCurvePoints);

// One frame with 1,000 objects, each with an endless yoyo move (arg 1) or without tweens (arg 0).
void frameWithLiveTweens(benchmark::State& state) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    for (int i = 0; i < 1000; ++i) {
        engine::GameObject& object = engine::GameObject::create("mover");
        if (state.range(0) != 0) {
            engine::tween::move(object.transform(), {static_cast<float>(i % 7), 4.0f, 0.0f}, 1.5f)
                ->setLoops(-1, engine::LoopType::Yoyo)
                .setEase(engine::Ease::InOutSine);
        }
    }
    // This first step takes the start-up work of the new objects and tweens out of the timed
    // frames.
    driver.step();
    for (auto _ : state) {
        driver.step();
    }
    // Both variants count 1,000 items per frame, so the difference between their times per item is
    // the cost of one live tween.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(frameWithLiveTweens)->Arg(0)->Arg(1);

}  // namespace
