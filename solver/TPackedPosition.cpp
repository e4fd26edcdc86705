/*
 * Packs the cells into the three words and back, storing home cells rather than tile values so
 * that 0 can mean empty although the tile 0|0 has the value 0.
 */
#include "TPackedPosition.h"

#include "HomeTable.h"

TPackedPosition Pack(const TCells& Cells)
{
    using namespace PackedField;
    const THomeTable& homes = THomeTable::Get();
    TPackedPosition position;
    for (int c = 1; c <= CellCount; ++c) {
        if (Cells[c] < 0) continue;
        // Cell 13, for example, goes to word 1 at shift 0.
        position.Words[Word(c)] |= static_cast<std::uint64_t>(homes.Cell[Cells[c]]) << Shift(c);
    }
    return position;
}

TCells Unpack(const TPackedPosition& Position)
{
    using namespace PackedField;
    const THomeTable& homes = THomeTable::Get();
    TCells cells{};
    for (int c = 1; c <= CellCount; ++c) {
        const int home = static_cast<int>((Position.Words[Word(c)] >> Shift(c)) & Mask);
        cells[c] = home == 0 ? EmptyCell : homes.Value[home];
    }
    return cells;
}
