#pragma once

#include "Layout.h"

#include <array>
#include <cstdint>

// A position in three machine words: five bits for each cell, holding the home
// cell (1..28) of its tile or 0 for an empty cell, twelve cells to a word. A
// move changes two fields, so the search derives a child's key in a few steps.
struct TPackedPosition {
    std::array<std::uint64_t, 3> Words{};

    bool operator==(const TPackedPosition&) const = default;
};

// Cells must hold tiles and empty cells only.
TPackedPosition Pack(const TCells& Cells);
TCells Unpack(const TPackedPosition& Position);

namespace PackedField {
constexpr int Bits = 5;
constexpr int PerWord = 12;
constexpr std::uint64_t Mask = (1u << Bits) - 1;
inline int Word(int Cell)
{
    return (Cell - 1) / PerWord;
}
inline int Shift(int Cell)
{
    return Bits * ((Cell - 1) % PerWord);
}
} // namespace PackedField

// The position after the tile in Source has gone to the empty cell Target.
inline TPackedPosition AfterMove(TPackedPosition Position, int Source, int Target)
{
    using namespace PackedField;
    std::uint64_t& from = Position.Words[Word(Source)];
    const std::uint64_t tile = (from >> Shift(Source)) & Mask;
    from &= ~(Mask << Shift(Source));
    Position.Words[Word(Target)] |= tile << Shift(Target);
    return Position;
}

inline std::uint64_t Hash(const TPackedPosition& Position)
{
    std::uint64_t h = Position.Words[0] * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 31) ^ Position.Words[1]) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 29) ^ Position.Words[2]) * 0x94D049BB133111EBull;
    return h ^ (h >> 32);
}
