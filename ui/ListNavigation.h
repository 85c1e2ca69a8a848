#pragma once
// The controller navigation the list screens share: the first item of a list leads up and left to the
// back button and right to the second item, and the back button leads down and right to the item the
// player came from.
namespace engine {
class Selectable;
}

namespace game {

// first's up and left go to back, its right to second (when there is one); its down stays where it led.
void LinkFirstListItem(engine::Selectable& first, engine::Selectable* second, engine::Selectable* back);
// back's down and right go to item; its up and left stay where they led.
void LinkBackButton(engine::Selectable& back, engine::Selectable& item);

}  // namespace game
