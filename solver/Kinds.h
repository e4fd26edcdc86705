#pragma once

#include "Layout.h"

// Tiles of one kind are alike to the placement rule. The rule tells tiles
// apart by pip sum, except that each top-row cell takes only its own home tile
// and the reserve cells take only 0|0, 1|1 and 2|2: each of those ten tiles is
// a kind of its own, and the other eighteen fall into kinds by pip sum.
//
// In a sorted position the tiles of each kind stand in the order of their home
// cells. Positions that differ only by exchanges within kinds sort alike, and
// any move does the same to both, so the sorted positions reachable from a
// position are the sorted forms of the positions reachable from it. A kind in
// every home cell, sorted, is the solved position: when no sorted position
// reachable is solved, no position reachable is.

int KindOf(int Tile);

// Sorts the kind of Tile, the one a move has just changed.
void SortKind(TCells& Cells, int Tile);

void SortKinds(TCells& Cells);
