#include "PixelArt.h"

#include <algorithm>
#include <cmath>

TRegion::TRegion(int Width, int Height)
    : W(Width), H(Height), Pixels(static_cast<std::size_t>(Width * Height), false)
{
}

TRegion TRegion::Of(int Width, int Height, const TInside& Inside)
{
    TRegion region(Width, Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if (Inside(x, y)) region.Add(x, y);
    return region;
}

bool TRegion::Contains(int X, int Y) const
{
    // The range tests come before the index, so coordinates outside the region are simply not in
    // it; Interior probes past the borders and relies on this.
    return X >= 0 && Y >= 0 && X < W && Y < H && Pixels[static_cast<std::size_t>(Y * W + X)];
}

void TRegion::Add(int X, int Y)
{
    if (X >= 0 && Y >= 0 && X < W && Y < H) Pixels[static_cast<std::size_t>(Y * W + X)] = true;
}

TRegion TRegion::Interior(int Depth) const
{
    // Only the four straight arms are tested, not the diagonals. A shape touching the image border
    // has an edge there too: a filled 7 x 7 region at depth 2 keeps x and y from 2 to 4.
    return Of(W, H, [this, Depth](int x, int y) {
        if (!Contains(x, y)) return false;
        for (int d = 1; d <= Depth; ++d)
            if (!Contains(x - d, y) || !Contains(x + d, y) || !Contains(x, y - d) ||
                !Contains(x, y + d))
                return false;
        return true;
    });
}

TRegion TRegion::Edge(int Depth) const
{
    // Taken as the remainder of Interior, so the two never overlap and together make up the whole
    // region.
    return Without(Interior(Depth));
}

TRegion TRegion::Without(const TRegion& Other) const
{
    return Of(W, H, [&](int x, int y) { return Contains(x, y) && !Other.Contains(x, y); });
}

void Paint(QImage& Image, const TInside& Inside, QRgb Colour)
{
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (Inside(x, y)) Image.setPixel(x, y, Colour);
}

void Paint(QImage& Image, const TRegion& Region, QRgb Colour)
{
    Paint(
        Image, [&](int x, int y) { return Region.Contains(x, y); }, Colour);
}

void PaintOutlined(QImage& Image, const TInside& Inside, QRgb Edge, QRgb Fill, int Width)
{
    const TRegion shape = TRegion::Of(Image.width(), Image.height(), Inside);
    Paint(Image, shape.Interior(Width), Fill);
    Paint(Image, shape.Edge(Width), Edge);
}

TInside ConvexPolygon(std::vector<QPointF> Corners)
{
    return [corners = std::move(Corners)](int X, int Y) {
        const QPointF centre(X + 0.5, Y + 0.5);
        // Inside when the centre lies on the same side of every edge, whichever way round.
        bool left = false;
        bool right = false;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const QPointF& a = corners[i];
            const QPointF& b = corners[(i + 1) % corners.size()];
            const double cross =
                (b.x() - a.x()) * (centre.y() - a.y()) - (b.y() - a.y()) * (centre.x() - a.x());
            if (cross < 0) left = true;
            if (cross > 0) right = true;
        }
        return !(left && right);
    };
}

QPointF OnQuad(const QPointF& A, const QPointF& B, const QPointF& C, const QPointF& D, double U,
               double V)
{
    const QPointF top = A + (B - A) * U;
    const QPointF bottom = D + (C - D) * U;
    return top + (bottom - top) * V;
}

void PaintLine(QImage& Image, const QPointF& A, const QPointF& B, QRgb Colour, double Width)
{
    if (Width > 1) {
        const QPointF ab = B - A;
        const double length2 = QPointF::dotProduct(ab, ab);
        Paint(
            Image,
            [&](int x, int y) {
                const QPointF p(x + 0.5, y + 0.5);
                // Clamping to the segment gives the line round ends; when A and B coincide, t
                // stays 0 and a disc is drawn.
                const double t =
                    length2 == 0 ? 0
                                 : std::clamp(QPointF::dotProduct(p - A, ab) / length2, 0.0, 1.0);
                const QPointF d = p - (A + ab * t);
                return QPointF::dotProduct(d, d) <= Width * Width / 4;
            },
            Colour);
        return;
    }
    const QPointF step = B - A;
    // One step per pixel of the longer axis leaves no gaps: (0.5, 0.5) to (4.5, 2.5) takes 4
    // steps, through pixels (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2).
    const int steps = static_cast<int>(std::ceil(std::max(std::abs(step.x()), std::abs(step.y()))));
    for (int i = 0; i <= steps; ++i) {
        const QPointF p = steps == 0 ? A : A + step * (static_cast<double>(i) / steps);
        const int x = static_cast<int>(std::floor(p.x()));
        const int y = static_cast<int>(std::floor(p.y()));
        if (Image.rect().contains(x, y)) Image.setPixel(x, y, Colour);
    }
}

std::vector<QPointF> ConvexHull(std::vector<QPointF> Points)
{
    std::sort(Points.begin(), Points.end(), [](const QPointF& a, const QPointF& b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    auto turn = [](const QPointF& o, const QPointF& a, const QPointF& b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    // Monotone chain: the lower then the upper side.
    std::vector<QPointF> hull;
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t start = hull.size();
        for (const QPointF& p : Points) {
            // Popping at zero as well drops repeated points and points along a side; start
            // protects the first chain from the second pass.
            while (hull.size() >= start + 2 && turn(hull[hull.size() - 2], hull.back(), p) <= 0)
                hull.pop_back();
            hull.push_back(p);
        }
        // The last point of each pass opens the other chain, so it is dropped here to appear only
        // once.
        hull.pop_back();
        std::reverse(Points.begin(), Points.end());
    }
    return hull;
}
