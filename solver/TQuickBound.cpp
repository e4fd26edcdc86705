#include "TQuickBound.h"

#include "HomeTable.h"

TQuickBound::TQuickBound(const TCells& Cells)
{
    const THomeTable& homes = THomeTable::Get();
    Above = homes.Above.data();
    for (int c = 1; c <= CellCount; ++c) {
        if (Cells[c] < 0) continue;
        const int home = homes.Cell[Cells[c]];
        Home[c] = static_cast<std::int8_t>(home);
        if (home == c) continue;
        ++Moves;
        if (Above[home] == c) {
            Flags[c] = Forced;
            ++Moves;
        }
    }
    // Each home has at most one tile heading for it, so a walk from a tile away
    // from home either comes back to its start, ends in an empty cell, or runs
    // into a path walked before.
    std::array<std::int8_t, CellCount + 1> chain{};
    std::array<bool, CellCount + 1> walked{};
    for (int c = 1; c <= CellCount; ++c) {
        if (Home[c] == 0 || Home[c] == c || walked[c]) continue;
        int length = 0;
        int j = c;
        do {
            chain[length++] = static_cast<std::int8_t>(j);
            walked[j] = true;
            j = Home[j];
        } while (Home[j] != 0 && !walked[j]);

        if (j == c) {
            bool forced = false;
            for (int k = 0; k < length; ++k)
                forced = forced || (Flags[chain[k]] & Forced);
            for (int k = 0; k < length; ++k) {
                End[chain[k]] = 0;
                if (forced) Flags[chain[k]] |= ChainForced;
            }
            if (!forced) ++Moves;
            continue;
        }
        // A path: it ends in the empty cell j, or joins the walked path at j.
        const std::int8_t end = Home[j] == 0 ? static_cast<std::int8_t>(j) : End[j];
        bool forcedAhead = Home[j] != 0 && (Flags[j] & ChainForced);
        for (int k = length - 1; k >= 0; --k) {
            const int cell = chain[k];
            End[cell] = end;
            forcedAhead = forcedAhead || (Flags[cell] & Forced);
            if (forcedAhead) Flags[cell] |= ChainForced;
        }
    }
}
