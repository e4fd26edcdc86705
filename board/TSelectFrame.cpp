#include "TSelectFrame.h"

#include "TCanvas.h"

void TSelectFrame::Draw()
{
    TCanvas& c = *Canvas;
    c.Pen.Color = Visible ? clRed : clGreen;
    c.MoveTo(X - 5, Y - 2);
    c.LineTo(X + 81, Y - 2);
    c.LineTo(X + 81, Y + 43);
    c.LineTo(X - 5, Y + 43);
    c.LineTo(X - 5, Y - 2);
}
