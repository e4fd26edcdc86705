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
//
// Coordinates are the canvas's own pixels. The image holds device pixels, a
// scale times as many: each shape is drawn at that resolution from the same
// geometry (lines a scale wide, discs a scale larger, the font at the scaled
// size), so a high-density screen shows it sharp rather than enlarged. At
// scale 1 the image is the canvas pixel for pixel.
class TCanvas {
  public:
    explicit TCanvas(QSize Size, TColor Background = clWhite);

    // Device pixels per canvas pixel, across and down. Both start at 1.
    // Changing the scale or the size clears the image to the background.
    void SetScale(double X, double Y);
    void Resize(QSize Size);
    double ScaleX() const { return SX; }
    double ScaleY() const { return SY; }
    // In canvas pixels.
    QSize Size() const { return LogicalSize; }
    TColor Background() const { return BackgroundColor; }
    // The device pixels that the canvas pixels L <= x < R, T <= y < B cover.
    QRect ToDevice(const QRect& Area) const;
    // The canvas pixels that cover the device area.
    QRect FromDevice(const QRect& Area) const;

    TPen Pen;
    TBrush Brush;
    TFont Font;
    // Text at a scale above 1 paints only inside this area of canvas pixels,
    // when it is set. Smoothed letters blend with what lies beneath: a part
    // drawn again is clipped, so that the letters around it are not blended twice.
    QRect TextClip;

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
    // A picture whose device pixel ratio is the scale is drawn pixel for pixel;
    // any other is enlarged to it.
    void DrawMasked(int X, int Y, const QImage& Picture, const QImage& Mask);

    // The pen's place after the last line; only the tests read it.
    QPoint PenPos() const { return {CurrentX, CurrentY}; }
    // The device pixels; at scale 1 these are the canvas pixels.
    const QImage& Image() const { return Picture; }
    QRgb Pixel(int X, int Y) const { return Picture.pixel(X, Y); }

    // Called with the bounding box of every change, in canvas pixels.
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
    // Device coordinate of a canvas coordinate.
    int DX(int X) const;
    int DY(int Y) const;
    // Fills the device pixels L <= x < R, T <= y < B, clipped to the image, with the brush.
    void FillBrush(const TPixels& P, int L, int T, int R, int B) const;
    void FillDevice(const TPixels& P, int L, int T, int R, int B, QRgb Colour) const;
    bool OnHatch(int X, int Y) const;
    // The pen's width in device pixels, for the one-pixel pen.
    int PenDevice() const;
    void OneWideLine(int X0, int Y0, int X1, int Y1);
    void Touch(const QRect& DeviceArea);
    void Rebuild();

    QSize LogicalSize;
    TColor BackgroundColor;
    double SX = 1;
    double SY = 1;
    QImage Picture;
    int CurrentX = 0;
    int CurrentY = 0;
};

// Keeps the canvas's pen, brush, font and text clip for as long as it lives,
// and gives them back when it ends: a part that draws with its own leaves
// the canvas as it found it, however it returns.
class TCanvasState {
  public:
    explicit TCanvasState(TCanvas& ACanvas)
        : Canvas(ACanvas), Pen(ACanvas.Pen), Brush(ACanvas.Brush), Font(ACanvas.Font),
          TextClip(ACanvas.TextClip)
    {
    }
    ~TCanvasState()
    {
        Canvas.Pen = Pen;
        Canvas.Brush = Brush;
        Canvas.Font = Font;
        Canvas.TextClip = TextClip;
    }
    TCanvasState(const TCanvasState&) = delete;
    TCanvasState& operator=(const TCanvasState&) = delete;

  private:
    TCanvas& Canvas;
    const TPen Pen;
    const TBrush Brush;
    const TFont Font;
    const QRect TextClip;
};

// The scale for a screen's device pixel ratio, per axis: the ratio itself,
// or, where a lattice is given, rounded so that one step of it is a whole
// number of device pixels. Every object placed on the lattice is then drawn
// alike, with equal gaps between them.
double LatticeScale(double Ratio, int Step);
// The text drawn by the canvas at a scale: the font at that many times its size.
QFont ToQFont(const TFont& Font, double Scale);

QFont ToQFont(const TFont& Font);
// Width and height (ascent plus descent) of a text in a font.
QSize TextExtentOf(const TFont& Font, const QString& Text);
