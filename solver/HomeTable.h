#pragma once

#include "Layout.h"

#include <array>
#include <cstdint>

// The home layout as tables for the inner loops of the search, which look it
// up for every cell: the home cell of each tile value (0 for values that are
// no tile), the pip sum of each tile value, the home value of each cell 1..28,
// and the cell directly above each cell (0 for none).
struct THomeTable {
    static constexpr int ValueLimit = 67;
    std::array<std::int8_t, ValueLimit> Cell{};
    std::array<std::int8_t, ValueLimit> Sum{};
    std::array<std::int8_t, TileCount + 1> Value{};
    std::array<std::int8_t, CellCount + 1> Above{};

    static const THomeTable& Get();
};
