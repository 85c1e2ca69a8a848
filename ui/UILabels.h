#pragma once
// Labels of a part of a screen found by their objects' names (the rows and personal panels of the list
// screens keep their "Gamertag" and "Score" labels wherever their layout puts them).
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
class Label;
}  // namespace engine

namespace game {

// Every label under root (root included) on an object named name; inactive ones too when asked.
std::vector<engine::Label*> FindLabelsNamed(const engine::GameObject& root, std::string_view name,
                                            bool includeInactive);

}  // namespace game
