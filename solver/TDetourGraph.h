#pragma once

#include "Layout.h"

#include <array>
#include <cstdint>

// Which tiles away from home must leave their cells before others can come
// home. An edge runs from tile x to tile y when y has to move away first:
// - y stands in x's home;
// - y stands directly above x's home with a pip sum other than x's plus one,
//   for when x steps into its home the cell above must hold that sum;
// - y is the home tile of that cell above, which holds no tile of that sum
//   now, and y is alone in its sum, as 1|0 is (the top row's tiles are too,
//   but a cycle through them runs through the tile in their home as well);
// - the same, where the other tiles of y's sum all stand at home: one of
//   them could stand in for y there, but only by leaving home and coming
//   back, two moves more, so these edges add at most two;
// - y is x itself when x is 0|0 and the reserve is empty: then 0|0 is the
//   only tile that can move, into the reserve, from where it moves again.
// Tiles that move only once, straight home, do so in an order that follows
// every edge among them, so they form no cycle: the tiles that move twice or
// more cut every cycle. The fewest such tiles, added to the tiles away from
// home, bound the moves of any solution from below.
//
// A move relocates one tile and removes only edges of its own (the empty
// reserve ends only when 0|0 moves), except that a tile leaving home may drop
// the edges its stand-in kept out, which the cap of two pays for: the bound
// drops by at most one per move, so it is consistent. 0|0 at home in a full
// triangle that is not solved moves out and back: two moves more
// (ReserveTrips).
class TDetourGraph {
  public:
    // Waits: with the edges that wait on the home tile above a home (see
    // above), which cost more to find; without, the bound is weaker.
    TDetourGraph(const TCells& Cells, bool Waits);

    int Misplaced() const { return Count; }

    // The size of a smallest set of tiles that meets every cycle, the waits
    // included, but at most two more than without them.
    int MinDetours() const;

    // The moves of 0|0 out of its home and back that a full triangle forces.
    int ReserveTrips() const { return Extra; }

  private:
    using TMask = std::uint32_t; // bit c - 1 for cell c

    struct TGraph {
        TMask Alive = 0;
        std::array<TMask, CellCount> Out{};
        std::array<TMask, CellCount> In{};
    };

    static int Solve(TGraph Graph);

    TGraph Graph;
    // Edges that hold while every tile at home stays there: from a tile to
    // the home tile of the cell above its home, whose stand-ins are all at home.
    // Left unset past UnlessCount: every bound asked builds one.
    struct TEdge {
        std::int8_t From, To;
    };
    std::array<TEdge, TileCount> Unless;
    int UnlessCount = 0;
    int Count = 0;
    int Extra = 0;
};

// The moves that any solution of Cells needs at least.
int LowerBound(const TCells& Cells);

// A weaker bound, without the waits, cheaper to find: for ranking where no
// proof rests on it.
int RankBound(const TCells& Cells);
