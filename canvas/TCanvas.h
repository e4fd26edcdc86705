#pragma once

#include "Colors.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

enum class TBrushStyle { Solid, DiagCross, Clear };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::Solid;
};

struct TFont {
    QString Name = QStringLiteral("Liberation Sans");
    int Height = 11; // character height in pixels, as a negative Windows font height
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    TColor Color = clBlack;
};

// A drawing surface with the pixel rules of the classic Windows canvas:
// fills and rectangles exclude their right and bottom edge, a line leaves out
// its end point, the cross-hatch repeats every 8 pixels from the canvas origin.
// It paints into an image; whoever shows the image hears of every change.
class TCanvas {
  public:
    explicit TCanvas(QSize Size, TColor Background = clWhite);

    TPen Pen;
    TBrush Brush;
    TFont Font;

    // Fill L <= x < R, T <= y < B with the brush; no outline.
    void FillRect(int L, int T, int R, int B);
    // Outline on x = L, R - 1 and y = T, B - 1 with the pen, inside with the brush.
    void Rectangle(int L, int T, int R, int B);
    // Ellipse inscribed in L <= x < R, T <= y < B: outline with the pen, inside with the brush.
    void Ellipse(int L, int T, int R, int B);
    void MoveTo(int X, int Y);
    // Every pixel from the current point to (X, Y) but (X, Y), which becomes current.
    void LineTo(int X, int Y);
    // Text with its top-left at (X, Y); the background is the brush colour
    // unless the brush is clear.
    void TextOut(int X, int Y, const QString& Text);
    QSize TextExtent(const QString& Text) const;
    // Picture drawn where its mask is black; elsewhere the canvas keeps its pixels.
    void DrawMasked(int X, int Y, const QImage& Picture, const QImage& Mask);

    // The pen's place after the last line; only the tests read it.
    QPoint PenPos() const { return {CurrentX, CurrentY}; }
    const QImage& Image() const { return Picture; }
    QRgb Pixel(int X, int Y) const { return Picture.pixel(X, Y); }

    // Called with the bounding box of every change.
    std::function<void(const QRect&)> Changed;

  private:
    // Direct access to the pixels for one drawing operation; taken afresh by
    // each, since the image may have been shared since the last one.
    struct TPixels {
        QRgb* Bits;
        qsizetype Stride; // in pixels
        int Width;
        int Height;
        void Plot(int X, int Y, QRgb Colour) const
        {
            if (X >= 0 && Y >= 0 && X < Width && Y < Height) Bits[Y * Stride + X] = Colour;
        }
    };
    TPixels Pixels();
    // Fills L <= x < R, T <= y < B, clipped to the image, with the brush.
    void FillBrush(const TPixels& P, int L, int T, int R, int B) const;
    void Touch(const QRect& Area);

    QImage Picture;
    int CurrentX = 0;
    int CurrentY = 0;
};

QFont ToQFont(const TFont& Font);
// Width and height (ascent plus descent) of a text in a font.
QSize TextExtentOf(const TFont& Font, const QString& Text);
