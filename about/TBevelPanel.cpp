#include "TBevelPanel.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// One bevel ring on the rectangle L..R, T..B (edges included): the top-left
// colour along the left and top, the bottom-right colour along the right and
// bottom, which also takes both corners where they meet.
void Bevel(TCanvas& Canvas, int L, int T, int R, int B, TColor TopLeft, TColor BottomRight)
{
    Canvas.Brush = {TopLeft, TBrushStyle::Solid};
    Canvas.FillRect(L, T, L + 1, B);
    Canvas.FillRect(L, T, R, T + 1);
    Canvas.Brush = {BottomRight, TBrushStyle::Solid};
    Canvas.FillRect(R, T, R + 1, B + 1);
    Canvas.FillRect(L, B, R + 1, B + 1);
}

} // namespace

TBevelPanel::TBevelPanel(QWidget* Parent, TColor AColor)
    : QWidget(Parent), Color(AColor), Canvas(QSize(1, 1), AColor)
{
}

void TBevelPanel::paintEvent(QPaintEvent* Event)
{
    // Drawn afresh each time, so that a new size or colour shows at once.
    Canvas = TCanvas(size(), Color);
    const int r = width() - 1;
    const int b = height() - 1;
    Bevel(Canvas, 0, 0, r, b, clGray, clWhite);
    Bevel(Canvas, 1, 1, r - 1, b - 1, clWhite, clGray);
    QPainter painter(this);
    painter.drawImage(Event->rect(), Canvas.Image(), Event->rect());
}
