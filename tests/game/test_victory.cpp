/*
 * Plays from a board one move short of solved and checks what the winning move sets off: twelve
 * flash ticks, six burst ticks, the records dialog and a fresh deal. The winning f.Move returns
 * only after all of that, so observers are connected to FlashTimer and BurstTimer, and the answer
 * to the dialog is armed, before the move is made. The observers store what they see in locals,
 * which are checked once the move has returned. They run after the form's own handler for the same
 * tick and so see its result.
 */
#include "GameFixture.h"
#include "HelpViewer.h"

#include "TTopTenBox.h"
#include "VictoryProbe.h"
#include "VirtualKeys.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

// One flash tick as sampled by the observer: the pen in use and two pixels that the outline must
// have covered.
struct TOutline {
    TColor PenColor;
    int PenWidth;
    QRgb TopEdge;   // a pixel on the top side of the outline
    QRgb RightEdge; // a pixel on the right side
};

// Answers the records dialog when it comes up: optionally types a name and
// presses Enter in it, then closes it.
struct TRecordsAnswer {
    QString Name;
    // What AnswerRecords reports: the tests expect true for a result that enters the table and
    // false for one that does not.
    bool Offered = false;
    // Set only when a TTopTenBox was really found, so a test can prove that the dialog came up.
    bool Seen = false;
    // NewRank as it stood when the dialog was found, taken before the dialog is answered.
    int Rank = 0;
    void Arm()
    {
        // Fires from whatever event loop is running, usually one inside f.Move. The lambda holds
        // this, so the object must live until the dialog has been answered.
        QTimer::singleShot(20, [this] { Answer(); });
    }
    void Answer()
    {
        // The cast fails for no modal widget and for a different one, such as the About box; both
        // mean trying again in 20 ms.
        auto* box = qobject_cast<TTopTenBox*>(QApplication::activeModalWidget());
        if (!box) {
            Arm();
            return;
        }
        Seen = true;
        Rank = NewRank;
        Offered = AnswerRecords(*box, Name);
    }
};

// Wins a game with its winning move after Moves others (an even number): 1|1
// to reserve cell 30 and back, then 0|0 home from reserve cell 29.
void WinAfterMoves(TGameFixture& f, int Moves, TRecordsAnswer& Answer)
{
    f.Form->show();
    f.Play(OneMoveFromSolved());
    // The count is even so that 1|1 ends up back in cell 26. With 40 moves here the winning move
    // is the 41st.
    f.MoveBackAndForth(26, 30, Moves);
    // Must come before the winning move, which would otherwise wait on a dialog that nothing
    // closes.
    Answer.Arm();
    f.Move(29, 28);
}

} // namespace

class TestVictory : public QObject {
    Q_OBJECT
  private slots:
    void winningMoveRunsTheWholeSequence();
    void flashDrawsTwelveOutlinesInOrder();
    void burstShowsPictures1To5And5AtEveryCell();
    void inputDuringTheSequenceChangesNothing();
    void lastScoreIsTheShownCountAlsoAt600();
    void theResultReachesTheFile();
    void closeDuringTheSequenceWaitsForItsEnd();
    void aboutBoxDuringTheFlashHoldsTheBurstUntilItCloses();
    void helpWorksDuringTheSequence();
    void repaintDuringTheBurstRedrawsOnlyTheState();
    void repaintDuringTheFlashDrawsCellsWithAThinPen();
    void noOtherMoveCallsVictory();
};

