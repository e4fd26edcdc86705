#include "TMainForm.h"

#include "Pictures.h"

#include "GameResult.h"
#include "TBoardAccessible.h"
#include "TTopTenBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QWindow>

namespace {
constexpr TColor FlashColors[5] = {clRed, clYellow, clLime, clFuchsia, clAqua};

// Another program may unmap or destroy the window while the sequence waits;
// the toolkit still takes it for shown. Not on screen and not minimised, it
// can neither be played nor closed any more.
bool WindowGone(const QWidget& Window)
{
    const QWindow* handle = Window.windowHandle();
    return handle && Window.isVisible() && !handle->isExposed() &&
           !(Window.windowState() & Qt::WindowMinimized);
}
} // namespace

void TMainForm::Victory()
{
    ++VictoryDepth;
    GameWon = true;
    LastScore = Steps;
    History.Won(Steps);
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
    {
        // The outlines are five pixels wide; nothing drawn after them is.
        const TCanvasState kept(Canvas);
        Canvas.Pen.Width = 5;
        FlashTimer.start();
        WaitWhileActive(FlashTimer);
    }
    Tick = 0;
    BurstTimer.start();
    WaitWhileActive(BurstTimer);
    // Held only for the burst: read again for the next victory.
    BurstPictures.reset();
    emit PicturesFreed();
    Game->menuAction()->setEnabled(true);
    ShowRecords(Desktop, this);
    StartNewGame();
    --VictoryDepth;
    if ((CloseHeld || WindowGone(*this)) && !InVictory()) close();
}

void TMainForm::WaitWhileActive(const QTimer& Timer)
{
    while (Timer.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

const TImageList& TMainForm::BurstImage()
{
    // Drawn for the screen's pixels; a fractional scale takes the next larger.
    const int scale = PictureScaleFor(Canvas.ScaleX());
    if (!BurstPictures || BurstPictures->Scale() != scale)
        BurstPictures = TImageList::BurstImage(scale);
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
