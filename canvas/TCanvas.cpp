#include "TCanvas.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace {

int Floor(double V)
{
    return static_cast<int>(std::floor(V));
}

int Modulo(int V, int M)
{
    const int r = V % M;
    return r < 0 ? r + M : r;
}

QStringList FamiliesFor(const QString& Name)
{
    if (Name == QLatin1String("Times New Roman") || Name == QLatin1String("Liberation Serif"))
        return {QStringLiteral("Liberation Serif"), QStringLiteral("Times New Roman"),
                QStringLiteral("DejaVu Serif"), QStringLiteral("serif")};
    if (Name == QLatin1String("Arial") || Name == QLatin1String("MS Sans Serif") ||
        Name == QLatin1String("Liberation Sans"))
        return {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")};
    return {Name};
}

// The runs of pixels where a mask lets the picture through (below 128),
// row by row: pictures are drawn through the same few masks over and over.
struct TMaskRuns {
    qint64 Key = 0;
    std::vector<std::size_t> RowStart;     // runs of row y: RowStart[y] .. RowStart[y + 1] - 1
    std::vector<std::pair<int, int>> Runs; // first x, one past the last x
};

const TMaskRuns& MaskRunsOf(const QImage& Mask)
{
    // A key names the image's pixels as they are; any change to them gives a new key.
    thread_local std::deque<TMaskRuns> cache;
    for (const TMaskRuns& runs : cache)
        if (runs.Key == Mask.cacheKey()) return runs;
    if (cache.size() == 32) cache.pop_front();
    TMaskRuns& runs = cache.emplace_back();
    runs.Key = Mask.cacheKey();
    for (int y = 0; y < Mask.height(); ++y) {
        runs.RowStart.push_back(runs.Runs.size());
        const uchar* row = Mask.constScanLine(y);
        for (int x = 0; x < Mask.width();) {
            if (row[x] >= 128) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < Mask.width() && row[x] < 128)
                ++x;
            runs.Runs.push_back({first, x});
        }
    }
    runs.RowStart.push_back(runs.Runs.size());
    return runs;
}

} // namespace

QFont ToQFont(const TFont& Font, double Scale)
{
    QFont font;
    font.setFamilies(FamiliesFor(Font.Name));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(Font.Height * Scale))));
    font.setBold(Font.Bold);
    font.setItalic(Font.Italic);
    font.setUnderline(Font.Underline);
    // The classic canvas's text is aliased; at a higher resolution the font
    // is rendered as the toolkit renders its own, smoothed at its edges.
    font.setStyleStrategy(QFont::StyleStrategy(
        (Scale == 1 ? QFont::NoAntialias : QFont::PreferAntialias) | QFont::PreferMatch));
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QFont ToQFont(const TFont& Font)
{
    return ToQFont(Font, 1);
}

double LatticeScale(double Ratio, int Step)
{
    if (Step <= 0) return Ratio;
    return std::max(1.0, std::round(Ratio * Step)) / Step;
}

TCanvas::TCanvas(QSize Size, TColor Background) : LogicalSize(Size), BackgroundColor(Background)
{
    Rebuild();
}

void TCanvas::Rebuild()
{
    Picture =
        QImage(QSize(std::max(1, DX(LogicalSize.width())), std::max(1, DY(LogicalSize.height()))),
               QImage::Format_RGB32);
    Picture.fill(ToRgb(BackgroundColor));
}

void TCanvas::SetScale(double X, double Y)
{
    if (X == SX && Y == SY) return;
    SX = X;
    SY = Y;
    Rebuild();
}

void TCanvas::Resize(QSize Size)
{
    if (Size == LogicalSize) return;
    LogicalSize = Size;
    Rebuild();
}

int TCanvas::DX(int X) const
{
    return Floor(X * SX + 0.5);
}

int TCanvas::DY(int Y) const
{
    return Floor(Y * SY + 0.5);
}

QRect TCanvas::ToDevice(const QRect& Area) const
{
    return QRect(QPoint(DX(Area.left()), DY(Area.top())),
                 QPoint(DX(Area.right() + 1) - 1, DY(Area.bottom() + 1) - 1));
}

QRect TCanvas::FromDevice(const QRect& Area) const
{
    return QRect(
        QPoint(Floor(Area.left() / SX), Floor(Area.top() / SY)),
        QPoint(Floor((Area.right() + 1) / SX - 1e-9), Floor((Area.bottom() + 1) / SY - 1e-9)));
}