void TestVictory::winningMoveRunsTheWholeSequence()
{
    TGameFixture f;
    f.Form->show();
    f.Play(OneMoveFromSolved());
    f.Move(26, 30);
    f.Move(30, 26);
    TRecordsAnswer answer;
    answer.Arm();
    f.Move(29, 28);
    QVERIFY(answer.Seen);
    // Afterwards: a fresh deal, the display back, Undo off, Again on.
    QVERIFY(!GameWon);
    // Two moves out and back plus the winning one.
    QCOMPARE(LastScore, 3);
    QCOMPARE(f.Form->State().Steps, 0);
    QVERIFY(f.Form->State().Playing);
    QVERIFY(f.Form->State().Infotxt.Visible && f.Form->State().InfoNum.Visible);
    QCOMPARE(f.Form->State().InfoNum.Caption, QStringLiteral("0"));
    QVERIFY(!CommandOf(*f.Form, QStringLiteral("&Undo"))->isEnabled());
    QVERIFY(CommandOf(*f.Form, QStringLiteral("&Again"))->isEnabled());
    QVERIFY(MenuOf(*f.Form, QStringLiteral("&Game"))->menuAction()->isEnabled());
    // The flash draws with a pen 5 wide; later drawing needs the thin one again.
    QCOMPARE(f.Form->State().Canvas.Pen.Width, 1);
    QVERIFY(!f.Form->State().FlashTimer.isActive() && !f.Form->State().BurstTimer.isActive());
    for (int i = 1; i <= CellCount; ++i)
        QVERIFY(f.Form->State().Board.Cells[i].IsVisible());
    // These are the reserve cells. Cell 29 held the 0|0 before the win, so finding it empty also
    // shows that a new deal replaced the old board.
    for (int i = 29; i <= 31; ++i)
        QCOMPARE(f.Form->State().Board.Cells[i].Value, EmptyCell);
}

void TestVictory::flashDrawsTwelveOutlinesInOrder()
{
    TGameFixture f;
    f.Form->show();
    // Smaller than the largest size, so the outline has to follow the window's actual size to
    // pass.
    f.ResizeOuter(QSize(500, 300));
    const QSize outer = f.Form->OuterSize();
    QList<TOutline> outlines;
    // Connected after the window's own handler, so it sees each tick's result.
    connect(&f.Form->State().FlashTimer, &QTimer::timeout, f.Form.get(), [&] {
        const TCanvas& c = f.Form->State().Canvas;
        // At 500 by 300 the samples are (250, 1) on the top side and (490, 125) on the right.
        outlines << TOutline{c.Pen.Color, c.Pen.Width, c.Pixel(outer.width() / 2, 1),
                             c.Pixel(outer.width() - 10, (outer.height() - 50) / 2)};
    });
    bool greenAfterFlash = true;
    connect(&f.Form->State().BurstTimer, &QTimer::timeout, f.Form.get(), [&] {
        // The first burst tick comes after the whole flash, so the outline's place must be
        // background again by then.
        if (f.Form->State().Tick == 1) {
            greenAfterFlash =
                f.Form->State().Canvas.Pixel(outer.width() / 2, 1) == ToRgb(clGreen) &&
                f.Form->State().Canvas.Pixel(outer.width() - 10, 60) == ToRgb(clGreen);
        }
    });
    f.Play(OneMoveFromSolved());
    TRecordsAnswer answer;
    answer.Arm();
    f.Move(29, 28);
    // Five colours run through twice, then red once more, which makes eleven. The twelfth is the
    // background green and wipes the outline out.
    const TColor order[12] = {clRed,    clYellow, clLime,    clFuchsia, clAqua, clRed,
                              clYellow, clLime,   clFuchsia, clAqua,    clRed,  clGreen};
    QCOMPARE(outlines.size(), 12);
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(outlines[i].PenColor, order[i]);
        QCOMPARE(outlines[i].PenWidth, 5);
        QCOMPARE(outlines[i].TopEdge, ToRgb(order[i]));
        QCOMPARE(outlines[i].RightEdge, ToRgb(order[i]));
    }
    QVERIFY(greenAfterFlash);
}

