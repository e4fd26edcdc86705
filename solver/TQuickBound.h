#pragma once

#include "Layout.h"

#include <array>
#include <cstdint>

// A weaker lower bound than LowerBound's that rates a position one move away
// in constant time, for the search to pass over most moves before it asks the
// rule and the full bound. Every tile away from home moves at least once. Some
// must move at least twice:
// - a tile directly above its own home cell, which it cannot enter from there,
//   since the cell above the target would then hold the tile itself;
// - in every closed cycle of tiles standing on one another's homes, the first
//   of them to move, since its home is still taken; a cycle that holds a tile
//   of the first kind is already paid for by it.
// These are cycles of the graph of TDetourGraph, so the bound never exceeds
// LowerBound.
class TQuickBound {
  public:
    explicit TQuickBound(const TCells& Cells);

    int Value() const { return Moves; }

    // The bound after the tile in Source has gone to the empty cell Target.
    int AfterMove(int Source, int Target) const;

  private:
    enum : std::uint8_t {
        Forced = 1,     // the tile stands directly above its home
        ChainForced = 2 // its cycle, or its path from here on, holds a forced tile
    };

    // Home cell of the tile in each cell; 0 for an empty cell.
    std::array<std::int8_t, CellCount + 1> Home{};
    // For a tile away from home, the empty cell that ends its chain of homes,
    // or 0 when the chain closes into a cycle.
    std::array<std::int8_t, CellCount + 1> End{};
    std::array<std::uint8_t, CellCount + 1> Flags{};
    const std::int8_t* Above = nullptr;
    int Moves = 0;
};

inline int TQuickBound::AfterMove(int Source, int Target) const
{
    const int home = Home[Source];
    const int wasForced = Flags[Source] & Forced;
    if (home == Target) return Moves - 1 - wasForced;
    const int nowForced = Above[home] == Target ? 1 : 0;
    if (home == Source) return Moves + 1 + nowForced;
    int change = nowForced - wasForced;
    if (End[Source] == 0) {
        // Leaving a cycle opens it.
        if (!(Flags[Source] & ChainForced)) --change;
    } else if (End[Source] == Target) {
        // The path from Source into Target closes into a cycle through the
        // tile's home and Target.
        const bool forced = nowForced || (Flags[home] & ChainForced);
        if (!forced) ++change;
    }
    return Moves + change;
}
