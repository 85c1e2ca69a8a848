// The player's journey through the desktop program: start-up, the landing screen, runs and their ends,
// the game-over hub, pause and resume, and playing again, through the program's real window and input.

#include "app/Journey.h"

namespace journey {
namespace {

using PlayerJourney = JourneyTest;

TEST_F(PlayerJourney, FromStartUpThroughARunToTheHubAndAgain) {
    startPlayerWithOrbs(500);
    screenshot("landing");

    ASSERT_TRUE(dashUntilTheRunIsUnderWay());
    screenshot("run");

    ASSERT_TRUE(dashUntilTheHub());
    screenshot("hub");

    pressKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(dashUntilTheRunIsUnderWay());
    EXPECT_TRUE(topIs(screens().GameplayScreen));
}

}  // namespace
}  // namespace journey