void TestVictory::burstShowsPictures1To5And5AtEveryCell()
{
    TGameFixture f;
    f.Form->show();
    const TImageList& images = f.Form->BurstImage();
    QList<int> ticks;
    QString failure;
    connect(&f.Form->State().BurstTimer, &QTimer::timeout, f.Form.get(), [&] {
        const int tick = f.Form->State().Tick;
        ticks << tick;
        const QImage& picture = images.Picture(tick);
        const QImage& mask = images.Mask(tick);
        // The first mismatch ends the search: the break leaves only the innermost loop, and the
        // outer ones stop because failure is no longer empty. The message thus names the first bad
        // pixel.
        for (int i = 1; i <= CellCount && failure.isEmpty(); ++i) {
            const TDomino& cell = f.Form->State().Board.Cells[i];
            if (cell.IsVisible()) failure = QStringLiteral("cell %1 not hidden").arg(i);
            for (int y = 0; y < 100 && failure.isEmpty(); ++y) {
                for (int x = 0; x < 130; ++x) {
                    // The picture is 130 by 100 and starts 22 pixels left of and above the cell's
                    // position, so it reaches beyond the cell on each side.
                    const int cx = cell.GetX() - 22 + x;
                    const int cy = cell.GetY() - 22 + y;
                    const QRgb got = f.Form->State().Canvas.Pixel(cx, cy);
                    const bool inCell = cx >= cell.GetX() - 3 && cx <= cell.GetX() + 79 &&
                                        cy >= cell.GetY() && cy <= cell.GetY() + 42;
                    // Starting from the actual colour means that a pixel outside both the
                    // picture's opaque part and the cell is accepted as it is.
                    QRgb want = got;
                    // A dark mask pixel is opaque and must show the picture. Under a light one the
                    // cell area must be green, which proves that the tile and the previous picture
                    // are gone.
                    if (qGray(mask.pixel(x, y)) < 128)
                        want = picture.pixel(x, y);
                    else if (inCell)
                        want = ToRgb(clGreen);
                    if (got != want) {
                        failure = QStringLiteral("tick %1 cell %2 pixel %3,%4")
                                      .arg(tick)
                                      .arg(i)
                                      .arg(x)
                                      .arg(y);
                        break;
                    }
                }
            }
        }
    });
    f.Play(OneMoveFromSolved());
    QImage afterBurst;
    TRecordsAnswer answer;
    // The board as the records dialog comes up: the burst is over.
    std::function<void()> wait = [&] {
        if (QApplication::activeModalWidget()) {
            // A deep copy, because the canvas is drawn again for the new deal before the checks
            // below run.
            afterBurst = f.Form->State().Canvas.Image().copy();
            answer.Answer();
        } else {
            // Passes itself on by reference, which works because f.Move keeps this function's
            // locals alive until the dialog is answered.
            QTimer::singleShot(10, wait);
        }
    };
    QTimer::singleShot(0, wait);
    f.Move(29, 28);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The tick number is also the picture's index, and the last picture stays for a second tick.
    QCOMPARE(ticks, (QList<int>{1, 2, 3, 4, 5, 5}));
    QVERIFY(!afterBurst.isNull());
    for (int y = 0; y < 390; ++y)
        for (int x = 0; x < 640; ++x)
            QVERIFY2(
                afterBurst.pixel(x, y) == ToRgb(clGreen),
                qPrintable(
                    QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(afterBurst.pixel(x, y), 0, 16)));
}

void TestVictory::inputDuringTheSequenceChangesNothing()
{
    TGameFixture f;
    f.Form->show();
    f.Play(OneMoveFromSolved());
    int probes = 0;
    QString changed;
    // Clicks on the last move's two cells and keys, while the timers run.
    auto clicksAndKeys = [&] {
        const QList<QPoint> cells{QPoint(HomePlace(28).X + 10, HomePlace(28).Y + 10),
                                  QPoint(HomePlace(29).X + 10, HomePlace(29).Y + 10)};
        // Probing stops at the first change so that its description is kept, while the ticks are
        // still counted.
        if (changed.isEmpty()) changed = InputDuringVictoryChanges(*f.Form, f.Desktop, cells);
        ++probes;
    };
    connect(&f.Form->State().FlashTimer, &QTimer::timeout, f.Form.get(), clicksAndKeys);
    connect(&f.Form->State().BurstTimer, &QTimer::timeout, f.Form.get(), clicksAndKeys);
    TRecordsAnswer answer;
    answer.Arm();
    f.Move(29, 28);
    // Twelve flash ticks and six burst ticks, so input was tried at each step of the sequence.
    QCOMPARE(probes, 18);
    QCOMPARE(changed, QString());
    // The winning move alone; a probe taken as a move would have raised it.
    QCOMPARE(LastScore, 1);
}

