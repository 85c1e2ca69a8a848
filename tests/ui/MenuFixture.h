#pragma once
// The menu screens from their templates in the gameplay scene of a run test: the game core on its local
// backend, the run controller with the game's catalogue, and the hangar, artefacts, settings, leaderboard
// and achievements screens built as the game builds them, each on the screen manager.

#include "run/RunFixture.h"
#include "ui/UIArtifactScreen.h"
#include "ui/UIHangarScreen.h"
#include "ui/UIScreenAchievements.h"
#include "ui/UIScreenLeaderboard.h"
#include "ui/UISettingsScreen.h"

#include "core/QuorvelAnalytics.h"
#include "engine/ContentLibrary.h"
#include "engine/Json.h"
#include "engine/Label.h"
#include "engine/Template.h"

#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

class MenuFixture : public RunFixture {
protected:
    MenuFixture() {
        // The tiles' ship previews come from the game's library, as in the game.
        static const bool mounted = [] {
            engine::ContentLibrary::global().mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) /
                                                         "archives" / "prefabs");
            return true;
        }();
        (void)mounted;
    }

    // The analytics component the game's entry scene has, writing to the test's data folder.
    void makeAnalytics() { make<core::QuorvelAnalytics>("Analytics"); }

    // A screen of its template under the manager, through its first frame, closed.
    template <class S>
    S& buildScreen(const std::string& templateName) {
        engine::GameObject& object =
            engine::ContentLibrary::global().loadTemplate(templateName)->instantiate();
        object.transform().setParent(&screens->transform(), false);
        S* screen = object.getComponent<S>();
        EXPECT_NE(screen, nullptr) << templateName;
        driver.step();
        object.setActive(false);
        return *screen;
    }

    // The analytics events sent so far, by name.
    [[nodiscard]] int sentEvents(const std::string& name) const {
        std::ifstream in(folder / "analytics.jsonl");
        int count = 0;
        for (std::string line; std::getline(in, line);) {
            count += engine::json::parse(line).asMap().at("event").asString() == name ? 1 : 0;
        }
        return count;
    }

    static std::string textOf(engine::GameObject& root, const std::string& path) {
        engine::GameObject* object = &root;
        std::size_t start = 0;
        while (start <= path.size()) {
            const std::size_t end = path.find('/', start);
            const std::string name = path.substr(start, end - start);
            engine::GameObject* next = nullptr;
            for (engine::Transform* child : object->transform().children()) {
                if (child->gameObject().name() == name) {
                    next = &child->gameObject();
                    break;
                }
            }
            if (next == nullptr) {
                ADD_FAILURE() << "no " << path;
                return {};
            }
            object = next;
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
        const engine::Label* label = object->getComponent<engine::Label>();
        return label != nullptr ? label->text() : std::string();
    }
};

}  // namespace testing_support
