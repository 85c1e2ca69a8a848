#pragma once
// A stable sort in place, for the short lists sorted every frame (the cameras, the canvases): it allocates
// nothing, where std::stable_sort takes a buffer from the heap at each call.
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

template <class T, class Less>
void insertionSort(std::vector<T>& items, Less less) {
    for (std::size_t i = 1; i < items.size(); ++i) {
        for (std::size_t j = i; j > 0 && less(items[j], items[j - 1]); --j) {
            std::swap(items[j], items[j - 1]);
        }
    }
}

}  // namespace engine
