/*
 * Fills the lookup tables from the layout functions on the first call of Get and hands every later
 * caller the same constant tables.
 */
#include "HomeTable.h"

#include <algorithm>

const THomeTable& THomeTable::Get()
{
    static const THomeTable table = [] {
        THomeTable t;
        for (int c = 1; c <= TileCount; ++c) {
            t.Cell[HomeValue(c)] = static_cast<std::int8_t>(c);
            t.Value[c] = static_cast<std::int8_t>(HomeValue(c));
            t.Sum[HomeValue(c)] = static_cast<std::int8_t>(PipSum(HomeValue(c)));
        }
        for (int c = 1; c <= CellCount; ++c) {
            // A negative answer, no cell above, becomes 0.
            t.Above[c] = static_cast<std::int8_t>(std::max(CellAbove(c), 0));
        }
        return t;
    }();
    return table;
}