TCanvas::TPixels TCanvas::Pixels()
{
    return {reinterpret_cast<QRgb*>(Picture.bits()), Picture.bytesPerLine() / 4, Picture.width(),
            Picture.height()};
}

int TCanvas::PenDevice() const
{
    return std::max(1, static_cast<int>(std::lround(std::min(SX, SY))));
}

// The Windows diagonal cross-hatch: both 45-degree diagonals of an 8 x 8 cell,
// here in device pixels: the repeat and the lines' width grow with the scale.
bool TCanvas::OnHatch(int X, int Y) const
{
    const int width = PenDevice();
    const int repeat = std::max(2, static_cast<int>(std::lround(8 * std::min(SX, SY))));
    return Modulo(X - Y, repeat) < width || Modulo(X + Y + width, repeat) < width;
}

void TCanvas::FillDevice(const TPixels& P, int L, int T, int R, int B, QRgb Colour) const
{
    const int x0 = std::max(L, 0);
    const int x1 = std::min(R, P.Width);
    const int y0 = std::max(T, 0);
    const int y1 = std::min(B, P.Height);
    if (x0 >= x1 || y0 >= y1) return;
    // One row by hand, the others copied from it: copying runs far faster.
    QRgb* first = P.Bits + y0 * P.Stride + x0;
    std::fill(first, first + (x1 - x0), Colour);
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * sizeof(QRgb);
    for (int y = y0 + 1; y < y1; ++y)
        std::memcpy(P.Bits + y * P.Stride + x0, first, bytes);
}

void TCanvas::FillBrush(const TPixels& P, int L, int T, int R, int B) const
{
    if (Brush.Style == TBrushStyle::Clear) return;
    const QRgb colour = ToRgb(Brush.Color);
    if (Brush.Style == TBrushStyle::Solid) {
        FillDevice(P, L, T, R, B, colour);
        return;
    }
    const int x0 = std::max(L, 0);
    const int x1 = std::min(R, P.Width);
    const int y0 = std::max(T, 0);
    const int y1 = std::min(B, P.Height);
    for (int y = y0; y < y1; ++y) {
        QRgb* row = P.Bits + y * P.Stride;
        for (int x = x0; x < x1; ++x)
            if (OnHatch(x, y)) row[x] = colour;
    }
}

void TCanvas::Touch(const QRect& DeviceArea)
{
    const QRect area = DeviceArea.intersected(Picture.rect());
    if (Changed && !area.isEmpty()) Changed(SX == 1 && SY == 1 ? area : FromDevice(area));
}

void TCanvas::FillRect(int L, int T, int R, int B)
{
    FillBrush(Pixels(), DX(L), DY(T), DX(R), DY(B));
    Touch(QRect(QPoint(DX(L), DY(T)), QPoint(DX(R) - 1, DY(B) - 1)));
}

void TCanvas::Rectangle(int L, int T, int R, int B)
{
    if (R - L < 1 || B - T < 1) return;
    const TPixels p = Pixels();
    // The outline is the outermost canvas pixels, however many device pixels they take.
    const int l = DX(L), t = DY(T), r = DX(R), b = DY(B);
    const int li = DX(L + 1), ti = DY(T + 1), ri = DX(R - 1), bi = DY(B - 1);
    FillBrush(p, li, ti, ri, bi);
    const QRgb pen = ToRgb(Pen.Color);
    FillDevice(p, l, t, r, ti, pen);
    FillDevice(p, l, bi, r, b, pen);
    FillDevice(p, l, t, li, b, pen);
    FillDevice(p, ri, t, r, b, pen);
    Touch(QRect(QPoint(l, t), QPoint(r - 1, b - 1)));
}

