#include "TBoard.h"

#include "Deal.h"
#include "MoveRule.h"

#include <utility>

void TBoard::Init(TCanvas* ACanvas)
{
    for (int i = 1; i <= CellCount; ++i)
        Cells[i].Init(ACanvas);
}

void TBoard::Reset()
{
    for (int i = 1; i <= CellCount; ++i) {
        const TPlace place = HomePlace(i);
        Cells[i].Place(place.X, place.Y);
        Cells[i].Value = HomeValue(i);
    }
}

void TBoard::Shuffle()
{
    // Reseeded from the clock for every deal.
    ShuffleNumber(ClockDealNumber());
}

void TBoard::ShuffleNumber(std::uint64_t Number)
{
    Shuffle(TDealDraw(Number));
    DealNumber = Number;
}

void TBoard::Shuffle(const TDraw& Draw)
{
    TCells cells = Values();
    DealCells(cells, Draw);
    for (int i = 1; i <= CellCount; ++i) {
        Cells[i].Value = cells[i];
        Deal[i] = cells[i];
    }
    DealNumber = 0;
}

void TBoard::RestoreDeal()
{
    for (int i = 1; i <= CellCount; ++i)
        Cells[i].Value = Deal[i];
}

bool TBoard::Solved() const
{
    return IsSolved(Values());
}

int TBoard::CellAt(int PX, int PY) const
{
    for (int i = 1; i <= CellCount; ++i) {
        if (Cells[i].Contains(PX, PY)) return i;
    }
    return -1;
}

int TBoard::FindCell(int AX, int AY) const
{
    // Matches only the exact point a cell was placed at, whereas CellAt accepts its whole hit box.
    for (int i = 1; i <= CellCount; ++i) {
        if (Cells[i].GetX() == AX && Cells[i].GetY() == AY) return i;
    }
    return -1;
}

void TBoard::ShowAll()
{
    for (int i = 1; i <= CellCount; ++i)
        Cells[i].Show();
}

void TBoard::DrawAll()
{
    for (int i = 1; i <= CellCount; ++i)
        Cells[i].Draw();
}

void TBoard::Exchange(int A, int B)
{
    std::swap(Cells[A].Value, Cells[B].Value);
    Cells[A].Show();
    Cells[B].Show();
}

TCells TBoard::Values() const
{
    TCells cells{};
    for (int i = 1; i <= CellCount; ++i)
        cells[i] = Cells[i].Value;
    return cells;
}
