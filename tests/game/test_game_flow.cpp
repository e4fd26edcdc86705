/*
 * Plays the domino board through mouse clicks and menu commands on a real main window, then checks
 * the form's state, captions and pixels. Apart from the test of New, each test lays out a known
 * arrangement with Play, sends clicks through Click, Move or ClickAt, and reads the result from
 * State() or Values(). FirstClick is true while no tile is picked. A tile's value has its two
 * halves as digits, so 65 is 6|5 and 0 is 0|0, which is why an empty cell needs the separate value
 * EmptyCell. Undo reaches back one move, and the step count stops at 600.
 */
#include "GameFixture.h"

#include <algorithm>

class TestGameFlow : public QObject {
    Q_OBJECT
  private slots:
    void newDealsAndEnablesAgain();
    void againReplaysTheLastDealAfterMoves();
    void clicks_data();
    void clicks();
    void clickOutsideKeepsAPendingPick();
    void otherButtonsDoNothing();
    void refusedMoveChangesNothingOnScreen();
    void acceptedMoveCountsShowsAndEnablesUndo();
    void undoTakesBackOneMoveOnly();
    void undoLeavesAPickAlone();
    void stepCountStopsAt600AndUndoFromThere();
    void placementRulesReachTheBoardThroughClicks_data();
    void placementRulesReachTheBoardThroughClicks();
};

void TestGameFlow::newDealsAndEnablesAgain()
{
    TGameFixture f;
    TMainForm& m = *f.Form;
    CommandOf(m, QStringLiteral("&New"))->trigger();
    QVERIFY(m.State().Playing);
    QVERIFY(CommandOf(m, QStringLiteral("&Again"))->isEnabled());
    QVERIFY(!CommandOf(m, QStringLiteral("&Undo"))->isEnabled());
    QCOMPARE(m.State().Steps, 0);
    QCOMPARE(m.State().InfoNum.Caption, QStringLiteral("0"));
    for (int i = 29; i <= 31; ++i)
        QCOMPARE(m.State().Board.Cells[i].Value, EmptyCell);
    // A form that has not dealt yet holds HomeCells(), so a difference shows that New really laid
    // out a deal.
    QVERIFY(f.Values() != HomeCells());
}

void TestGameFlow::againReplaysTheLastDealAfterMoves()
{
    TGameFixture f;
    TMainForm& m = *f.Form;
    f.Play(OneMoveFromSolved());
    f.Move(26, 30);
    f.Move(23, 31);
    // Leaves a pick pending on top of the two moves, so that Again has a frame, a pick, a count
    // and an undo to clear.
    f.Click(5);
    QCOMPARE(m.State().Steps, 2);
    CommandOf(m, QStringLiteral("&Again"))->trigger();
    QCOMPARE(f.Values(), OneMoveFromSolved());
    QCOMPARE(m.State().Steps, 0);
    QCOMPARE(m.State().InfoNum.Caption, QStringLiteral("0"));
    QVERIFY(!m.State().Frame.IsVisible());
    QVERIFY(!CommandOf(m, QStringLiteral("&Undo"))->isEnabled());
    QVERIFY(m.State().FirstClick);
}

// The state table of picking and placing, one click sequence per row.
void TestGameFlow::clicks_data()
{
    // Source keeps the last picked cell after a cancel or a move, which is why rows that end with
    // firstClick true still expect 27 or 23. It is 0 only where nothing was picked.
    QTest::addColumn<QList<int>>("cells");
    QTest::addColumn<bool>("firstClick");
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("frameShown");
    QTest::addColumn<int>("steps");
    QTest::newRow("empty cell first does nothing") << QList<int>{30} << true << 0 << false << 0;
    QTest::newRow("a tile is picked") << QList<int>{27} << false << 27 << true << 0;
    QTest::newRow("the picked tile again cancels")
        << QList<int>{27, 27} << true << 27 << false << 0;
    QTest::newRow("another tile cancels, not picked")
        << QList<int>{27, 26} << true << 27 << false << 0;
    QTest::newRow("refused move cancels") << QList<int>{27, 30} << true << 27 << false << 0;
    QTest::newRow("accepted move") << QList<int>{23, 28} << true << 23 << false << 1;
}

