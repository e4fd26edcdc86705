#include "Art.h"
#include "PixelArt.h"

#include <Colors.h>

#include <algorithm>

namespace {

constexpr int Size = 16;

// The tile stands on end: two halves of seven rows, one above the other,
// with the middle line between them and the last row left free.
constexpr int TileLeft = 4;
constexpr int TileRight = 11;
constexpr int TileTop = 0;
constexpr int MiddleRow = 7;
constexpr int TileBottom = 14;

// At one pixel for one the corners are cut off, so that the tile reads as
// rounded; at a larger scale they are rounded with that pixel's radius.
TInside Tile(int Scale)
{
    return [Scale](int X, int Y) {
        const double x = (X + 0.5) / Scale;
        const double y = (Y + 0.5) / Scale;
        if (x < TileLeft || x > TileRight + 1 || y < TileTop || y > TileBottom + 1) return false;
        if (Scale == 1) {
            const bool sideColumn = X == TileLeft || X == TileRight;
            const bool endRow = Y == TileTop || Y == TileBottom;
            return !(sideColumn && endRow);
        }
        const double cx = std::clamp(x, TileLeft + 1.0, TileRight + 0.0);
        const double cy = std::clamp(y, TileTop + 1.0, TileBottom + 0.0);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 1.0;
    };
}

// Six pips in two columns of three, the rows one pixel apart; at a larger
// scale each is a disc as wide as the pixel it stands for.
void PaintSix(QImage& Icon, int HalfTop, int Scale)
{
    for (int row = 0; row < 3; ++row)
        for (int px : {TileLeft + 2, TileRight - 2}) {
            const double cx = (px + 0.5) * Scale;
            const double cy = (HalfTop + 1 + 2 * row + 0.5) * Scale;
            for (int y = (HalfTop + 1 + 2 * row) * Scale - 1; y <= (HalfTop + 2 + 2 * row) * Scale;
                 ++y)
                for (int x = px * Scale - 1; x <= (px + 1) * Scale; ++x) {
                    const double dx = x + 0.5 - cx;
                    const double dy = y + 0.5 - cy;
                    if (Scale == 1 ? (dx == 0 && dy == 0)
                                   : dx * dx + dy * dy <= 0.36 * Scale * Scale)
                        Icon.setPixel(x, y, ToRgb(clBlack));
                }
        }
}

} // namespace

QImage DrawWindowIcon(int Scale)
{
    QImage icon(Size * Scale, Size * Scale, QImage::Format_ARGB32);
    icon.fill(Transparent);
    Paint(icon, Tile(Scale), ToRgb(clWhite));
    for (int x = TileLeft * Scale; x < (TileRight + 1) * Scale; ++x)
        for (int y = MiddleRow * Scale; y < (MiddleRow + 1) * Scale; ++y)
            if (qAlpha(icon.pixel(x, y)) != 0) icon.setPixel(x, y, ToRgb(clBlack));
    PaintSix(icon, TileTop, Scale);
    PaintSix(icon, MiddleRow + 1, Scale);
    return icon;
}
