#pragma once
// The enabled cameras in drawing order (ascending depth, then the order they were enabled in) into a
// caller's list: the frame asks for them every time, and a kept list allocates nothing once it has room.

#include <vector>

namespace engine {

class Camera;

void sortedCameras(std::vector<Camera*>& out);

}  // namespace engine
