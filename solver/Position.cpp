/*
 * Checks a list of cell values from outside and converts it to and from the board's cells.
 * PositionError reports the first fault it meets: the length, then cell by cell, then the number
 * of empty cells. CellsFromValues repeats none of this, so the check must come first.
 */
#include "Position.h"

#include "HomeTable.h"

#include <array>

namespace {

constexpr int ValueLimit = THomeTable::ValueLimit;

std::string TileName(int Tile)
{
    return std::to_string(Tile / 10) + "|" + std::to_string(Tile % 10) + " (" +
           std::to_string(Tile) + ")";
}

} // namespace

bool IsTile(int Value)
{
    // The range test guards the index; 12 passes it but has no home cell, as that tile is written
    // 21.
    return InRange(Value, 0, ValueLimit - 1) && THomeTable::Get().Cell[Value] > 0;
}

std::optional<std::string> PositionError(const std::vector<int>& Values)
{
    if (Values.size() != CellCount) {
        return "expected " + std::to_string(CellCount) + " values (cells 1.." +
               std::to_string(CellCount) + "), got " + std::to_string(Values.size());
    }
    std::array<int, ValueLimit> cellOf{};
    int empty = 0;
    for (int c = 1; c <= CellCount; ++c) {
        const int v = Values[c - 1];
        if (v == EmptyCell) {
            ++empty;
            continue;
        }
        if (!IsTile(v)) {
            return "cell " + std::to_string(c) + " holds " + std::to_string(v) +
                   ", which is no tile (a tile is 10a+b with 6 >= a >= b >= 0; -1 is empty)";
        }
        if (cellOf[v] != 0) {
            return "tile " + TileName(v) + " appears twice, in cells " + std::to_string(cellOf[v]) +
                   " and " + std::to_string(c);
        }
        cellOf[v] = c;
    }
    // The tiles found are all different here, so three empty cells mean all 28 are present; with
    // four, the one missing tile is named.
    if (empty != CellCount - TileCount) {
        std::string missing;
        for (int c = 1; c <= TileCount; ++c) {
            if (cellOf[HomeValue(c)] == 0)
                missing += (missing.empty() ? "" : ", ") + TileName(HomeValue(c));
        }
        return std::to_string(empty) + " empty cells, expected exactly " +
               std::to_string(CellCount - TileCount) + " (missing: " + missing + ")";
    }
    return std::nullopt;
}

TCells CellsFromValues(const std::vector<int>& Values)
{
    TCells cells{};
    for (int c = 1; c <= CellCount; ++c)
        cells[c] = Values[c - 1];
    return cells;
}

std::vector<int> ValuesFromCells(const TCells& Cells)
{
    // Index 0 is no cell and is left out.
    return std::vector<int>(Cells.begin() + 1, Cells.end());
}
