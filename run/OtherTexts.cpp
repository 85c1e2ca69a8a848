/*
 * Registers the record's one text field by name with the engine's type registry.
 */
#include "run/OtherTexts.h"

#include "engine/TypeRegistry.h"

namespace game {

void OtherTexts::registerType(engine::TypeRegistry& types) {
    types.record<OtherTexts>("OtherTexts")
        .field("unlockWithOrbsErrorText", &OtherTexts::unlockWithOrbsErrorText);
}

}  // namespace game
