#include "TReach.h"

#include "HomeTable.h"
#include "Kinds.h"
#include "MoveRule.h"

#include <bit>

namespace {

using TMask = std::uint32_t;

constexpr TMask Bit(int Cell)
{
    return TMask{1} << (Cell - 1);
}

// The rule as a table, asked of the rule itself: for each target cell, the
// cell its rule looks at (the cell above, or the reserve cell it waits for;
// 0 for none) and, for each tile or emptiness there, the tiles it takes.
struct TRuleTable {
    std::array<int, CellCount + 1> Look{};
    // The cells that look at each cell.
    std::array<TMask, CellCount + 1> Watchers{};
    // [target][home cell of the tile looked at, 0 for empty] -> mask of home cells taken
    std::array<std::array<TMask, TileCount + 1>, CellCount + 1> Takes{};

    static const TRuleTable& Get()
    {
        static const TRuleTable table = [] {
            TRuleTable t;
            const THomeTable& homes = THomeTable::Get();
            for (int c = 1; c <= CellCount; ++c) {
                t.Look[c] = std::max(CellAbove(c), 0);
                TCells empty = HomeCells();
                for (int d = 1; d <= CellCount; ++d)
                    empty[d] = EmptyCell;
                const int waits = ::Takes(empty, c).WaitsFor;
                if (waits != 0) t.Look[c] = waits;
                if (t.Look[c] != 0) t.Watchers[t.Look[c]] |= Bit(c);
                for (int u = 0; u <= TileCount; ++u) {
                    TCells cells = empty;
                    if (t.Look[c] != 0) cells[t.Look[c]] = u == 0 ? EmptyCell : homes.Value[u];
                    const TTakes takes = ::Takes(cells, c);
                    for (int v = 1; v <= TileCount; ++v) {
                        if (takes.Accepts(homes.Value[v])) t.Takes[c][u] |= Bit(v);
                    }
                }
            }
            return t;
        }();
        return table;
    }
};

} // namespace

TReach::TReach(const TCells& Cells)
{
    const THomeTable& homes = THomeTable::Get();
    const TRuleTable& rule = TRuleTable::Get();
    TMask empty = 0;
    // The tiles that may stand in each cell: Reach turned about.
    std::array<TMask, CellCount + 1> standers{};
    for (int c = 1; c <= CellCount; ++c) {
        if (Cells[c] < 0) {
            empty |= Bit(c);
            continue;
        }
        const int t = homes.Cell[Cells[c]];
        Reach[t] = Bit(c);
        standers[c] = Bit(t);
    }
    constexpr TMask allTiles = (TMask{1} << TileCount) - 1;
    TMask home = 0;
    for (int t = 1; t <= TileCount; ++t)
        home |= Reach[t] & Bit(t) ? Bit(t) : 0;
    // Each empty cell is looked at again only when what it may take can have
    // grown: it has just become one that may be empty, or what may stand where
    // it looks has grown.
    TMask dirty = empty;
    while (dirty != 0 && home != allTiles) {
        const int c = std::countr_zero(dirty) + 1;
        dirty &= dirty - 1;
        const int look = rule.Look[c];
        TMask takes = look == 0 || (empty & Bit(look)) ? rule.Takes[c][0] : 0;
        if (look != 0) {
            for (TMask u = standers[look]; u != 0; u &= u - 1)
                takes |= rule.Takes[c][std::countr_zero(u) + 1];
        }
        takes &= ~standers[c];
        if (takes == 0) continue;
        standers[c] |= takes;
        dirty |= rule.Watchers[c] & empty;
        if (c <= TileCount && (takes & Bit(c))) home |= Bit(c);
        for (TMask k = takes; k != 0; k &= k - 1) {
            const int t = std::countr_zero(k) + 1;
            // The tile may move, so it may leave every cell it may stand in.
            Reach[t] |= Bit(c);
            const TMask freed = Reach[t] & ~empty;
            if (freed == 0) continue;
            empty |= freed;
            dirty |= freed;
            for (TMask f = freed; f != 0; f &= f - 1)
                dirty |= rule.Watchers[std::countr_zero(f) + 1] & empty;
        }
    }
    Stuck = allTiles & ~home;
}

bool TReach::LostOverKinds() const
{
    // Stuck is set only when the fixed point ran to its end, so Reach is whole.
    const THomeTable& homes = THomeTable::Get();
    for (TMask m = Stuck; m != 0; m &= m - 1) {
        const int h = std::countr_zero(m) + 1;
        const int kind = KindOf(homes.Value[h]);
        bool reached = false;
        for (int u = 1; u <= TileCount && !reached; ++u)
            reached = KindOf(homes.Value[u]) == kind && (Reach[u] & Bit(h));
        if (!reached) return true;
    }
    return false;
}

bool ReachShowsLost(const TCells& Cells)
{
    return TReach(Cells).Lost();
}