void TestGameFlow::clicks()
{
    QFETCH(QList<int>, cells);
    QFETCH(bool, firstClick);
    QFETCH(int, source);
    QFETCH(bool, frameShown);
    QFETCH(int, steps);
    TGameFixture f;
    // 0|0 stands in cell 23 and 2|2 in reserve cell 29; cell 28 is empty and takes 0|0.
    f.Play(Arranged({{28, EmptyCell}, {23, 0}, {29, 22}}));
    for (int c : cells)
        f.Click(c);
    QCOMPARE(f.Form->State().FirstClick, firstClick);
    QCOMPARE(f.Form->State().Source, source);
    QCOMPARE(f.Form->State().Frame.IsVisible(), frameShown);
    QCOMPARE(f.Form->State().Steps, steps);
}

// Cell 29 stands at X 10, Y 320 and holds 0|0. Both later points miss the cells: X 95 falls in the
// gap before cell 2, which starts at 100, and 5, 5 lies above and left of the first cell. Pixel 5,
// 318 is the corner of the red frame, 5 left of the tile and 2 above it.
void TestGameFlow::clickOutsideKeepsAPendingPick()
{
    TGameFixture f;
    f.Play(OneMoveFromSolved());
    f.Click(29);
    ClickAt(*f.Form, Qt::LeftButton, QPoint(95, 40));
    ClickAt(*f.Form, Qt::LeftButton, QPoint(5, 5));
    QVERIFY(!f.Form->State().FirstClick);
    QVERIFY(f.Form->State().Frame.IsVisible());
    QCOMPARE(f.Form->State().Canvas.Pixel(5, 318), ToRgb(clRed));
}

// The point 20, 330 lies inside cell 29, where a left click would pick 0|0, so FirstClick stays
// true because of the button and not because of the place.
void TestGameFlow::otherButtonsDoNothing()
{
    TGameFixture f;
    f.Play(OneMoveFromSolved());
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        ClickAt(*f.Form, b, QPoint(20, 330));
        QVERIFY(f.Form->State().FirstClick);
    }
}

void TestGameFlow::refusedMoveChangesNothingOnScreen()
{
    TGameFixture f;
    f.Play(OneMoveFromSolved());
    // The kept picture must show the new arrangement in full. The refused move then frames cell 27
    // and takes the frame away again, and the comparison fails if one pixel of it stays.
    Repaint(*f.Form);
    const QImage before = f.Form->State().Canvas.Image().copy();
    f.Move(27, 30);
    QCOMPARE(f.Form->State().Canvas.Image(), before);
    QCOMPARE(f.Values(), OneMoveFromSolved());
    QCOMPARE(f.Form->State().Steps, 0);
    QVERIFY(!CommandOf(*f.Form, QStringLiteral("&Undo"))->isEnabled());
}

void TestGameFlow::acceptedMoveCountsShowsAndEnablesUndo()
{
    TGameFixture f;
    // 1|1 from cell 26 to reserve 30, after 0|0 in 29.
    f.Play(OneMoveFromSolved());
    f.Move(26, 30);
    QCOMPARE(f.Form->State().Board.Cells[30].Value, 11);
    QCOMPARE(f.Form->State().Board.Cells[26].Value, EmptyCell);
    QCOMPARE(f.Form->State().UndoSource, 26);
    QCOMPARE(f.Form->State().UndoTarget, 30);
    QCOMPARE(f.Form->State().Steps, 1);
    QCOMPARE(f.Form->State().InfoNum.Caption, QStringLiteral("1"));
    // The count is held in two captions, and updating only one would leave them with different
    // numbers.
    QCOMPARE(f.Form->State().InfoShadowNum.Caption, QStringLiteral("1"));
    QVERIFY(CommandOf(*f.Form, QStringLiteral("&Undo"))->isEnabled());
    // Both cells are redrawn at once: 26 hatched, 30 a tile with its divider.
    QCOMPARE(f.Form->State().Canvas.Pixel(460 + 40, 270 + 20) == ToRgb(clWhite), false);
    QCOMPARE(f.Form->State().Canvas.Pixel(100 + 40, 320 + 20), ToRgb(clWhite));
}

