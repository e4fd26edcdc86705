#pragma once

#include "Layout.h"

// The placement rule: may the tile in Source go to the (empty) cell Target?
// The one statement of the rule; the game and the solver both ask it.
bool PlacementAllowed(const TCells& Cells, int Source, int Target);

// Solved: every tile of the triangle at home, which leaves the reserve cells
// empty. The board, the solver and the tests all ask this one.
bool IsSolved(const TCells& Cells);

// A legal move as a player can make it: a tile, an empty target, the rule holds.
inline bool MoveLegal(const TCells& Cells, int Source, int Target)
{
    return Cells[Source] >= 0 && Cells[Target] < 0 && PlacementAllowed(Cells, Source, Target);
}
