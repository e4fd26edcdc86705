#include "TDetourGraph.h"

#include "HomeTable.h"
#include "MoveRule.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

bool AtMostOne(std::uint32_t Mask)
{
    return (Mask & (Mask - 1)) == 0;
}

using THomeMask = std::uint32_t; // bit h - 1 for the tile whose home is cell h

// The tiles of each pip sum.
const std::array<THomeMask, 13>& SumTiles()
{
    static const std::array<THomeMask, 13> tiles = [] {
        std::array<THomeMask, 13> t{};
        for (int c = 1; c <= TileCount; ++c)
            t[static_cast<std::size_t>(PipSum(HomeValue(c)))] |= THomeMask{1} << (c - 1);
        return t;
    }();
    return tiles;
}

} // namespace

TDetourGraph::TDetourGraph(const TCells& Cells, bool Waits)
{
    const THomeTable& homes = THomeTable::Get();
    std::array<std::int8_t, TileCount + 1> cellOf{};
    THomeMask away = 0;
    // The tiles that wait for the cell above their home to hold their sum
    // plus one: the cell of the tile, and that cell above.
    struct TWaiting {
        std::int8_t Cell, Above;
    };
    std::array<TWaiting, TileCount> waiting; // unset past waitingCount
    int waitingCount = 0;
    // A full triangle lets only 0|0 move, into the reserve, from where it has
    // to move again.
    const bool full =
        Cells[FirstReserveCell] < 0 && Cells[FirstReserveCell + 1] < 0 && Cells[CellCount] < 0;
    for (int c = 1; c <= CellCount; ++c) {
        if (Cells[c] < 0) continue;
        const int home = homes.Cell[Cells[c]];
        cellOf[home] = static_cast<std::int8_t>(c);
        if (home == c) continue;
        away |= THomeMask{1} << (home - 1);
        ++Count;
        const TMask self = TMask{1} << (c - 1);
        Graph.Alive |= self;
        const auto edge = [&](int Cell) {
            Graph.Out[c - 1] |= TMask{1} << (Cell - 1);
            Graph.In[Cell - 1] |= self;
        };
        if (Cells[home] >= 0) edge(home);
        if (full && Cells[c] == ReserveTiles[0]) edge(c);
        const int above = homes.Above[home];
        if (above == 0) continue;
        if (Cells[above] >= 0 && homes.Sum[Cells[above]] == homes.Sum[Cells[c]] + 1) continue;
        if (Cells[above] >= 0) edge(above);
        waiting[static_cast<std::size_t>(waitingCount++)] = {static_cast<std::int8_t>(c),
                                                             static_cast<std::int8_t>(above)};
    }
    // The cell above must hold that sum by then: its home tile, come home
    // first, or another tile of the sum, which moves there and on again. When
    // the home tile is alone in its sum, as 1|0 is, it has to come first; when
    // all the others stand at home, it has to unless one of them leaves home
    // and comes back, two moves more.
    for (int i = 0; i < waitingCount; ++i) {
        const auto [c, above] = waiting[static_cast<std::size_t>(i)];
        // Over kinds a home may have no tile of its own on the board: then
        // nothing has to come first, and leaving the wait out keeps the bound low.
        if (cellOf[above] == 0) continue;
        const THomeMask others = SumTiles()[static_cast<std::size_t>(homes.Sum[Cells[c]] + 1)] &
                                 ~(THomeMask{1} << (above - 1));
        if (others == 0) {
            Graph.Out[c - 1] |= TMask{1} << (cellOf[above] - 1);
            Graph.In[cellOf[above] - 1] |= TMask{1} << (c - 1);
        } else if (Waits && (others & away) == 0) {
            Unless[UnlessCount++] = {c, cellOf[above]};
        }
    }
    if (full && Count > 0 && cellOf[homes.Cell[ReserveTiles[0]]] == homes.Cell[ReserveTiles[0]]) {
        Extra = 2;
    }
}

int TDetourGraph::MinDetours() const
{
    if (UnlessCount == 0) return Solve(Graph);
    TGraph all = Graph;
    for (int i = 0; i < UnlessCount; ++i) {
        const auto [from, to] = Unless[static_cast<std::size_t>(i)];
        all.Out[from - 1] |= TMask{1} << (to - 1);
        all.In[to - 1] |= TMask{1} << (from - 1);
    }
    const int with = Solve(all);
    // Each edge adds at most one; past two, leaving them out may cost less.
    if (UnlessCount <= 2) return with;
    return std::min(with, Solve(Graph) + 2);
}

// Exact, by the usual reductions and branching. A tile with no edge in or no
// edge out lies on no cycle; a tile with an edge to itself must be cut; a tile
// with one edge in (or out) need never be cut, since cutting its only
// neighbour there meets the same cycles, so it is bypassed. What remains has
// two edges in and two out everywhere and is small.
int TDetourGraph::Solve(TGraph G)
{
    int cut = 0;
    const auto remove = [&G](int V) { G.Alive &= ~(TMask{1} << V); };
    for (bool changed = true; changed;) {
        changed = false;
        for (TMask m = G.Alive; m != 0; m &= m - 1) {
            const int v = std::countr_zero(m);
            const TMask bit = TMask{1} << v;
            if (!(G.Alive & bit)) continue;
            const TMask out = G.Out[v] & G.Alive;
            const TMask in = G.In[v] & G.Alive;
            if (out & bit) {
                ++cut;
            } else if (out == 0 || in == 0) {
            } else if (AtMostOne(in)) {
                const int u = std::countr_zero(in);
                G.Out[u] = (G.Out[u] & ~bit) | out;
                for (TMask k = out; k != 0; k &= k - 1) {
                    const int w = std::countr_zero(k);
                    G.In[w] = (G.In[w] & ~bit) | in;
                }
            } else if (AtMostOne(out)) {
                const int w = std::countr_zero(out);
                G.In[w] = (G.In[w] & ~bit) | in;
                for (TMask k = in; k != 0; k &= k - 1) {
                    const int u = std::countr_zero(k);
                    G.Out[u] = (G.Out[u] & ~bit) | out;
                }
            } else {
                continue;
            }
            remove(v);
            changed = true;
        }
    }
    if (G.Alive == 0) return cut;

    const int v = std::countr_zero(G.Alive);
    const TMask bit = TMask{1} << v;
    TGraph kept = G;
    remove(v);
    const int withCut = 1 + Solve(G);
    // Keeping v: every path through it becomes an edge.
    const TMask out = kept.Out[v] & kept.Alive;
    const TMask in = kept.In[v] & kept.Alive;
    for (TMask k = in; k != 0; k &= k - 1) {
        const int u = std::countr_zero(k);
        kept.Out[u] = (kept.Out[u] & ~bit) | out;
    }
    for (TMask k = out; k != 0; k &= k - 1) {
        const int w = std::countr_zero(k);
        kept.In[w] = (kept.In[w] & ~bit) | in;
    }
    kept.Alive &= ~bit;
    return cut + std::min(withCut, Solve(kept));
}

int LowerBound(const TCells& Cells)
{
    const TDetourGraph graph(Cells, true);
    return graph.Misplaced() + graph.MinDetours() + graph.ReserveTrips();
}

int RankBound(const TCells& Cells)
{
    const TDetourGraph graph(Cells, false);
    return graph.Misplaced() + graph.MinDetours() + graph.ReserveTrips();
}
