#pragma once

#include "Layout.h"
#include "TDomino.h"

#include <array>
#include <cstdint>
#include <functional>

// The 31 cells at their fixed places and the deal the current game started from.
class TBoard {
  public:
    // Draws j in 1..28 for the deal; tests give their own, the game always reseeds.
    using TDraw = std::function<int()>;

    std::array<int, CellCount + 1> Deal{};
    // The number the deal was dealt from, 0 for a deal given as cells.
    std::uint64_t DealNumber = 0;
    std::array<TDomino, CellCount + 1> Cells{}; // element 0 is unused

    void Init(TCanvas* ACanvas);
    void Reset();
    void Shuffle();
    void Shuffle(const TDraw& Draw);
    void ShuffleNumber(std::uint64_t Number);
    void RestoreDeal();
    bool Solved() const;
    int CellAt(int PX, int PY) const;
    int FindCell(int AX, int AY) const;
    void ShowAll();
    void DrawAll();
    void Exchange(int A, int B);

    TCells Values() const;
};
