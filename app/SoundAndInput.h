#pragma once
// Gives the desktop program its input action map and its sound: the built action map, the sound device
// (or silence, with one log line, where there is none) and the built sound bank. The device is opened and
// the bank's clips loaded once the first frame is drawn (Audio::useDevice).

namespace engine {
class Engine;
}

namespace app {

void useSoundAndInput(engine::Engine& engine);

}  // namespace app
