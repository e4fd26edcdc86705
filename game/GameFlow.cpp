#include "TMainForm.h"

#include "Deal.h"
#include "GameResult.h"
#include "GameSettings.h"
#include "MoveRule.h"
#include "TBoardAccessible.h"
#include "TDealNumberBox.h"

#include <QAction>

namespace {
constexpr int StepLimit = 600;
}

void TMainForm::NewGameClick()
{
    StartNewGame();
}

void TMainForm::StartNewGame()
{
    if (WinnableDealsOnly())
        DealNumber(DrawWinnableDeal());
    else
        DealNumber(ClockDealNumber());
}

void TMainForm::DealByNumberClick()
{
    const std::uint64_t number = AskDealNumber(Playing ? Board.DealNumber : 0, this);
    if (number != 0) DealNumber(number);
}

void TMainForm::DealNumber(std::uint64_t Number)
{
    History.Left();
    Frame.Hide();
    Board.Reset();
    Board.ShuffleNumber(Number);
    Again->setEnabled(true);
    StartGame();
    TellBoard(*this, TBoardNews::NewDeal);
    Advisor->Prepare();
}

void TMainForm::AgainClick()
{
    History.Left();
    Frame.Hide();
    Board.Reset();
    Board.RestoreDeal();
    StartGame();
    TellBoard(*this, TBoardNews::SameDeal);
}

void TMainForm::PlayDeal(const TCells& Cells)
{
    for (int i = 1; i <= CellCount; ++i)
        Board.Deal[i] = Cells[i];
    Board.DealNumber = 0;
    AgainClick();
}

TMainForm::TState TMainForm::State() const
{
    return {Playing,       Steps,   FirstClick,    Source,      Target,     UndoSource,
            UndoTarget,    Board,   Frame,         CursorIndex, Tick,       Canvas,
            InfoShadowTxt, Infotxt, InfoShadowNum, InfoNum,     FlashTimer, BurstTimer};
}

void TMainForm::StartGame()
{
    ForgetHint();
    Hint->setEnabled(true);
    GameWon = false;
    Steps = 0;
    Playing = true;
    FirstClick = true;
    SetLabelVisible(Infotxt, true);
    SetLabelVisible(InfoShadowTxt, true);
    SetLabelVisible(InfoNum, true);
    SetLabelVisible(InfoShadowNum, true);
    Undo->setEnabled(false);
    Board.ShowAll();
    ShowSteps();
}

void TMainForm::ShowSteps()
{
    const QString text = QStringLiteral("Step: ");
    const QString number = QString::number(Steps);
    SetCaption(InfoShadowTxt, text);
    SetCaption(Infotxt, text);
    SetCaption(InfoShadowNum, number);
    SetCaption(InfoNum, number);
}

void TMainForm::FormMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    if (!Playing || Button != Qt::LeftButton) return;
    const int index = Board.CellAt(X, Y);
    // A click that hits no cell returns before any state changes, so a picked tile stays picked.
    if (index == -1) return;
    if (FirstClick) {
        if (Board.Cells[index].Value < 0) return;
        ForgetHint();
        Source = index;
        FirstClick = false;
        Frame.MoveTo(Board.Cells[index].GetX(), Board.Cells[index].GetY());
        TellBoard(*this, TBoardNews::Picked);
        return;
    }
    ForgetHint();
    Frame.Hide();
    FirstClick = true;
    // A second click on a tile, even the picked one, puts the tile down without a move or a step.
    if (Board.Cells[index].Value > -1) return TellBoard(*this, TBoardNews::Cancelled);
    Target = index;
    TryMove();
}

void TMainForm::TryMove()
{
    if (!PlacementAllowed(Board.Values(), Source, Target))
        return TellBoard(*this, TBoardNews::Refused);
    Board.Exchange(Source, Target);
    UndoSource = Source;
    UndoTarget = Target;
    if (Steps < StepLimit) ++Steps;
    History.MoveMade();
    ShowSteps();
    Undo->setEnabled(true);
    // The win tells the winning move itself.
    if (Board.Solved()) return Victory();
    TellBoard(*this, TBoardNews::Moved);
}

void TMainForm::TakeHintedMove(const TMove& Move)
{
    // A tile in hand is put down first, as a click on it does; then the
    // hint's tile is picked as a click picks it.
    if (!FirstClick)
        FormMouseDown(Qt::LeftButton, {}, Board.Cells[Source].GetX(), Board.Cells[Source].GetY());
    const TDomino& from = Board.Cells[Move.Source];
    FormMouseDown(Qt::LeftButton, {}, from.GetX(), from.GetY());
    CursorIndex = Move.Target;
    TellBoard(*this, TBoardNews::CursorMoved);
    ShowCursorCell();
}

std::optional<TCells> TMainForm::HintBeforeUndo() const
{
    if (!Undo->isEnabled()) return std::nullopt;
    TCells cells = Board.Values();
    std::swap(cells[UndoSource], cells[UndoTarget]);
    return cells;
}

void TMainForm::UndoClick()
{
    ForgetHint();
    Board.Exchange(UndoTarget, UndoSource);
    --Steps;
    ShowSteps();
    // Only the last move is remembered, so another undo has to wait for the next move.
    Undo->setEnabled(false);
    TellBoard(*this, TBoardNews::Undone);
}
