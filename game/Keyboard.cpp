#include "TMainForm.h"

#include "HelpCommands.h"
#include "Pointer.h"
#include "TBoardAccessible.h"
#include "TDesktopServices.h"
#include "TFormView.h"
#include "VirtualKeys.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

void TMainForm::OnKeyDown(const QKeyEvent& Event)
{
    FormKeyDown(VirtualKeyOf(Event), Event.modifiers());
}

void TMainForm::FormKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    if (Game->menuAction()->isEnabled()) GameKeyDown(Key, Shift);
    // F1 asks for the window's own help topic, during the victory too.
    if (Key == VK_F1) HelpTopic(Desktop, this, MainWindowHelpContext);
}

void TMainForm::GameKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    if (Key != 'H') Advisor->KeyPressed();
    switch (Key) {
    case VK_BACK:
        if (Undo->isEnabled())
            UndoClick();
        else
            TellBoard(*this, Playing ? TBoardNews::NothingToUndo : TBoardNews::NoDealYet);
        break;
    case VK_RETURN:
    case VK_SPACE:
        if (!Playing) TellBoard(*this, TBoardNews::NoDealYet);
        FormMouseDown(Qt::LeftButton, Shift, Board.Cells[CursorIndex].GetX(),
                      Board.Cells[CursorIndex].GetY());
        break;
    // Hint is the window's own key; before the first deal it has nothing to say.
    case 'H':
        if (!Playing) TellBoard(*this, TBoardNews::NoDealYet);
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
    ShowCursorCell();
    // The H is only the menu item's text: the key is answered here, once the
    // pointer stands on the cursor cell.
    if (Key == 'H' && Hint->isEnabled()) HintClick();
}

void TMainForm::ShowCursorCell()
{
    const TDomino& cell = Board.Cells[CursorIndex];
    PointAtCell(Desktop, *View, OuterRect(), QPoint(cell.GetX(), cell.GetY()),
                [&] { CursorMark.MoveTo(cell.GetX(), cell.GetY()); });
}
