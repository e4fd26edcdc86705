#pragma once

#include "Layout.h"

#include <array>
#include <cstdint>

// Where each tile could ever stand, over-estimated: a cell a tile can move
// into must be empty at some time and, below the top row, have above it at
// some time a tile of the pip sum the rule asks. Facts of different times are
// joined as if they held together, so every position reachable puts each tile
// in a cell found here; a tile whose home is not among its cells can never
// come home, and the position is lost.
//
// Found by a least fixed point: from the cells the tiles stand in and the
// empty cells, a tile gains every cell that may be empty and may take it,
// and a tile that may move frees every cell it may stand in. It stops as soon
// as every tile may come home, since the cells only grow.
class TReach {
  public:
    explicit TReach(const TCells& Cells);

    // No position reachable from Cells is solved.
    bool Lost() const { return Stuck != 0; }

    // No position reachable from Cells holds a tile of the right kind (see
    // Kinds.h) in every cell: some home is out of reach of its whole kind.
    // Unlike Lost, this holds alike for every position that differs from
    // Cells by exchanges within kinds, which a sorted position stands for.
    bool LostOverKinds() const;

  private:
    std::array<std::uint32_t, TileCount + 1> Reach{};
    std::uint32_t Stuck = 0;
};

// Lost by TReach: a cheap first proof of loss, also the search's test for a
// dead end.
bool ReachShowsLost(const TCells& Cells);
