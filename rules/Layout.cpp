/*
 * Computes the home layout once, on first use, into a constant table that the lookups below index
 * directly by cell number, so callers must pass a cell within the table.
 */
#include "Layout.h"

namespace {

struct THome {
    std::array<TPlace, CellCount + 1> Places{};
    TCells Values{};
    std::array<int, CellCount + 1> Above{};
};

THome MakeHome()
{
    THome home;
    int i = 1;
    for (int n = 6; n >= 0; --n) {
        for (int k = n; k >= 0; --k, ++i) {
            // Rows shrink from the left: cell 1 holds 66 at (10, 20), cell 8 holds 55 at (100,
            // 70), directly below cell 2.
            home.Places[i] = {10 + 90 * (6 - k), 20 + 50 * (6 - n)};
            home.Values[i] = 10 * n + k;
        }
    }
    for (; i <= CellCount; ++i) {
        home.Places[i] = {10 + 90 * (i - FirstReserveCell), 320};
        home.Values[i] = EmptyCell;
    }
    for (int c = 1; c <= CellCount; ++c) {
        home.Above[c] = -1;
        // Cells 1 to 7 form the top row; each later row lies within the columns of the one above,
        // so the search finds a match.
        if (c >= 8 && c < FirstReserveCell) {
            for (int a = 1; a <= CellCount; ++a) {
                if (home.Places[a].X == home.Places[c].X &&
                    home.Places[a].Y == home.Places[c].Y - RowPitch) {
                    home.Above[c] = a;
                    break;
                }
            }
        }
    }
    return home;
}

const THome& Home()
{
    static const THome home = MakeHome();
    return home;
}

} // namespace

TPlace HomePlace(int Cell)
{
    return Home().Places[Cell];
}

int HomeValue(int Cell)
{
    return Home().Values[Cell];
}

TCells HomeCells()
{
    return Home().Values;
}

int CellAbove(int Cell)
{
    return Home().Above[Cell];
}
