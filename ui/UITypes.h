#pragma once
// The content types of the run's heads-up display and its feedback: animated labels, small widgets,
// scroll views, toasts and in-run messages.

namespace engine {
class TypeRegistry;
}

namespace game {

void registerUITypes(engine::TypeRegistry& types);

}  // namespace game
