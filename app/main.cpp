#include "engine/Log.h"

int main() {
    engine::Log::info("Quorvel");
    return 0;
}
