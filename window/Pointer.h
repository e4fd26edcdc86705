#pragma once

#include <QPoint>
#include <QRect>

#include <functional>

class TDesktopServices;
class TFormView;

// Moves the mouse pointer to a screen position.
void SetCursorPos(int X, int Y);

// Shows the keyboard cursor on the cell whose face has its top-left corner at
// Cell, in canvas pixels: the desktop moves the pointer onto the cell, or,
// where it does not let the program move it, MarkCell draws the cell's mark.
// Outer is the window's outer rectangle, frame included.
void PointAtCell(TDesktopServices& Desktop, const TFormView& View, const QRect& Outer, QPoint Cell,
                 const std::function<void()>& MarkCell);

// Where the pointer lands inside a cell, from the face's top-left corner: the
// offsets 45 across and 50 down from the window's outer corner, seen through
// the classic frame (a 4-pixel border, a 19-pixel caption, a 19-pixel menu
// bar). Any other frame lands it at the same point of the cell.
constexpr QPoint PointerInCell{45 - 4, 50 - (4 + 19 + 19)};
