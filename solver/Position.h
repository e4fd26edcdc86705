#pragma once

#include "Layout.h"

#include <optional>
#include <string>
#include <vector>

// Checks and conversions for positions that come from outside the search: a
// position is the values of cells 1..31, the 28 tiles once each and three empty.

// What is wrong with Values as a position, or nothing when it is one.
std::optional<std::string> PositionError(const std::vector<int>& Values);

// The cells holding Values (cells 1..31); Values must pass PositionError.
TCells CellsFromValues(const std::vector<int>& Values);

// The values of cells 1..31, as PositionError and CellsFromValues take them;
// the tests' way from a board to the solver's input.
std::vector<int> ValuesFromCells(const TCells& Cells);

// True for the 28 values 10a + b with 6 >= a >= b >= 0.
bool IsTile(int Value);
