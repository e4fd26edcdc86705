#include "Pointer.h"

#include "TDesktopServices.h"
#include "TFormView.h"
#include "WindowSystem.h"

#include <QCursor>

void SetCursorPos(int X, int Y)
{
    QCursor::setPos(X, Y);
}

void PointAtCell(TDesktopServices& Desktop, const TFormView& View, const QRect& Outer, QPoint Cell,
                 const std::function<void()>& MarkCell)
{
    // Where moving the pointer does not show on the screen, the cell carries a mark instead.
    if (!PointerFollowsWarp(Desktop.WindowSystem())) {
        MarkCell();
        return;
    }
    // The pointer stays where it is when the point 45 across and 50 down from
    // the outer corner lies beyond the window's right or bottom edge.
    if (Cell.x() + 45 > Outer.width() || Cell.y() + 50 > Outer.height()) return;
    // Counted from the client area, so that neither a taller caption nor a
    // larger menu font nor the screen's scale moves it off the cell.
    const QPoint screen = View.mapToGlobal(View.FromCanvas(Cell + PointerInCell)).toPoint();
    Desktop.MovePointer(screen);
}
