/*
 * Builds the single shared set of hooks on first use.
 */
#include "core/SceneFlow.h"

namespace core {

SceneFlow& SceneFlow::hooks() {
    static SceneFlow flow;
    return flow;
}

}  // namespace core
