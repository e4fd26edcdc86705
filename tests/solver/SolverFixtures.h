#pragma once

#include "Arranged.h"
#include "Layout.h"
#include "MoveRule.h"
#include "Position.h"

#include <map>
#include <optional>
#include <random>
#include <vector>

struct TStep {
    int Source, Target;
};

inline std::vector<TStep> LegalMoves(const TCells& Cells)
{
    std::vector<TStep> moves;
    for (int t = 1; t <= CellCount; ++t) {
        for (int s = 1; s <= CellCount; ++s) {
            if (MoveLegal(Cells, s, t)) moves.push_back({s, t});
        }
    }
    return moves;
}

inline TCells Moved(TCells Cells, int Source, int Target)
{
    std::swap(Cells[Source], Cells[Target]);
    return Cells;
}

// A position Steps legal moves before home, walked backwards at random: each
// step takes a tile out of the cell it could legally have moved into.
inline TCells WalkBackFromHome(std::mt19937& Generator, int Steps)
{
    TCells cells = HomeCells();
    for (int n = 0; n < Steps; ++n) {
        std::vector<TCells> before;
        for (int t = 1; t <= CellCount; ++t) {
            if (cells[t] < 0) continue;
            for (int s = 1; s <= CellCount; ++s) {
                if (cells[s] >= 0) continue;
                const TCells q = Moved(cells, t, s);
                if (MoveLegal(q, s, t)) before.push_back(q);
            }
        }
        if (before.empty()) break;
        cells = before[std::uniform_int_distribution<std::size_t>(0, before.size() - 1)(Generator)];
    }
    return cells;
}

// Plain breadth-first search, independent of the solver's packing and bounds.
struct TBreadthFirst {
    std::optional<int> Distance; // to a solved position, when one is reachable
    std::size_t Reached = 0;     // positions seen, the start included
    bool Exhausted = false;      // every reachable position was seen
};

inline TBreadthFirst BreadthFirst(const TCells& Start, std::size_t Limit)
{
    TBreadthFirst result;
    std::map<TCells, int> seen{{Start, 0}};
    std::vector<TCells> level{Start};
    for (int depth = 0; !level.empty(); ++depth) {
        std::vector<TCells> next;
        for (const TCells& c : level) {
            if (IsSolved(c)) {
                result.Distance = depth;
                result.Reached = seen.size();
                return result;
            }
            for (const TStep& m : LegalMoves(c)) {
                const TCells n = Moved(c, m.Source, m.Target);
                if (seen.emplace(n, depth + 1).second) next.push_back(n);
            }
        }
        if (seen.size() > Limit) {
            result.Reached = seen.size();
            return result;
        }
        level = std::move(next);
    }
    result.Reached = seen.size();
    result.Exhausted = true;
    return result;
}
