#pragma once
// How the desktop program starts the game: the game core (which owns the services facade) made ready for
// this build, then the entry scene "InitialScene", whose Init starts the services' start-up chain.

namespace engine {
class SceneManager;
}

namespace app {

// The game core for this player, given what the desktop needs before its start-up chain runs: the hidden
// receiver object for native replies (HTTP requests need it) and the archive layout the build wrote.
void prepareGameCore();
// Mounts the built-in entry scene and loads it.
void openEntryScene(engine::SceneManager& scenes);
// Ends the game core while the engine's objects still exist (before the process-wide bridge goes).
void endGameCore();

}  // namespace app
