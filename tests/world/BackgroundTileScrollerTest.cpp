// A column of background tiles on the run's camera: laid end to end from the bottom of the view to above
// its top one frame after the column's first frame, kept so as the camera climbs (tiles below put away,
// new ones on top, never one template twice in a row), its own drift, and a jump so far that every tile
// falls below the view at once.

#include "SceneryFixture.h"

#include "world/BackgroundElement.h"
#include "world/BackgroundTileScroller.h"

namespace {

using game::BackgroundElement;
using game::BackgroundTileScroller;

class BackgroundTileScrollerTest : public testing_support::SceneryFixture {
protected:
    BackgroundTileScrollerTest() {
        // Tiles of heights 2, 3 and 4; the name tells them apart.
        writeTemplate("tiles/a",
                      R"({"name": "TileA", "components": [{"type": "BackgroundElement", "halfHeight": 1}],
                                   "children": [{"name": "Gfx"}]})");
        writeTemplate("tiles/b",
                      R"({"name": "TileB", "components": [{"type": "BackgroundElement", "halfHeight": 1.5}],
                                   "children": [{"name": "Gfx"}]})");
        writeTemplate("tiles/c",
                      R"({"name": "TileC", "components": [{"type": "BackgroundElement", "halfHeight": 2}],
                                   "children": [{"name": "Gfx"}]})");
    }

    BackgroundTileScroller& makeColumn(std::vector<std::string> templates, float factor,
                                       float selfSpeed = 0.0f) {
        engine::GameObject& object = engine::GameObject::create("Column");
        object.setActive(false);
        object.transform().setParent(&rig->transform(), false);
        auto& column = object.addComponent<BackgroundTileScroller>();
        column.scrollFactor = factor;
        column.selfScrollSpeed = selfSpeed;
        column.paddingBetweenTiles = 0.5f;
        for (const std::string& name : templates) {
            column.backgroundTileTemplates.push_back(load(name));
        }
        object.setActive(true);
        return column;
    }

    // The column reaches from at or below the view's bottom to above its top, tile after tile with the
    // padding between them, lowest first; no template follows itself.
    void expectColumnCoversTheView(const BackgroundTileScroller& column) const {
        const std::vector<BackgroundElement*> tiles = column.tiles();
        ASSERT_FALSE(tiles.empty());
        EXPECT_GE(tiles.front()->ElementTop(), camera->CameraBottom());
        EXPECT_LE(tiles.front()->ElementBottom(), camera->CameraBottom() + 0.5f);
        EXPECT_GE(tiles.back()->ElementTop(), camera->CameraTop());
        for (std::size_t i = 1; i < tiles.size(); ++i) {
            EXPECT_NEAR(tiles[i]->ElementBottom() - tiles[i - 1]->ElementTop(), 0.5f, 1e-3f);
            if (column.backgroundTileTemplates.size() > 1) {
                EXPECT_NE(tiles[i]->gameObject().name(), tiles[i - 1]->gameObject().name());
            }
        }
    }
};

TEST_F(BackgroundTileScrollerTest, TheColumnCoversTheViewAsTheCameraClimbsAndNoTemplateFollowsItself) {
    auto& column = makeColumn({"tiles/a", "tiles/b", "tiles/c"}, 0.5f);
    driver.step();
    EXPECT_TRUE(column.tiles().empty());  // it starts one frame after its first frame
    driver.step();
    ASSERT_FALSE(column.tiles().empty());
    EXPECT_NE(column.tiles().front()->gameObject().name(), "TileA");  // the first is never template 0
    EXPECT_NEAR(column.tiles().front()->transform().position().y, camera->CameraBottom(), 0.1f);
    expectColumnCoversTheView(column);

    const BackgroundElement* lowest = column.tiles().front();
    const float lowestY = lowest->gfx().position().y;
    climb(0.1f, 10);
    // At a factor of 0.5 the tiles climb half as fast as the camera.
    EXPECT_NEAR(lowest->gfx().position().y - lowestY, 0.5f, 1e-3f);

    std::size_t most = 0;
    for (int frame = 0; frame < 900; ++frame) {
        climb(0.2f, 1);
        expectColumnCoversTheView(column);
        most = std::max(most, column.tiles().size());
        if (HasFailure()) {
            break;
        }
    }
    EXPECT_LE(most, 8u);  // a 13-unit view of 2- to 4-unit tiles: the ones below were put away

    // A jump far up the shaft in one frame leaves every tile below the view: the column starts again.
    climb(500.0f, 1);
    expectColumnCoversTheView(column);
    climb(0.2f, 5);
    expectColumnCoversTheView(column);
}

TEST_F(BackgroundTileScrollerTest, OneTemplateMakesEveryTileAndAnOwnDriftKeepsTheColumnMovingOnAStillCamera) {
    auto& column = makeColumn({"tiles/b"}, 1.0f, -2.0f);
    driver.step(2);
    for (const BackgroundElement* tile : column.tiles()) {
        EXPECT_EQ(tile->gameObject().name(), "TileB");
    }
    const float holderY = column.transform().position().y;
    driver.step(60);
    // Sinking 2 a second: the column moved 2 down in a second with the camera still, and still covers the
    // view.
    EXPECT_NEAR(column.transform().position().y - holderY, -2.0f, 0.05f);
    expectColumnCoversTheView(column);
    climb(0.3f, 100);
    expectColumnCoversTheView(column);
}

}  // namespace
