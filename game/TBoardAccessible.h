#pragma once

#include <QAccessible>
#include <QString>

class TMainForm;

// What the game flow tells a screen reader. Each is read from the window's
// state as it stands after the operation.
enum class TBoardNews {
    CursorMoved,
    // The board has the keyboard again, the cursor where it was.
    Focused,
    Picked,
    Cancelled,
    Moved,
    Refused,
    Undone,
    NewDeal,
    SameDeal,
    Solved,
    // A key that does nothing yet, before the first deal.
    NoDealYet,
    // Backspace with no move to take back.
    NothingToUndo,
    // What Hint says of the position, as the window's title shows it.
    HintSaid,
};

// The board on the accessibility bus: its 31 cells, the step count and a
// status line, all read from TMainForm::State(). The parts are made when
// something first reads them, and nothing is told while no assistive
// technology listens.
void InstallBoardAccessible();

void TellBoardNow(TMainForm& Form, TBoardNews News);
// Costs one test while no assistive technology listens.
inline void TellBoard(TMainForm& Form, TBoardNews News)
{
    if (QAccessible::isActive()) TellBoardNow(Form, News);
}

// Says Words as every message of the game is said: once, as a notification
// beside the board that a screen reader speaks whatever has the focus.
void SayOnBoardNow(TMainForm& Form, const QString& Words);
inline void SayOnBoard(TMainForm& Form, const QString& Words)
{
    if (QAccessible::isActive()) SayOnBoardNow(Form, Words);
}

// Words a speech synthesiser reads well.
QString TileWords(int Value);
QString CellPlaceWords(int Cell);
