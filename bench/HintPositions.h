#pragma once

#include "Deal.h"
#include "Layout.h"
#include "MoveRule.h"
#include "TSolver.h"

#include <cstdint>
#include <utility>
#include <vector>

// The positions a hint is timed on: those a player meets along random play
// of a deal and along its shortest win, each with the deal it came from.
struct THintPosition {
    TCells Cells;
    TCells Deal;
};

namespace HintPositions {

// SplitMix64, written out so that the set is the same on every machine.
class TMoveDraw {
  public:
    explicit TMoveDraw(std::uint64_t Seed) : State(Seed) {}
    std::size_t Below(std::size_t Count)
    {
        State += 0x9E3779B97F4A7C15u;
        std::uint64_t z = State;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return static_cast<std::size_t>((z ^ (z >> 31)) % Count);
    }

  private:
    std::uint64_t State;
};

inline std::vector<TMove> LegalMoves(const TCells& Cells)
{
    std::vector<TMove> moves;
    for (int s = 1; s <= CellCount; ++s)
        for (int t = 1; t <= CellCount; ++t)
            if (MoveLegal(Cells, s, t)) moves.push_back({s, t});
    return moves;
}

} // namespace HintPositions

// For each of Deals seeded deals: every Every-th position of RandomMoves
// random legal moves from the deal, and every Every-th position along the
// solver's shortest win of the deal (the deal itself included once).
inline std::vector<THintPosition> HintPositionSet(std::uint32_t Deals, int RandomMoves, int Every)
{
    std::vector<THintPosition> set;
    for (std::uint32_t seed = 1; seed <= Deals; ++seed) {
        const TCells deal = SeededDeal(seed);
        set.push_back({deal, deal});
        HintPositions::TMoveDraw draw(seed);
        TCells cells = deal;
        for (int n = 1; n <= RandomMoves; ++n) {
            const std::vector<TMove> moves = HintPositions::LegalMoves(cells);
            if (moves.empty()) break;
            const TMove m = moves[draw.Below(moves.size())];
            std::swap(cells[m.Source], cells[m.Target]);
            if (n % Every == 0) set.push_back({cells, deal});
        }
        const TSolution win = Solve(deal);
        if (win.Verdict != TVerdict::Solved) continue;
        cells = deal;
        for (std::size_t n = 0; n + 1 < win.Moves.size(); ++n) {
            std::swap(cells[win.Moves[n].Source], cells[win.Moves[n].Target]);
            if ((n + 1) % Every == 0) set.push_back({cells, deal});
        }
    }
    return set;
}

// The position Moves random legal moves from the deal of Seed, Moves drawn
// from 10..50 by the same draw: a position a player may meet in play, away
// from the solver's own line.
inline THintPosition RandomPlayPosition(std::uint32_t Seed)
{
    const TCells deal = SeededDeal(Seed);
    HintPositions::TMoveDraw draw(0x5EED0000ull + Seed);
    const int moves = 10 + static_cast<int>(draw.Below(41));
    TCells cells = deal;
    for (int n = 0; n < moves; ++n) {
        const std::vector<TMove> legal = HintPositions::LegalMoves(cells);
        if (legal.empty()) break;
        const TMove m = legal[draw.Below(legal.size())];
        std::swap(cells[m.Source], cells[m.Target]);
    }
    return {cells, deal};
}
