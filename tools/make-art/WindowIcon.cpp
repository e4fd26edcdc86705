#include "Art.h"
#include "PixelArt.h"

#include <Colors.h>

namespace {

constexpr int Size = 16;

// The tile stands on end: two halves of seven rows, one above the other,
// with the middle line between them and the last row left free.
constexpr int TileLeft = 4;
constexpr int TileRight = 11;
constexpr int TileTop = 0;
constexpr int MiddleRow = 7;
constexpr int TileBottom = 14;

bool InTile(int X, int Y)
{
    if (X < TileLeft || X > TileRight || Y < TileTop || Y > TileBottom) return false;
    // Corners cut off, so that the tile reads as rounded.
    const bool sideColumn = X == TileLeft || X == TileRight;
    const bool endRow = Y == TileTop || Y == TileBottom;
    return !(sideColumn && endRow);
}

// Six pips in two columns of three, the rows one pixel apart.
void PaintSix(QImage& Icon, int HalfTop)
{
    for (int row = 0; row < 3; ++row)
        for (int x : {TileLeft + 2, TileRight - 2})
            Icon.setPixel(x, HalfTop + 1 + 2 * row, ToRgb(clBlack));
}

} // namespace

QImage DrawWindowIcon()
{
    QImage icon(Size, Size, QImage::Format_ARGB32);
    icon.fill(Transparent);
    Paint(icon, InTile, ToRgb(clWhite));
    for (int x = TileLeft; x <= TileRight; ++x)
        icon.setPixel(x, MiddleRow, ToRgb(clBlack));
    PaintSix(icon, TileTop);
    PaintSix(icon, MiddleRow + 1);
    return icon;
}
