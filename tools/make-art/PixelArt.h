#pragma once

#include <QImage>
#include <QPointF>

#include <functional>
#include <vector>

// The pictures are 16-colour bitmaps, so every pixel is one exact colour:
// shapes are decided per pixel centre, never blended.

constexpr QRgb Transparent = 0x00000000u;

// Whether the pixel at (X, Y) belongs to a shape.
using TInside = std::function<bool(int X, int Y)>;

// A pixel-exact region of an image's size, for shapes that are cut and
// combined before they are coloured.
class TRegion {
  public:
    TRegion(int Width, int Height);
    static TRegion Of(int Width, int Height, const TInside& Inside);

    bool Contains(int X, int Y) const;
    void Add(int X, int Y);

    // The pixels whose four neighbours all belong too; with a depth, those
    // whose neighbours that many pixels away each way all belong.
    TRegion Interior(int Depth = 1) const;
    // The pixels with a neighbour outside: the outline, Depth pixels wide.
    TRegion Edge(int Depth = 1) const;
    TRegion Without(const TRegion& Other) const;

  private:
    int W;
    int H;
    std::vector<bool> Pixels;
};

void Paint(QImage& Image, const TInside& Inside, QRgb Colour);
void Paint(QImage& Image, const TRegion& Region, QRgb Colour);
// The shape's outline in Edge, Width pixels wide, the rest of it in Fill.
void PaintOutlined(QImage& Image, const TInside& Inside, QRgb Edge, QRgb Fill, int Width = 1);

// A convex polygon with its corners in order, in pixel coordinates
// (the pixel (x, y) covers x..x+1 by y..y+1).
TInside ConvexPolygon(std::vector<QPointF> Corners);
// The point at (U, V), both 0..1, of the quadrilateral A B C D (in order round it).
QPointF OnQuad(const QPointF& A, const QPointF& B, const QPointF& C, const QPointF& D, double U,
               double V);

// Every pixel on the way from A to B, both ends included; a wider line takes
// every pixel whose centre lies within half its width of the segment.
void PaintLine(QImage& Image, const QPointF& A, const QPointF& B, QRgb Colour, double Width = 1);
// The smallest convex polygon holding all the points, its corners in order.
std::vector<QPointF> ConvexHull(std::vector<QPointF> Points);
