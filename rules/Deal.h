#pragma once

#include "Layout.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

// The draw of the deal, j uniform in 1..28, from arithmetic written out here
// rather than a standard library's distribution, whose algorithm differs
// between libraries: so a seed names one deal on every machine. The words come
// from SplitMix64; j is the top five bits, redrawn when they exceed 27.
class TDealDraw {
  public:
    explicit TDealDraw(std::uint64_t Seed) : State(Seed) {}

    int operator()()
    {
        for (;;) {
            const int r = static_cast<int>(NextWord() >> 59);
            if (r < TileCount) return 1 + r;
        }
    }

  private:
    std::uint64_t State;

    std::uint64_t NextWord()
    {
        State += 0x9E3779B97F4A7C15u;
        std::uint64_t z = State;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
};

// The deal: 1000 exchanges of cell 1 with a cell drawn from 1..28 by Draw.
// The reserve cells take no part.
template <class TDrawCell> void DealCells(TCells& Cells, TDrawCell&& Draw)
{
    for (int n = 0; n < 1000; ++n)
        std::swap(Cells[1], Cells[Draw()]);
}

// The deal a seed stands for: tools and tests name deals by their seeds, and
// the game deals the same way from a seed taken from the clock.
inline TCells SeededDeal(std::uint64_t Seed)
{
    TCells cells = HomeCells();
    DealCells(cells, TDealDraw(Seed));
    return cells;
}

// The deals a player can name, read out and share: seeds 1 to 999 999 999.
constexpr std::uint64_t LastDealNumber = 999'999'999;

// A deal number from the clock, as New takes one for every deal.
inline std::uint64_t ClockDealNumber()
{
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return static_cast<std::uint64_t>(ticks) % LastDealNumber + 1;
}

// The deal number a player typed, with spaces between groups of digits as
// it is often written; nothing when the text names no deal.
inline std::optional<std::uint64_t> ParseDealNumber(std::string_view Text)
{
    std::uint64_t number = 0;
    bool digits = false;
    for (const char c : Text) {
        if (c == ' ') continue;
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
        if (number > LastDealNumber) return std::nullopt;
        digits = true;
    }
    if (!digits || number == 0) return std::nullopt;
    return number;
}
