/*
 * Draws a caption on a borrowed canvas, whose font and brush style are put back afterwards; the
 * width is measured, the height stored.
 */
#include "TLabel.h"

QRect TLabel::BoundsRect() const
{
    return QRect(Left, Top, TextExtentOf(Font, Caption).width(), Height);
}

void TLabel::Paint(TCanvas& Canvas) const
{
    if (!Visible) return;
    const TFont savedFont = Canvas.Font;
    const TBrushStyle savedStyle = Canvas.Brush.Style;
    Canvas.Font = Font;
    Canvas.Brush.Style = TBrushStyle::Clear;
    Canvas.TextOut(Left, Top, Caption);
    Canvas.Brush.Style = savedStyle;
    Canvas.Font = savedFont;
}
