#include "TMainForm.h"

#include "Pointer.h"
#include "TBoardAccessible.h"
#include "VirtualKeys.h"
#include "WindowSystem.h"

#include <QAction>
#include <QMenu>

void TMainForm::FormKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    if (!Game->menuAction()->isEnabled()) return;
    switch (Key) {
    case VK_BACK:
        if (Undo->isEnabled()) UndoClick();
        break;
    case VK_RETURN:
    case VK_SPACE:
        FormMouseDown(Qt::LeftButton, Shift, Board.Cells[CursorIndex].GetX(),
                      Board.Cells[CursorIndex].GetY());
        break;
    case VK_LEFT:
        CursorIndex = CursorIndex < 2 ? CellCount : CursorIndex - 1;
        TellBoard(*this, TBoardNews::CursorMoved);
        break;
    case VK_RIGHT:
        CursorIndex = CursorIndex > CellCount - 1 ? 1 : CursorIndex + 1;
        TellBoard(*this, TBoardNews::CursorMoved);
        break;
    case VK_F2: NewGameClick(); break;
    default: break;
    }
    const TDomino& cell = Board.Cells[CursorIndex];
    // Where the program cannot move the pointer on the screen, the cell carries a mark instead.
    if (!PointerFollowsWarp()) {
        CursorMark.MoveTo(cell.GetX(), cell.GetY());
        return;
    }
    // The pointer shows the cursor. The offsets count from the window's outer
    // corner, frame, caption and menu bar included.
    const QRect outer = OuterRect();
    const int x = outer.left() + cell.GetX() + 45;
    if (x > outer.left() + outer.width()) return;
    const int y = outer.top() + cell.GetY() + 50;
    if (y > outer.top() + outer.height()) return;
    SetCursorPos(x, y);
}
