#pragma once

#include <array>

// The playing field as plain numbers: cell indices, tile values and the home
// layout. Nothing here knows a window, so the rules and the solver share it.

constexpr int CellCount = 31;
constexpr int TileCount = 28;
constexpr int EmptyCell = -1;
constexpr int FirstReserveCell = 29;
constexpr int RowPitch = 50;

// Values of cells 1..31; element 0 is unused so that indices match cell numbers.
using TCells = std::array<int, CellCount + 1>;

struct TPlace {
    int X = 0;
    int Y = 0;
};

constexpr bool InRange(int V, int Low, int High)
{
    return Low <= V && V <= High;
}

// Pips of the left half plus pips of the right half; -1 for an empty cell.
constexpr int PipSum(int Value)
{
    return Value / 10 + Value % 10;
}

// Client position of cell 1..31 in the home layout.
TPlace HomePlace(int Cell);

// Home tile of cell 1..28; EmptyCell for the reserve cells.
int HomeValue(int Cell);

// Every tile at home and the reserve cells empty.
TCells HomeCells();

// The cell directly above Cell (same X, one row higher), or -1 for the top row
// and the reserve cells.
int CellAbove(int Cell);