void TCanvas::Ellipse(int L, int T, int R, int B)
{
    if (R - L < 1 || B - T < 1) return;
    // Every ellipse of one size is the same device shape, centred on its box
    // as nearly as the device pixels allow, wherever the box stands.
    const long w = std::max(1L, std::lround((R - L) * SX));
    const long h = std::max(1L, std::lround((B - T) * SY));
    const int l = Floor((L + R) * SX / 2 - w / 2.0 + 0.5);
    const int t = Floor((T + B) * SY / 2 - h / 2.0 + 0.5);
    const int r = l + static_cast<int>(w);
    const int b = t + static_cast<int>(h);
    // A pixel belongs to the ellipse when its centre does; integer arithmetic
    // keeps the disc symmetric about the centre of the box.
    auto inside = [&](int x, int y) {
        if (x < l || x >= r || y < t || y >= b) return false;
        const long dx = 2L * x + 1 - (l + r);
        const long dy = 2L * y + 1 - (t + b);
        return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
    };
    // The outline is as wide as the pen: the pixels that far from the outside.
    const int pen = PenDevice();
    auto edge = [&](int x, int y) {
        for (int d = 1; d <= pen; ++d)
            if (!inside(x - d, y) || !inside(x + d, y) || !inside(x, y - d) || !inside(x, y + d))
                return true;
        return false;
    };
    const TPixels p = Pixels();
    const QRgb penColour = ToRgb(Pen.Color);
    const QRgb brush = ToRgb(Brush.Color);
    for (int y = t; y < b; ++y) {
        for (int x = l; x < r; ++x) {
            if (!inside(x, y)) continue;
            if (edge(x, y))
                p.Plot(x, y, penColour);
            else if (Brush.Style == TBrushStyle::Solid ||
                     (Brush.Style == TBrushStyle::DiagCross && OnHatch(x, y)))
                p.Plot(x, y, brush);
        }
    }
    Touch(QRect(QPoint(l, t), QPoint(r - 1, b - 1)));
}

void TCanvas::MoveTo(int X, int Y)
{
    CurrentX = X;
    CurrentY = Y;
}

