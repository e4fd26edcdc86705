#include "MoveRule.h"

TTakes Takes(const TCells& Cells, int Target)
{
    if (Target >= FirstReserveCell) {
        const int left = Target - 1;
        const bool waits = Target > FirstReserveCell && Cells[left] != ReserveTile(left);
        return {ReserveTile(Target), -1, waits ? left : 0};
    }
    if (InRange(Target, 1, 7)) return {60 + 7 - Target, -1, 0};
    // The cell above and the pip sums come from plain values rather than the
    // board's FindCell and cells' PipSum, so that the solver asks this same rule
    // without a board; the board's test shows the two agree.
    // Nothing goes below an empty cell: its pip sum, -1, is no tile's sum plus one.
    return {EmptyCell, PipSum(Cells[CellAbove(Target)]) - 1, 0};
}

bool PlacementAllowed(const TCells& Cells, int Source, int Target)
{
    return Takes(Cells, Target).Accepts(Cells[Source]);
}

bool IsSolved(const TCells& Cells)
{
    for (int c = 1; c < FirstReserveCell; ++c) {
        if (Cells[c] != HomeValue(c)) return false;
    }
    return true;
}
