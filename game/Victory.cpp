#include "TMainForm.h"

#include "GameResult.h"
#include "TBoardAccessible.h"
#include "TTopTenBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace {
constexpr TColor FlashColors[5] = {clRed, clYellow, clLime, clFuchsia, clAqua};
}

void TMainForm::Victory()
{
    ++VictoryDepth;
    GameWon = true;
    LastScore = Steps;
    Game->menuAction()->setEnabled(false);
    Playing = false;
    Frame.Hide();
    // The bursts paint over the outlines.
    HideCursorMark();
    SetLabelVisible(Infotxt, false);
    SetLabelVisible(InfoShadowTxt, false);
    SetLabelVisible(InfoNum, false);
    SetLabelVisible(InfoShadowNum, false);
    Undo->setEnabled(false);
    TellBoard(*this, TBoardNews::Solved);
    // Read now, so that no burst tick waits for the pictures.
    BurstImage();
    Tick = -1;
    Canvas.Pen.Width = 5;
    FlashTimer.start();
    WaitWhileActive(FlashTimer);
    Canvas.Pen.Width = 1;
    Tick = 0;
    BurstTimer.start();
    WaitWhileActive(BurstTimer);
    Game->menuAction()->setEnabled(true);
    ShowRecords(this);
    StartNewGame();
    --VictoryDepth;
    if (CloseHeld && !InVictory()) close();
}

void TMainForm::WaitWhileActive(const QTimer& Timer)
{
    while (Timer.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

const TImageList& TMainForm::BurstImage()
{
    if (!BurstPictures) BurstPictures = TImageList::BurstImage();
    return *BurstPictures;
}

void TMainForm::FlashTimerTimer()
{
    if (Tick >= 10) {
        FlashTimer.stop();
        Canvas.Pen.Color = clGreen;
    } else {
        ++Tick;
        Canvas.Pen.Color = FlashColors[Tick % 5];
    }
    const QSize outer = OuterSize();
    const int w = outer.width();
    const int h = outer.height();
    Canvas.MoveTo(0, 0);
    Canvas.LineTo(w - 10, 0);
    Canvas.LineTo(w - 10, h - 50);
    Canvas.LineTo(0, h - 50);
    Canvas.LineTo(0, 0);
}

void TMainForm::BurstTimerTimer()
{
    if (Tick >= 5)
        BurstTimer.stop();
    else
        ++Tick;
    for (int i = 1; i <= CellCount; ++i) {
        TDomino& cell = Board.Cells[i];
        cell.Hide();
        BurstX = cell.GetX() - 22;
        BurstY = cell.GetY() - 22;
        Canvas.DrawMasked(BurstX, BurstY, BurstImage().Picture(Tick), BurstImage().Mask(Tick));
    }
}
