#include "TLabel.h"

QRect TLabel::BoundsRect() const
{
    return QRect(Left, Top, TextExtentOf(Font, Caption).width(), Height);
}

void TLabel::Paint(TCanvas& Canvas) const
{
    if (!Visible) return;
    const TCanvasState kept(Canvas);
    Canvas.Font = Font;
    Canvas.Brush.Style = TBrushStyle::Clear;
    Canvas.TextOut(Left, Top, Caption);
}
