#pragma once

#include "Layout.h"

#include <cstdint>
#include <random>
#include <utility>

// The deal: 1000 exchanges of cell 1 with a cell drawn from 1..28 by Draw.
// The reserve cells take no part.
template <class TDrawCell> void DealCells(TCells& Cells, TDrawCell&& Draw)
{
    for (int n = 0; n < 1000; ++n)
        std::swap(Cells[1], Cells[Draw()]);
}

// The deal with a uniform draw from the caller's generator, so that a tool can
// make reproducible deals while the game reseeds for every one.
template <class TGenerator> void ShuffleCells(TCells& Cells, TGenerator& Generator)
{
    std::uniform_int_distribution<int> draw(1, TileCount);
    DealCells(Cells, [&] { return draw(Generator); });
}

// The deal a seed stands for, the same on every machine: tools and tests name
// deals by their seeds.
inline TCells SeededDeal(std::uint32_t Seed)
{
    TCells cells = HomeCells();
    std::mt19937 generator(Seed);
    ShuffleCells(cells, generator);
    return cells;
}
