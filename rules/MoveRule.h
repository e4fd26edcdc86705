#pragma once

#include "Layout.h"

#include <array>
#include <cstddef>

// The reserve cells 29, 30 and 31 take 0|0, 1|1 and 2|2 in that order: each
// waits until the one on its left holds its tile.
constexpr std::array<int, CellCount - TileCount> ReserveTiles = {0, 11, 22};

// The one tile reserve cell Cell (29..31) takes.
constexpr int ReserveTile(int Cell)
{
    return ReserveTiles[static_cast<std::size_t>(Cell - FirstReserveCell)];
}

// What an empty cell takes under the placement rule: one tile, or any tile of
// one pip sum. A reserve cell whose left neighbour still lacks its tile waits
// for it and takes nothing meanwhile.
struct TTakes {
    int Tile = EmptyCell; // the one tile it takes; EmptyCell when a pip sum decides
    int Sum = -1;         // else the pip sum a tile needs; below 0 none has it
    int WaitsFor = 0;     // the reserve cell that must first hold its tile; 0 for none

    bool Accepts(int Value) const
    {
        if (Tile != EmptyCell) return WaitsFor == 0 && Value == Tile;
        return PipSum(Value) == Sum;
    }
};

// The one statement of the placement rule, for the cell Target.
TTakes Takes(const TCells& Cells, int Target);

// The placement rule: may the tile in Source go to the (empty) cell Target?
// The game and the solver both ask it.
bool PlacementAllowed(const TCells& Cells, int Source, int Target);

// Solved: every tile of the triangle at home, which leaves the reserve cells
// empty. The board, the solver and the tests all ask this one.
bool IsSolved(const TCells& Cells);

// A legal move as a player can make it: a tile, an empty target, the rule holds.
inline bool MoveLegal(const TCells& Cells, int Source, int Target)
{
    return Cells[Source] >= 0 && Cells[Target] < 0 && PlacementAllowed(Cells, Source, Target);
}
