#include "Art.h"
#include "PixelArt.h"

#include <Colors.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// A tile as a block seen at an angle: its face with the pips spans Along (the
// long way, from one half to the other) and Across, and the block is Depth thick.
// Points are pixel centres: (x, y) is the middle of the pixel (x, y).
struct TTileView {
    QPointF Corner;
    QPointF Along;
    QPointF Across;
    QPointF Depth;
    int FirstHalf; // pips of the half at Corner
    int SecondHalf;
    int PipSize; // pixels square
};

// Where the pips of a half stand on a grid of three by three: column across
// the tile, row along it.
std::vector<QPoint> PipGrid(int Pips)
{
    switch (Pips) {
    case 1: return {{1, 1}};
    case 2: return {{0, 0}, {2, 2}};
    case 3: return {{0, 0}, {1, 1}, {2, 2}};
    case 4: return {{0, 0}, {2, 0}, {0, 2}, {2, 2}};
    case 5: return {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}};
    case 6: return {{0, 0}, {0, 1}, {0, 2}, {2, 0}, {2, 1}, {2, 2}};
    default: return {};
    }
}

// The geometry is given at one pixel for one; the icon is drawn at Scale.
void PaintHalf(QImage& Icon, const std::array<QPointF, 4>& Face, int PipSize, double From, int Pips,
               int Scale)
{
    for (const QPoint cell : PipGrid(Pips)) {
        const QPointF centre = OnQuad(Face[0], Face[1], Face[2], Face[3],
                                      From + (1 + cell.y()) * 0.125, (1 + cell.x()) * 0.25);
        // The pip's square, from the same corner as at one pixel for one.
        const int left = static_cast<int>(std::round(centre.x() - (PipSize - 1) / 2.0)) * Scale;
        const int top = static_cast<int>(std::round(centre.y() - (PipSize - 1) / 2.0)) * Scale;
        for (int y = top; y < top + PipSize * Scale; ++y)
            for (int x = left; x < left + PipSize * Scale; ++x)
                Icon.setPixel(x, y, ToRgb(clGray));
    }
}

void PaintEdge(QImage& Icon, const QPointF& A, const QPointF& B, int Scale)
{
    // Corners given on pixel centres keep the lines on whole pixels.
    const QPointF half(0.5, 0.5);
    PaintLine(Icon, (A + half) * Scale, (B + half) * Scale, ToRgb(clGray), Scale);
}

void PaintTile(QImage& Icon, const TTileView& Tile, int Scale)
{
    const std::array<QPointF, 4> face{Tile.Corner, Tile.Corner + Tile.Along,
                                      Tile.Corner + Tile.Along + Tile.Across,
                                      Tile.Corner + Tile.Across};
    std::vector<QPointF> block(face.begin(), face.end());
    for (const QPointF& p : face)
        block.push_back(p + Tile.Depth);
    const std::vector<QPointF> outline = ConvexHull(block);

    std::vector<QPointF> filled;
    for (const QPointF& p : outline)
        filled.push_back((p + QPointF(0.5, 0.5)) * Scale);
    Paint(Icon, ConvexPolygon(filled), ToRgb(clBlack));
    for (std::size_t i = 0; i < outline.size(); ++i)
        PaintEdge(Icon, outline[i], outline[(i + 1) % outline.size()], Scale);
    for (std::size_t i = 0; i < face.size(); ++i)
        PaintEdge(Icon, face[i], face[(i + 1) % face.size()], Scale);
    // The one corner of the face inside the outline is where the two sides
    // seen beside the face meet; their common edge runs from it.
    for (const QPointF& p : face)
        if (std::find(outline.begin(), outline.end(), p) == outline.end())
            PaintEdge(Icon, p, p + Tile.Depth, Scale);
    PaintEdge(Icon, face[0] + Tile.Along / 2, face[3] + Tile.Along / 2, Scale);

    PaintHalf(Icon, face, Tile.PipSize, 0.0, Tile.FirstHalf, Scale);
    PaintHalf(Icon, face, Tile.PipSize, 0.5, Tile.SecondHalf, Scale);
}

} // namespace

QImage DrawProgramIcon(int Scale)
{
    QImage icon(56 * Scale, 38 * Scale, QImage::Format_RGB32);
    icon.fill(ToRgb(clSilver));
    // Lying flat, seen from above and in front.
    PaintTile(icon, {{1, 27}, {19, -6}, {4, 5}, {0, 3}, 2, 1, 1}, Scale);
    // Tilted, resting on one corner.
    PaintTile(icon, {{25, 34}, {6, -22}, {7, 2}, {2, -2}, 5, 3, 1}, Scale);
    // Standing on end.
    PaintTile(icon, {{42, 35}, {0, -24}, {9, 0}, {3, -3}, 6, 6, 2}, Scale);
    return icon;
}
