// The artefacts: a tile per artefact, cheapest first; found ones show their icon, the next to find its
// energy cells; the found "eye" opens the hidden mini-game and leaves the screen deaf until it does.

#include "MenuFixture.h"

#include "core/ArtifactsManager.h"
#include "ui/ArtefactTile.h"
#include "ui/TweenButton.h"

namespace {

using game::ArtefactTile;
using testing_support::MenuFixture;

// open() builds the screen once and enter() shows it; a test marks artefacts as found before an
// entry, so that this entry shows them.
class ArtefactsScreenTest : public MenuFixture {
protected:
    void open() {
        openGameplay();
        artefactScreen = &buildScreen<game::UIArtifactScreen>("ui/artefacts_screen");
        screens->Screens.ArtifactScreen = artefactScreen;
    }
    void enter() {
        screens->OpenScreen(artefactScreen, {}, true);
        // Sixty frames, one second, let the entry run out before the tiles are read or pressed.
        driver.step(60);
    }
    // What each tile shows: "found", "cells <text>" or "locked".
    [[nodiscard]] std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (ArtefactTile* tile : artefactScreen->artefactTiles()) {
            // The order of these checks matters: a shown icon wins over the energy cells, and
            // "locked" is what remains when neither is on.
            if (tile->artifactImage.get()->gameObject().activeSelf()) {
                out.push_back(tile->artifactPlayButton.get()->gameObject().activeSelf() ? "found, play"
                                                                                        : "found");
            } else if (tile->orbsRequiredText.get()->gameObject().activeSelf()) {
                out.push_back("cells " + tile->orbsRequiredText.get()->text());
            } else {
                out.push_back("locked");
            }
        }
        // A shorter list would be padded with empty strings, so it could not pass for five tiles.
        out.resize(5);  // the first five tell the rule
        return out;
    }

    game::UIArtifactScreen* artefactScreen = nullptr;
};

TEST_F(ArtefactsScreenTest, TheArtefactAfterEachFoundOneShowsItsEnergyCells) {
    open();
    ASSERT_EQ(artefactScreen->artefacts().front(), "eye");
    EXPECT_EQ(artefactScreen->artefacts().size(), records().artifacts.size());
    struct Case {
        std::vector<std::string> found;
        std::vector<std::string> expected;
    };
    // The light bulb is tile 1 and the sand clock tile 3, so finding them opens the cells of tiles
    // 2 and 4; the eye, as the first tile, shows its cells with nothing found. Finds add up over
    // the cases, as one core serves all three.
    for (const Case& c : std::vector<Case>{
             {{}, {"cells 0 <sprite=0>", "locked", "locked", "locked", "locked"}},
             {{"light_bulb"}, {"cells 0 <sprite=0>", "found", "cells 2,000 <sprite=0>", "locked", "locked"}},
             {{"light_bulb", "sand_clock"},
              {"cells 0 <sprite=0>", "found", "cells 2,000 <sprite=0>", "found",
               "cells 5,000 <sprite=0>"}}}) {
        for (const std::string& id : c.found) {
            gcore->getArtifactsManager().setArtifactFound(id);
        }
        enter();
        EXPECT_EQ(shown(), c.expected);
        screens->CloseScreen(artefactScreen, false);
    }
}

TEST_F(ArtefactsScreenTest, TheFoundEyeOpensTheMiniGameAndOtherArtefactsDoNothing) {
    open();
    // This value is what makes the eye count as found here; only the light bulb is marked through
    // the manager.
    progress().set("scc", std::int64_t{3});  // the mini-game's section was entered
    gcore->getArtifactsManager().setArtifactFound("light_bulb");
    enter();
    EXPECT_EQ(shown()[0], "found, play");
    EXPECT_EQ(shown()[1], "found");
    const ArtefactTile& eye = *artefactScreen->artefactTiles()[0];
    EXPECT_EQ(eye.artifactImage.get()->spritePath(), "art/artifacts/eye_icon.svg");

    // Pressed first, because the eye's press turns off the screen's input and starts a transition,
    // after which a tile that does nothing could not be told apart.
    artefactScreen->artefactTiles()[1]->TileButton()->press();
    EXPECT_TRUE(artefactScreen->isInteractable());
    EXPECT_FALSE(transitioner->isTransitioning());
    eye.TileButton()->press();
    EXPECT_FALSE(artefactScreen->isInteractable());
    EXPECT_TRUE(transitioner->isTransitioning());
}

}  // namespace
