#include "TBevelPanel.h"

#include <QPainter>

namespace {

// One bevel ring on the rectangle L..R, T..B (edges included): the top-left
// colour along the left and top, the bottom-right colour along the right and
// bottom, which also takes both corners where they meet.
void Bevel(QPainter& Painter, int L, int T, int R, int B, TColor TopLeft, TColor BottomRight)
{
    Painter.fillRect(L, T, 1, B - T, ToQColor(TopLeft));
    Painter.fillRect(L, T, R - L, 1, ToQColor(TopLeft));
    Painter.fillRect(R, T, 1, B - T + 1, ToQColor(BottomRight));
    Painter.fillRect(L, B, R - L + 1, 1, ToQColor(BottomRight));
}

} // namespace

TBevelPanel::TBevelPanel(QWidget* Parent, TColor AColor) : QWidget(Parent), Color(AColor) {}

void TBevelPanel::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    const int R = width() - 1;
    const int B = height() - 1;
    Painter.fillRect(rect(), ToQColor(Color));
    Bevel(Painter, 0, 0, R, B, clGray, clWhite);
    Bevel(Painter, 1, 1, R - 1, B - 1, clWhite, clGray);
}
