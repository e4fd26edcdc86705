/*
 * Outlines a cell, coloured by the frame's visibility and the mark's.
 */
#include "TSelectFrame.h"

#include "TCanvas.h"
#include "TCursorMark.h"

void DrawCellOutline(TCanvas& c, int X, int Y, TColor Color)
{
    c.Pen.Color = Color;
    // Each side omits its end point; the next side starts there.
    c.MoveTo(X - 5, Y - 2);
    c.LineTo(X + 81, Y - 2);
    c.LineTo(X + 81, Y + 43);
    c.LineTo(X - 5, Y + 43);
    c.LineTo(X - 5, Y - 2);
}

void TSelectFrame::Draw()
{
    const bool markBeneath = Mark && Mark->ShownAt(X, Y);
    DrawCellOutline(*Canvas, X, Y, Visible ? clRed : markBeneath ? clYellow : clGreen);
}
