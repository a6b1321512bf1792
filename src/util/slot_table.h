// Tables of resources addressed by small int ids (sprites, tilemaps): a std::vector of slots that
// never shrinks, each slot with an `in_use` flag. An id is valid when it indexes a slot in use;
// a new resource takes the lowest free slot, so freed ids come back lowest first. Both kinds of
// slot hold a grid of cells, reached through one bounds-checked lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace vandrel {

// The slot of a live id, or null for an id outside the table or a free slot.
template <class Slot>
Slot* live_slot(std::vector<Slot>& table, int id) {
    if (id < 0 || size_t(id) >= table.size() || !table[size_t(id)].in_use) return nullptr;
    return &table[size_t(id)];
}

template <class Slot>
const Slot* live_slot(const std::vector<Slot>& table, int id) {
    if (id < 0 || size_t(id) >= table.size() || !table[size_t(id)].in_use) return nullptr;
    return &table[size_t(id)];
}

// The index of the lowest free slot, appending one when every slot is taken; -1 when the table
// cannot grow. The slot stays free until the caller fills it and sets in_use, so a caller that
// fails afterwards leaves the table consistent (an appended slot simply stays free).
template <class Slot>
int free_slot(std::vector<Slot>& table) {
    size_t index = 0;
    while (index < table.size() && table[index].in_use) ++index;
    if (index == table.size()) {
        try {
            table.emplace_back();
        } catch (const std::bad_alloc&) {
            return -1;
        }
    }
    return int(index);
}

// The cell at column x, row y of the row-major grid a slot holds (a sprite's pixels, a tilemap's
// tiles), `width` cells wide and `height` high; null outside the grid.
template <class Cell>
Cell* grid_cell(Cell* cells, int width, int height, int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
    return cells + size_t(y) * size_t(width) + size_t(x);
}

}  // namespace vandrel
