#pragma once

#include "Layout.h"

#include <random>

// The deal: 1000 exchanges of cell 1 with a cell drawn uniformly from 1..28.
// The reserve cells take no part. The generator is the caller's, so that a
// tool can make reproducible deals while the game reseeds for every one.
template <class TGenerator> void ShuffleCells(TCells& Cells, TGenerator& Generator)
{
    std::uniform_int_distribution<int> draw(1, TileCount);
    for (int n = 0; n < 1000; ++n) {
        const int j = draw(Generator);
        std::swap(Cells[1], Cells[j]);
    }
}
