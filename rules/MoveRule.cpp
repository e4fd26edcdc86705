#include "MoveRule.h"

bool PlacementAllowed(const TCells& Cells, int Source, int Target)
{
    const int v = Cells[Source];
    switch (Target) {
    case 29: return v == 0;
    case 30: return v == 11 && Cells[29] == 0;
    case 31: return v == 22 && Cells[30] == 11;
    default: break;
    }
    if (InRange(Target, 1, 7)) return v / 10 == 6 && v % 10 == 7 - Target;
    // The cell above and the pip sums come from plain values rather than the
    // board's FindCell and cells' PipSum, so that the solver asks this same rule
    // without a board; the board's test shows the two agree.
    // Nothing goes below an empty cell: its pip sum, -1, is no tile's sum plus one.
    return PipSum(Cells[CellAbove(Target)]) == PipSum(v) + 1;
}

bool IsSolved(const TCells& Cells)
{
    for (int c = 1; c < FirstReserveCell; ++c) {
        if (Cells[c] != HomeValue(c)) return false;
    }
    return true;
}
