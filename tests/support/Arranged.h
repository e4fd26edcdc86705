#pragma once

#include "Layout.h"

#include <initializer_list>

// A position written as the cells that differ from home.
struct TEdit {
    int Cell;
    int Value;
};

inline TCells Arranged(std::initializer_list<TEdit> Edits)
{
    TCells cells = HomeCells();
    for (const TEdit& e : Edits)
        cells[e.Cell] = e.Value;
    return cells;
}
