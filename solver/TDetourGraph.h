#pragma once

#include "Layout.h"

#include <array>
#include <cstdint>

// Which tiles away from home must leave their cells before others can come
// home. An edge runs from tile x to tile y when y has to move away first:
// - y stands in x's home;
// - y stands directly above x's home with a pip sum other than x's plus one,
//   for when x steps into its home the cell above must hold that sum.
// Tiles that move only once, straight home, do so in an order that follows
// every edge among them, so they form no cycle: the tiles that move twice or
// more cut every cycle. The fewest such tiles, added to the tiles away from
// home, bound the moves of any solution from below.
//
// A move relocates one tile and so touches only its own edges: the bound drops
// by at most one per move and is consistent.
class TDetourGraph {
  public:
    explicit TDetourGraph(const TCells& Cells);

    int Misplaced() const { return Count; }

    // The size of a smallest set of tiles that meets every cycle.
    int MinDetours() const;

  private:
    using TMask = std::uint32_t; // bit c - 1 for cell c

    struct TGraph {
        TMask Alive = 0;
        std::array<TMask, CellCount> Out{};
        std::array<TMask, CellCount> In{};
    };

    static int Solve(TGraph Graph);

    TGraph Graph;
    int Count = 0;
};

// The moves that any solution of Cells needs at least.
int LowerBound(const TCells& Cells);
