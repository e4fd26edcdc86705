#pragma once

#include "Layout.h"

#include <algorithm>
#include <vector>

// The 31 cells hold the 28 tiles once each and three empty cells, in any order.
inline bool IsFullSet(const TCells& Cells)
{
    std::vector<int> values(Cells.begin() + 1, Cells.end());
    std::sort(values.begin(), values.end());
    const TCells home = HomeCells();
    std::vector<int> expected(home.begin() + 1, home.end());
    std::sort(expected.begin(), expected.end());
    return values == expected;
}