void TCanvas::OneWideLine(int X0, int Y0, int X1, int Y1)
{
    const TPixels p = Pixels();
    const QRgb pen = ToRgb(Pen.Color);
    const int dx = std::abs(X1 - X0);
    const int dy = std::abs(Y1 - Y0);
    const int sx = X0 < X1 ? 1 : -1;
    const int sy = Y0 < Y1 ? 1 : -1;
    if (dx == 0 && dy == 0) return;
    if (dx == 0 || dy == 0) {
        // Along an axis: the canvas pixels from the first point up to the last, as one block.
        const int a = dx == 0 ? X0 : (sx > 0 ? X0 : X1 + 1);
        const int b = dx == 0 ? X0 + 1 : (sx > 0 ? X1 : X0 + 1);
        const int c = dy == 0 ? Y0 : (sy > 0 ? Y0 : Y1 + 1);
        const int d = dy == 0 ? Y0 + 1 : (sy > 0 ? Y1 : Y0 + 1);
        FillDevice(p, DX(a), DY(c), DX(b), DY(d), pen);
        Touch(QRect(QPoint(DX(a), DY(c)), QPoint(DX(b) - 1, DY(d) - 1)));
        return;
    }
    if (dx == dy && (SX != 1 || SY != 1)) {
        // At 45 degrees: a band as wide as the pen across each device row, its
        // middle on the line through the middles of the canvas pixels, rather
        // than a staircase of enlarged pixels.
        const int top = sy > 0 ? Y0 : Y1 + 1;
        const int bottom = sy > 0 ? Y1 : Y0 + 1;
        const int width = DX(X0 + 1) - DX(X0);
        // Within the device pixels of the canvas pixels the line paints, so
        // that what clears those clears the line.
        const int least = DX(sx > 0 ? X0 : X1 + 1);
        const int most = DX(sx > 0 ? X1 : X0 + 1);
        int left = Picture.width();
        int right = 0;
        for (int row = DY(top); row < DY(bottom); ++row) {
            const double y = (row + 0.5) / SY;
            const double x = X0 + 0.5 + sx * sy * (y - (Y0 + 0.5));
            const int middle = static_cast<int>(std::ceil(x * SX - width / 2.0 - 0.5));
            const int first = std::max(least, middle);
            const int last = std::min(most, middle + width);
            for (int col = first; col < last; ++col)
                p.Plot(col, row, pen);
            left = std::min(left, first);
            right = std::max(right, last - 1);
        }
        Touch(QRect(QPoint(left, DY(top)), QPoint(right, DY(bottom) - 1)));
        return;
    }
    // Bresenham, stopping one pixel short of the end point; each canvas pixel
    // takes its block of device pixels.
    const bool single = SX == 1 && SY == 1;
    int err = dx - dy;
    int x = X0;
    int y = Y0;
    while (x != X1 || y != Y1) {
        if (single)
            p.Plot(x, y, pen);
        else
            FillDevice(p, DX(x), DY(y), DX(x + 1), DY(y + 1), pen);
        const int e2 = 2 * err;
        if (e2 >= -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    Touch(QRect(QPoint(DX(std::min(X0, X1)), DY(std::min(Y0, Y1))),
                QPoint(DX(std::max(X0, X1) + 1) - 1, DY(std::max(Y0, Y1) + 1) - 1)));
}

void TCanvas::LineTo(int X, int Y)
{
    const int x0 = CurrentX;
    const int y0 = CurrentY;
    if (Pen.Width <= 1) {
        OneWideLine(x0, y0, X, Y);
    } else {
        // A wide pen is a geometric one: round ends and joins, as the classic canvas draws it.
        QPainter painter(&Picture);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.scale(SX, SY);
        painter.setPen(
            QPen(ToQColor(Pen.Color), Pen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(x0, y0, X, Y);
        const int m = Pen.Width;
        Touch(ToDevice(QRect(QPoint(std::min(x0, X) - m, std::min(y0, Y) - m),
                             QPoint(std::max(x0, X) + m, std::max(y0, Y) + m))));
    }
    CurrentX = X;
    CurrentY = Y;
}

QSize TextExtentOf(const TFont& Font, const QString& Text)
{
    const QFontMetrics metrics(ToQFont(Font));
    return {metrics.horizontalAdvance(Text), metrics.ascent() + metrics.descent()};
}

QSize TCanvas::TextExtent(const QString& Text) const
{
    return TextExtentOf(Font, Text);
}

void TCanvas::TextOut(int X, int Y, const QString& Text)
{
    // The layout keeps the canvas's own measures; the letters are the font's
    // at the device size.
    const QSize extent = TextExtentOf(Font, Text);
    const QRect area = ToDevice(QRect(X, Y, extent.width(), extent.height()));
    const QFont font = ToQFont(Font, SY);
    const QFontMetrics metrics(font);
    const bool single = SX == 1 && SY == 1;
    QPainter painter(&Picture);
    // Aliased letters drawn again are the same letters: only smoothed ones need the clip.
    if (!TextClip.isNull() && !single) painter.setClipRect(ToDevice(TextClip));
    painter.setRenderHint(QPainter::TextAntialiasing, !single);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (Brush.Style != TBrushStyle::Clear) painter.fillRect(area, ToQColor(Brush.Color));
    painter.setFont(font);
    painter.setPen(ToQColor(Font.Color));
    // The baseline stands where the canvas's own font puts it, scaled.
    const int baseline = DY(Y + QFontMetrics(ToQFont(Font)).ascent());
    painter.drawText(DX(X), single ? Y + metrics.ascent() : baseline, Text);
    painter.end();
    // Italic glyphs may lean a little past their advance, and the device
    // font may run a little past the scaled one.
    const int drawn = std::max(area.width(), metrics.horizontalAdvance(Text));
    Touch(QRect(area.left() - 2 * PenDevice(), area.top(),
                drawn + 2 * PenDevice() + metrics.averageCharWidth(),
                std::max(area.height(), metrics.ascent() + metrics.descent())));
}

void TCanvas::DrawMasked(int X, int Y, const QImage& Image, const QImage& Mask)
{
    // Both conversions are free when the caller keeps its pictures in these
    // formats at this scale.
    const QSize device(
        static_cast<int>(std::lround(Image.width() / Image.devicePixelRatio() * SX)),
        static_cast<int>(std::lround(Image.height() / Image.devicePixelRatio() * SY)));
    const bool exact = device == Image.size();
    const QImage picture =
        (exact ? Image : Image.scaled(device)).convertToFormat(QImage::Format_RGB32);
    const QImage mask =
        (exact ? Mask : Mask.scaled(device)).convertToFormat(QImage::Format_Grayscale8);
    const TMaskRuns& runs = MaskRunsOf(mask);
    const int dx = DX(X);
    const int dy = DY(Y);
    const int x0 = std::max(0, -dx);
    const int y0 = std::max(0, -dy);
    const int x1 = std::min({picture.width(), mask.width(), Picture.width() - dx});
    const int y1 = std::min({picture.height(), mask.height(), Picture.height() - dy});
    const TPixels p = Pixels();
    for (int y = y0; y < y1; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        QRgb* row = p.Bits + (dy + y) * p.Stride;
        for (std::size_t r = runs.RowStart[y]; r < runs.RowStart[y + 1]; ++r) {
            const int a = std::max(runs.Runs[r].first, x0);
            const int b = std::min(runs.Runs[r].second, x1);
            if (a < b)
                std::memcpy(row + dx + a, from + a, static_cast<std::size_t>(b - a) * sizeof(QRgb));
        }
    }
    Touch(QRect(dx, dy, picture.width(), picture.height()));
}
