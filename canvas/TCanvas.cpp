#include "TCanvas.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace {

// The Windows diagonal cross-hatch: both 45-degree diagonals of an 8 x 8 cell.
bool OnHatch(int X, int Y)
{
    const int x = X & 7;
    const int y = Y & 7;
    return x == y || x + y == 7;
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

QFont ToQFont(const TFont& Font)
{
    QFont font;
    font.setFamilies(FamiliesFor(Font.Name));
    font.setPixelSize(Font.Height);
    font.setBold(Font.Bold);
    font.setItalic(Font.Italic);
    font.setUnderline(Font.Underline);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

TCanvas::TCanvas(QSize Size, TColor Background) : Picture(Size, QImage::Format_RGB32)
{
    Picture.fill(ToRgb(Background));
}

TCanvas::TPixels TCanvas::Pixels()
{
    return {reinterpret_cast<QRgb*>(Picture.bits()), Picture.bytesPerLine() / 4, Picture.width(),
            Picture.height()};
}

void TCanvas::FillBrush(const TPixels& P, int L, int T, int R, int B) const
{
    const int x0 = std::max(L, 0);
    const int x1 = std::min(R, P.Width);
    const int y0 = std::max(T, 0);
    const int y1 = std::min(B, P.Height);
    if (x0 >= x1 || y0 >= y1 || Brush.Style == TBrushStyle::Clear) return;
    const QRgb colour = ToRgb(Brush.Color);
    if (Brush.Style == TBrushStyle::Solid) {
        // One row by hand, the others copied from it: copying runs far faster.
        QRgb* first = P.Bits + y0 * P.Stride + x0;
        std::fill(first, first + (x1 - x0), colour);
        const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * sizeof(QRgb);
        for (int y = y0 + 1; y < y1; ++y)
            std::memcpy(P.Bits + y * P.Stride + x0, first, bytes);
        return;
    }
    for (int y = y0; y < y1; ++y) {
        QRgb* row = P.Bits + y * P.Stride;
        for (int x = x0; x < x1; ++x)
            if (OnHatch(x, y)) row[x] = colour;
    }
}

void TCanvas::Touch(const QRect& Area)
{
    if (Changed && !Area.isEmpty()) Changed(Area.intersected(Picture.rect()));
}

void TCanvas::FillRect(int L, int T, int R, int B)
{
    FillBrush(Pixels(), L, T, R, B);
    Touch(QRect(QPoint(L, T), QPoint(R - 1, B - 1)));
}

void TCanvas::Rectangle(int L, int T, int R, int B)
{
    if (R - L < 1 || B - T < 1) return;
    const TPixels p = Pixels();
    FillBrush(p, L + 1, T + 1, R - 1, B - 1);
    const QRgb pen = ToRgb(Pen.Color);
    for (int x = L; x < R; ++x) {
        p.Plot(x, T, pen);
        p.Plot(x, B - 1, pen);
    }
    for (int y = T; y < B; ++y) {
        p.Plot(L, y, pen);
        p.Plot(R - 1, y, pen);
    }
    Touch(QRect(QPoint(L, T), QPoint(R - 1, B - 1)));
}

void TCanvas::Ellipse(int L, int T, int R, int B)
{
    const long w = R - L;
    const long h = B - T;
    if (w < 1 || h < 1) return;
    // A pixel belongs to the ellipse when its centre does; integer arithmetic
    // keeps the disc symmetric about the centre of the box.
    auto inside = [&](int x, int y) {
        if (x < L || x >= R || y < T || y >= B) return false;
        const long dx = 2L * x + 1 - (L + R);
        const long dy = 2L * y + 1 - (T + B);
        return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
    };
    const TPixels p = Pixels();
    const QRgb pen = ToRgb(Pen.Color);
    const QRgb brush = ToRgb(Brush.Color);
    for (int y = T; y < B; ++y) {
        for (int x = L; x < R; ++x) {
            if (!inside(x, y)) continue;
            const bool edge =
                !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            if (edge)
                p.Plot(x, y, pen);
            else if (Brush.Style == TBrushStyle::Solid ||
                     (Brush.Style == TBrushStyle::DiagCross && OnHatch(x, y)))
                p.Plot(x, y, brush);
        }
    }
    Touch(QRect(QPoint(L, T), QPoint(R - 1, B - 1)));
}

void TCanvas::MoveTo(int X, int Y)
{
    CurrentX = X;
    CurrentY = Y;
}

void TCanvas::LineTo(int X, int Y)
{
    const int x0 = CurrentX;
    const int y0 = CurrentY;
    if (Pen.Width <= 1) {
        // Bresenham, stopping one pixel short of the end point.
        const TPixels p = Pixels();
        const QRgb pen = ToRgb(Pen.Color);
        const int dx = std::abs(X - x0);
        const int dy = -std::abs(Y - y0);
        const int sx = x0 < X ? 1 : -1;
        const int sy = y0 < Y ? 1 : -1;
        int err = dx + dy;
        int x = x0;
        int y = y0;
        while (x != X || y != Y) {
            p.Plot(x, y, pen);
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
        Touch(QRect(QPoint(std::min(x0, X), std::min(y0, Y)),
                    QPoint(std::max(x0, X), std::max(y0, Y))));
    } else {
        // A wide pen is a geometric one: round ends and joins, as the classic canvas draws it.
        QPainter painter(&Picture);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(
            QPen(ToQColor(Pen.Color), Pen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(x0, y0, X, Y);
        const int m = Pen.Width;
        Touch(QRect(QPoint(std::min(x0, X) - m, std::min(y0, Y) - m),
                    QPoint(std::max(x0, X) + m, std::max(y0, Y) + m)));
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
    const QFont font = ToQFont(Font);
    const QFontMetrics metrics(font);
    const QRect area(X, Y, metrics.horizontalAdvance(Text), metrics.ascent() + metrics.descent());
    QPainter painter(&Picture);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (Brush.Style != TBrushStyle::Clear) painter.fillRect(area, ToQColor(Brush.Color));
    painter.setFont(font);
    painter.setPen(ToQColor(Font.Color));
    painter.drawText(X, Y + metrics.ascent(), Text);
    painter.end();
    // Italic glyphs may lean a little past their advance.
    Touch(area.adjusted(-2, 0, metrics.averageCharWidth(), 0));
}

void TCanvas::DrawMasked(int X, int Y, const QImage& Image, const QImage& Mask)
{
    // Both conversions are free when the caller keeps its pictures in these formats.
    const QImage picture = Image.convertToFormat(QImage::Format_RGB32);
    const QImage mask = Mask.convertToFormat(QImage::Format_Grayscale8);
    const TMaskRuns& runs = MaskRunsOf(mask);
    const int x0 = std::max(0, -X);
    const int y0 = std::max(0, -Y);
    const int x1 = std::min({picture.width(), mask.width(), Picture.width() - X});
    const int y1 = std::min({picture.height(), mask.height(), Picture.height() - Y});
    const TPixels p = Pixels();
    for (int y = y0; y < y1; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        QRgb* row = p.Bits + (Y + y) * p.Stride;
        for (std::size_t r = runs.RowStart[y]; r < runs.RowStart[y + 1]; ++r) {
            const int a = std::max(runs.Runs[r].first, x0);
            const int b = std::min(runs.Runs[r].second, x1);
            if (a < b)
                std::memcpy(row + X + a, from + a, static_cast<std::size_t>(b - a) * sizeof(QRgb));
        }
    }
    Touch(QRect(X, Y, picture.width(), picture.height()));
}
