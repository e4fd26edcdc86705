#pragma once

// The diagonal cross-hatch's 8 x 8 tile as the screen shows it, repeating from
// the canvas origin.
inline bool OnHatchTile(int X, int Y)
{
    static const char* const tile[8] = {
        "X......X", //
        ".X....X.", //
        "..X..X..", //
        "...XX...", //
        "...XX...", //
        "..X..X..", //
        ".X....X.", //
        "X......X", //
    };
    return tile[Y & 7][X & 7] == 'X';
}
