/*
 * Paints the cell outline, yielding to a frame shown there.
 */
#include "TCursorMark.h"

#include "TSelectFrame.h"

void TCursorMark::Draw()
{
    if (Frame && Frame->ShownAt(X, Y)) return;
    DrawCellOutline(*Canvas, X, Y, Visible ? clYellow : clGreen);
}