// There is one undo pair, and the second move replaces the first in it. Undo therefore brings 2|2
// back to cell 23, leaves 1|1 in 30 and is then disabled.
void TestGameFlow::undoTakesBackOneMoveOnly()
{
    TGameFixture f;
    f.Play(OneMoveFromSolved());
    f.Move(26, 30);
    f.Move(23, 31);
    QCOMPARE(f.Form->State().Steps, 2);
    CommandOf(*f.Form, QStringLiteral("&Undo"))->trigger();
    QCOMPARE(f.Form->State().Steps, 1);
    QCOMPARE(f.Form->State().Board.Cells[23].Value, 22);
    QCOMPARE(f.Form->State().Board.Cells[31].Value, EmptyCell);
    QCOMPARE(f.Form->State().Board.Cells[30].Value, 11);
    QVERIFY(!CommandOf(*f.Form, QStringLiteral("&Undo"))->isEnabled());
}

// The pick comes after the move, so Source is 27 while the undo pair is still 26 and 30. Undo has
// to work from that pair alone; using or resetting Source would lose the pick.
void TestGameFlow::undoLeavesAPickAlone()
{
    TGameFixture f;
    f.Play(OneMoveFromSolved());
    f.Move(26, 30);
    f.Click(27);
    CommandOf(*f.Form, QStringLiteral("&Undo"))->trigger();
    QVERIFY(!f.Form->State().FirstClick);
    QCOMPARE(f.Form->State().Source, 27);
    QVERIFY(f.Form->State().Frame.IsVisible());
}

void TestGameFlow::stepCountStopsAt600AndUndoFromThere()
{
    TGameFixture f;
    f.Play(OneMoveFromSolved());
    // 1|1 to reserve cell 30 and back below 2|1 (sum 3), 300 times.
    f.MoveBackAndForth(26, 30, 599);
    QCOMPARE(f.Form->State().Steps, 599);
    // 599 is odd, so the tile now stands in cell 30, and this 600th move brings it home.
    f.Move(30, 26);
    QCOMPARE(f.Form->State().Steps, 600);
    f.Move(26, 30); // allowed, still counted as 600
    QCOMPARE(f.Form->State().Board.Cells[30].Value, 11);
    QCOMPARE(f.Form->State().Steps, 600);
    QCOMPARE(f.Form->State().InfoNum.Caption, QStringLiteral("600"));
    CommandOf(*f.Form, QStringLiteral("&Undo"))->trigger();
    QCOMPARE(f.Form->State().Board.Cells[26].Value, 11);
    // 601 moves were made and one is taken back, but the count falls from its limit: 600 - 1 =
    // 599.
    QCOMPARE(f.Form->State().Steps, 599);
    QCOMPARE(f.Form->State().InfoNum.Caption, QStringLiteral("599"));
}

void TestGameFlow::placementRulesReachTheBoardThroughClicks_data()
{
    QTest::addColumn<TCells>("cells");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("moved");
    QTest::newRow("0|0 into 29") << HomeCells() << 28 << 29 << true;
    QTest::newRow("0|0 refused by 30") << HomeCells() << 28 << 30 << false;
    // Displaced tiles go to reserve cells so that each tile still occurs once: here 5|5 leaves
    // cell 8 for 29. 6|4 has the sum 10, one less than 6|5 above it.
    QTest::newRow("6|4 below 6|5") << Arranged({{8, EmptyCell}, {29, 55}}) << 3 << 8 << true;
    // 5|5 is refused even by its own home cell 8, because cell 2 above is empty while its 6|5
    // waits in cell 30.
    QTest::newRow("nothing below an empty cell")
        << Arranged({{2, EmptyCell}, {8, EmptyCell}, {29, 55}, {30, 65}}) << 29 << 8 << false;
    QTest::newRow("6|6 refused by cell 7")
        << Arranged({{7, EmptyCell}, {29, 60}}) << 1 << 7 << false;
}

void TestGameFlow::placementRulesReachTheBoardThroughClicks()
{
    QFETCH(TCells, cells);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, moved);
    TGameFixture f;
    f.Play(cells);
    const int tile = cells[from];
    f.Move(from, to);
    // The target is empty at the start of every row and no tile occurs twice, so it holds this
    // value only if the move went through.
    QCOMPARE(f.Form->State().Board.Cells[to].Value == tile, moved);
    QCOMPARE(f.Form->State().Steps, moved ? 1 : 0);
}

QTEST_MAIN(TestGameFlow)
#include "test_game_flow.moc"