void TestVictory::lastScoreIsTheShownCountAlsoAt600()
{
    TGameFixture f;
    TRecordsAnswer answer;
    WinAfterMoves(f, 600, answer);
    // 600 moves and the winning one make 601, but the expected score is 600, the highest count
    // shown.
    QCOMPARE(LastScore, 600);
    QVERIFY(answer.Seen);
    // A result of 600 is worse than the 500 of the default entries, so no name is asked for.
    QVERIFY(!answer.Offered);
}

void TestVictory::theResultReachesTheFile()
{
    TGameFixture f;
    TRecordsAnswer answer;
    answer.Name = QStringLiteral("Vera");
    WinAfterMoves(f, 40, answer);
    QVERIFY(answer.Offered);
    QCOMPARE(answer.Rank, 1);
    QFile file(QDir(f.Dir.path()).filePath(QStringLiteral("pipstk.rdt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // 40 moves and the winning one give 41, which beats the default 500 and takes rank 1, pushing
    // an Anonymous entry to second place. Name and score each end in CR LF.
    QVERIFY(file.readAll().startsWith("Vera\r\n41\r\nAnonymous\r\n500\r\n"));
}

void TestVictory::closeDuringTheSequenceWaitsForItsEnd()
{
    TGameFixture f;
    f.Form->show();
    QSignalSpy closed(f.Form.get(), &TMainForm::Closed);
    bool closedEarly = false;
    connect(&f.Form->State().FlashTimer, &QTimer::timeout, f.Form.get(), [&] {
        // Asks for the close in the middle of the flash; the checks on later ticks show whether it
        // was put off.
        if (f.Form->State().Tick == 3) f.Form->close();
        closedEarly |= closed.count() > 0;
    });
    connect(&f.Form->State().BurstTimer, &QTimer::timeout, f.Form.get(),
            [&] { closedEarly |= closed.count() > 0 || !f.Form->isVisible(); });
    f.Play(OneMoveFromSolved());
    TRecordsAnswer answer;
    answer.Arm();
    f.Move(29, 28);
    QVERIFY(!closedEarly);
    QVERIFY(answer.Seen);
    // The close asked for earlier is carried out once, after the records dialog, and without a
    // second request.
    QCOMPARE(closed.count(), 1);
    QVERIFY(!f.Form->isVisible());
}

void TestVictory::aboutBoxDuringTheFlashHoldsTheBurstUntilItCloses()
{
    TGameFixture f;
    f.Form->show();
    bool aboutClosed = false;
    int flashTicksWhileOpen = 0;
    int burstTicksBeforeClose = 0;
    connect(&f.Form->State().FlashTimer, &QTimer::timeout, f.Form.get(), [&] {
        if (f.Form->State().Tick == 2) {
            // Opened from within a tick, as a menu command would be.
            QTimer::singleShot(0, f.Form.get(), [&] {
                // Scheduled before About is triggered, since trigger() returns only when the box
                // has closed.
                QTimer::singleShot(400, [&] {
                    if (QWidget* box = QApplication::activeModalWidget()) box->close();
                    aboutClosed = true;
                });
                CommandOf(*f.Form, QStringLiteral("&About..."))->trigger();
            });
        }
        // The box opens after tick 2, which leaves ten ticks to count. Asking for eight below
        // allows for some delay in opening.
        if (QApplication::activeModalWidget()) ++flashTicksWhileOpen;
    });
    connect(&f.Form->State().BurstTimer, &QTimer::timeout, f.Form.get(),
            [&] { burstTicksBeforeClose += !aboutClosed; });
    // Adds one for each burst tick that comes while the box is still open; the expected total is
    // 0.
    f.Play(OneMoveFromSolved());
    TRecordsAnswer answer;
    QTimer::singleShot(600, [&] { answer.Arm(); });
    f.Move(29, 28);
    QVERIFY(aboutClosed);
    QVERIFY(flashTicksWhileOpen >= 8);
    QCOMPARE(burstTicksBeforeClose, 0);
    QVERIFY(answer.Seen);
}

void TestVictory::helpWorksDuringTheSequence()
{
    TGameFixture f;
    f.Desktop.Help = [&](QWidget* Owner, const QString& File, THelpCommand Command, int Data) {
        WinHelp(f.Desktop, Owner, File, Command, Data);
    };
    f.Form->show();
    bool helpEnabled = false;
    connect(&f.Form->State().FlashTimer, &QTimer::timeout, f.Form.get(), [&] {
        if (f.Form->State().Tick == 1) {
            // During the sequence Help stays usable while the whole Game menu is switched off.
            helpEnabled = MenuOf(*f.Form, QStringLiteral("&Help"))->menuAction()->isEnabled() &&
                          CommandOf(*f.Form, QStringLiteral("&Rules"))->isEnabled() &&
                          !MenuOf(*f.Form, QStringLiteral("&Game"))->menuAction()->isEnabled();
            CommandOf(*f.Form, QStringLiteral("&Rules"))->trigger();
        }
    });
    f.Play(OneMoveFromSolved());
    TRecordsAnswer answer;
    answer.Arm();
    f.Move(29, 28);
    QVERIFY(helpEnabled);
    bool viewerShown = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        viewerShown |= w->objectName() == QStringLiteral("HelpViewer") && w->isVisible();
    // Quit comes before the check of viewerShown, so the viewer is closed even if the check fails.
    WinHelp(f.Desktop, nullptr, QStringLiteral("pipstk.hlp"), THelpCommand::Quit, 0);
    QVERIFY(viewerShown);
}

void TestVictory::repaintDuringTheBurstRedrawsOnlyTheState()
{
    TGameFixture f;
    f.Form->show();
    bool onlyGreen = true;
    connect(&f.Form->State().BurstTimer, &QTimer::timeout, f.Form.get(), [&] {
        if (f.Form->State().Tick != 3) return;
        Repaint(*f.Form);
        const QImage& image = f.Form->State().Canvas.Image();
        // The burst pictures are not part of the state, and cells and step labels are hidden at
        // this point, so a repaint must leave plain green everywhere, the label rows included.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                onlyGreen &= image.pixel(x, y) == ToRgb(clGreen);
    });
    f.Play(OneMoveFromSolved());
    TRecordsAnswer answer;
    answer.Arm();
    f.Move(29, 28);
    QVERIFY(onlyGreen);
}

void TestVictory::repaintDuringTheFlashDrawsCellsWithAThinPen()
{
    TGameFixture f;
    f.Form->show();
    QImage repainted;
    int widthAfterRepaint = 0;
    connect(&f.Form->State().FlashTimer, &QTimer::timeout, f.Form.get(), [&] {
        if (f.Form->State().Tick != 3) return;
        Repaint(*f.Form);
        // Copied at once, because the following ticks draw on the same canvas.
        repainted = f.Form->State().Canvas.Image().copy();
        widthAfterRepaint = f.Form->State().Canvas.Pen.Width;
    });
    f.Play(OneMoveFromSolved());
    TRecordsAnswer answer;
    answer.Arm();
    f.Move(29, 28);
    // The repaint draws the cells with a thin pen but must hand back the width of 5 that the
    // remaining outlines need.
    QCOMPARE(widthAfterRepaint, 5);
    // The solved board as a plain repaint draws it.
    const QImage expected = HomePicture();
    // Stops above the step labels, which HomePicture does not contain. The match also shows that
    // the repaint removed the outline.
    for (int y = 0; y < 290; ++y)
        for (int x = 0; x < 650; ++x)
            QCOMPARE(repainted.pixel(x, y), expected.pixel(x, y));
}

void TestVictory::noOtherMoveCallsVictory()
{
    TGameFixture f;
    f.Form->show();
    f.Play(OneMoveFromSolved());
    QSignalSpy flash(&f.Form->State().FlashTimer, &QTimer::timeout);
    f.Move(26, 30); // accepted, not solved
    f.Move(30, 26);
    f.Move(27, 29); // cancelled: 29 holds a tile
    // Only the two accepted moves count; the cancelled one adds no step.
    QCOMPARE(f.Form->State().Steps, 2);
    QVERIFY(f.Form->State().Playing);
    QCOMPARE(flash.count(), 0);
    QVERIFY(!GameWon);
}

QTEST_MAIN(TestVictory)
#include "test_victory.moc"
