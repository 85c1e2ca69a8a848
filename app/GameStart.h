#pragma once
// How the desktop program starts the game: the game core (which owns the services facade) made ready for
// this build, then the entry scene "InitialScene", whose Init starts the services' start-up chain; or, for
// designers, the scene "LevelTester", whose tester loads the entry scene itself.

#include "level/SegmentGroup.h"

#include <string>
#include <vector>

namespace engine {
class SceneManager;
class TypeRegistry;
}  // namespace engine

namespace app {

// Every content type the program reads: the game library's and the mini-game's.
void registerContentTypes(engine::TypeRegistry& types);

// The game core for this player, given what the desktop needs before its start-up chain runs: the hidden
// receiver object for native replies (HTTP requests need it) and the archive layout the build wrote.
void prepareGameCore();
// Mounts the built-in entry scene and loads it.
void openEntryScene(engine::SceneManager& scenes);
// The designers' level content: mounts the source tree's content folders, so that the level tester's scene
// and templates (and what they use) are read from content/ as they stand and an edited template plays
// without new archives, and reads the named segment templates. Throws engine::LoadError for a name that is
// no template, std::invalid_argument for a template without a segment.
std::vector<game::SegmentTemplate> levelTesterSegments(const std::vector<std::string>& names);
// Mounts the built-in entry scene and loads the scene "LevelTester", whose tester boots the game; a
// non-empty list of templates replaces the scene's own.
void openLevelTesterScene(engine::SceneManager& scenes, std::vector<game::SegmentTemplate> segments);
// Ends the game core while the engine's objects still exist (before the process-wide bridge goes).
void endGameCore();

}  // namespace app
