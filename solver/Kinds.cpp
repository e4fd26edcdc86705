#include "Kinds.h"

#include "HomeTable.h"
#include "MoveRule.h"

#include <array>
#include <vector>

namespace {

// Pip sums end at 12, so kinds from 100 up never meet one: 1|1 gets 111, not 2.
constexpr int OwnKind = 100;

struct TKinds {
    std::array<int, THomeTable::ValueLimit> Kind{};
    // The tiles of each tile's kind, in the order of their home cells.
    std::array<std::vector<int>, THomeTable::ValueLimit> Members;
};

const TKinds& Kinds()
{
    static const TKinds kinds = [] {
        TKinds k;
        for (int c = 1; c <= TileCount; ++c)
            k.Kind[HomeValue(c)] = PipSum(HomeValue(c));
        // The top row is the part of the triangle with no cell above.
        for (int c = 1; c <= TileCount; ++c) {
            if (CellAbove(c) < 0) k.Kind[HomeValue(c)] = OwnKind + HomeValue(c);
        }
        // The reserve cells each take one tile, named by the rule.
        for (const int tile : ReserveTiles)
            k.Kind[tile] = OwnKind + tile;
        for (int c = 1; c <= TileCount; ++c) {
            for (int d = 1; d <= TileCount; ++d) {
                if (k.Kind[HomeValue(d)] == k.Kind[HomeValue(c)]) {
                    k.Members[HomeValue(c)].push_back(HomeValue(d));
                }
            }
        }
        return k;
    }();
    return kinds;
}

} // namespace

int KindOf(int Tile)
{
    return Kinds().Kind[Tile];
}

void SortKind(TCells& Cells, int Tile)
{
    const std::vector<int>& members = Kinds().Members[Tile];
    if (members.size() < 2) return;
    const int kind = Kinds().Kind[Tile];
    // Needs each tile on the board at most once: a duplicate could carry next past the end of
    // members.
    std::size_t next = 0;
    for (int c = 1; c <= CellCount; ++c) {
        if (Cells[c] >= 0 && Kinds().Kind[Cells[c]] == kind) Cells[c] = members[next++];
    }
}

void SortKinds(TCells& Cells)
{
    // A kind of several tiles is sorted once for each of them; the repeats change nothing.
    for (int c = 1; c <= TileCount; ++c)
        SortKind(Cells, HomeValue(c));
}
