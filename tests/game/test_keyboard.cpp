/*
 * Sends key presses to the main window and checks where the keyboard cursor stands, what the key
 * does to the board and where the game asks the pointer to go. The cursor is a cell number from 1
 * to 31 in CursorIndex, and Enter or Space acts on that cell as a click would. The fixture's
 * Desktop collects the pointer requests. A key asks for one even when it has no action of its own,
 * unless the cursor cell lies too far right or down for the window. The mapping from Qt keys to
 * virtual keys is tested without a window.
 */
#include "GameFixture.h"

#include "VirtualKeys.h"

#include "TFormView.h"

#include <QKeyEvent>
#include <QMenuBar>

namespace {

// Where the game asks the pointer to go from now on.
struct TPointerWatch {
    // Refers to the fixture's own list, so new requests show up here at once. The fixture must
    // outlive the watch.
    QList<QPoint>& Requests;
    // Clearing drops what earlier steps asked for, such as a walk to the starting cell, so tests
    // can count from zero.
    explicit TPointerWatch(TGameFixture& F) : Requests(F.Desktop.PointerMoves) { Requests.clear(); }
};

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
  private slots:
    void arrowsWalkTheCellsWithWrapAround_data();
    void arrowsWalkTheCellsWithWrapAround();
    void everyKeyPutsThePointerOnTheCursorCell();
    void thePointerLandsAtOnePointOfTheCellWhateverTheMenuBarsHeight_data();
    void thePointerLandsAtOnePointOfTheCellWhateverTheMenuBarsHeight();
    void pointerStaysWhenTheCellLiesBeyondANarrowWindow();
    void enterAndSpacePickAndPlace();
    void backspaceUndoesOnlyWhenUndoIsEnabled();
    void f2DealsAndTheCursorStays();
    void beforeTheFirstGameOnlyTheArrowsAndF2Act();
    void qtKeysMapToVirtualKeys_data();
    void qtKeysMapToVirtualKeys();
};

void TestKeyboard::arrowsWalkTheCellsWithWrapAround_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("left from 1 wraps to 31") << 1 << int(VK_LEFT) << 31;
    QTest::newRow("right from 31 wraps to 1") << 31 << int(VK_RIGHT) << 1;
    QTest::newRow("right from 7 to the second row") << 7 << int(VK_RIGHT) << 8;
    QTest::newRow("left from 8") << 8 << int(VK_LEFT) << 7;
    QTest::newRow("up does not move it") << 8 << int(VK_UP) << 8;
}

// Shift is held during the key press to show that a modifier does not change what an arrow does.
void TestKeyboard::arrowsWalkTheCellsWithWrapAround()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    TGameFixture f;
    f.WalkCursorTo(from);
    TPointerWatch watch(f);
    PressKey(*f.Form, key, Qt::ShiftModifier);
    QCOMPARE(f.Form->State().CursorIndex, to);
}

void TestKeyboard::everyKeyPutsThePointerOnTheCursorCell()
{
    TGameFixture f;
    f.Form->show();
    f.ResizeOuter(QSize(650, 440));
    f.WalkCursorTo(2);
    TPointerWatch watch(f);
    const QRect outer = f.Form->OuterRect();
    for (int key : {int('A'), int(VK_DOWN), int(VK_SHIFT)})
        PressKey(*f.Form, key, {});
    PressKey(*f.Form, VK_RIGHT, {});
    // Three keys that leave the cursor on cell 2, then Right to cell 3: one request each makes 4.
    // The first must name cell 2 and the last cell 3, so the pointer follows the cursor after it
    // has moved, not before.
    QCOMPARE(watch.Requests.size(), 4);
    // 45 across and 50 down from the outer corner of the classic frame: 41
    // and 8 into the client area.
    const QPoint cell2 = f.Form->View->mapToGlobal(QPoint(100 + 41, 20 + 8));
    QCOMPARE(watch.Requests[0], cell2);
    QCOMPARE(watch.Requests[3], f.Form->View->mapToGlobal(QPoint(190 + 41, 20 + 8)));
    QVERIFY(outer.contains(watch.Requests[3]));
}

void TestKeyboard::thePointerLandsAtOnePointOfTheCellWhateverTheMenuBarsHeight_data()
{
    // A large menu font (as with Xft.dpi 192 and no scaling) makes the menu
    // bar far taller than the classic one, as a tall title bar moves the client area down.
    QTest::addColumn<int>("menuFontPixels");
    QTest::newRow("the toolkit's menu font") << 0;
    QTest::newRow("a menu font of 60 pixels") << 60;
}

void TestKeyboard::thePointerLandsAtOnePointOfTheCellWhateverTheMenuBarsHeight()
{
    QFETCH(int, menuFontPixels);
    TGameFixture f;
    // 0 keeps the toolkit's font. The font is set before the window is shown and sized, so the
    // layout already has the tall menu bar when positions are read.
    if (menuFontPixels > 0) {
        QFont font = f.Form->menuBar()->font();
        font.setPixelSize(menuFontPixels);
        f.Form->menuBar()->setFont(font);
    }
    f.Form->show();
    f.ResizeOuter(QSize(650, 440));
    // Makes sure the row tests what it claims: without a bar taller than 60 pixels it would only
    // repeat the first row.
    if (menuFontPixels > 0) QVERIFY(f.Form->View->y() > 60);
    TPointerWatch watch(f);
    for (int cell : {1, 9, 21}) {
        f.WalkCursorTo(cell);
        // Drops whatever the walk asked for. Up leaves the cursor where it is but still makes a
        // request, so exactly one is left to examine.
        watch.Requests.clear();
        PressKey(*f.Form, VK_UP, {});
        QCOMPARE(watch.Requests.size(), 1);
        const QPoint local = f.Form->View->mapFromGlobal(watch.Requests[0]);
        const TDomino& domino = f.Form->State().Board.Cells[cell];
        QCOMPARE(local, QPoint(domino.GetX() + 41, domino.GetY() + 8));
        // The point must also hit the cell by the board's own reckoning, so that a mouse click
        // there would act on the cursor cell.
        QCOMPARE(f.Form->State().Board.CellAt(local.x(), local.y()), cell);
    }
}

void TestKeyboard::pointerStaysWhenTheCellLiesBeyondANarrowWindow()
{
    TGameFixture f;
    f.Form->show();
    f.ResizeOuter(QSize(350, 240));
    QCOMPARE(f.Form->OuterSize(), QSize(350, 240));
    // Cell 4 stands at X 280: 280 + 45 <= 350, the pointer moves; cell 5 at 370 does not.
    f.WalkCursorTo(3);
    TPointerWatch watch(f);
    PressKey(*f.Form, VK_RIGHT, {});
    QCOMPARE(watch.Requests.size(), 1);
    PressKey(*f.Form, VK_RIGHT, {});
    // 370 + 45 = 415 is more than 350, so no request is made, yet the cursor itself still moves on
    // to cell 5.
    QCOMPARE(f.Form->State().CursorIndex, 5);
    QCOMPARE(watch.Requests.size(), 1);
    // Cell 19 at Y 170: 170 + 50 <= 240 moves; the reserve cells at Y 320 do not.
    f.WalkCursorTo(19);
    watch.Requests.clear();
    PressKey(*f.Form, VK_UP, {});
    QCOMPARE(watch.Requests.size(), 1);
    // Cell 29 stands at X 10, so the width would allow it (10 + 45 = 55). The height alone stops
    // the pointer: 320 + 50 = 370 is more than 240.
    f.WalkCursorTo(29);
    watch.Requests.clear();
    PressKey(*f.Form, VK_UP, {});
    QCOMPARE(watch.Requests.size(), 0);
}

void TestKeyboard::enterAndSpacePickAndPlace()
{
    TGameFixture f;
    TPointerWatch watch(f);
    f.Play(OneMoveFromSolved());
    f.WalkCursorTo(26);
    PressKey(*f.Form, VK_RETURN, Qt::ControlModifier);
    QVERIFY(!f.Form->State().FirstClick);
    QVERIFY(f.Form->State().Frame.IsVisible());
    // Space on the picked cell cancels the pick that Enter made, so the two keys are
    // interchangeable. The next Enter picks again, and the pick has to survive the walk to cell
    // 30.
    PressKey(*f.Form, VK_SPACE, {});
    QVERIFY(f.Form->State().FirstClick);
    QVERIFY(!f.Form->State().Frame.IsVisible());
    PressKey(*f.Form, VK_RETURN, {});
    f.WalkCursorTo(30);
    PressKey(*f.Form, VK_SPACE, {});
    QCOMPARE(f.Form->State().Board.Cells[30].Value, 11);
    QCOMPARE(f.Form->State().Steps, 1);
}

void TestKeyboard::backspaceUndoesOnlyWhenUndoIsEnabled()
{
    TGameFixture f;
    TPointerWatch watch(f);
    f.Play(OneMoveFromSolved());
    f.Move(26, 30);
    PressKey(*f.Form, VK_BACK, {});
    QCOMPARE(f.Form->State().Board.Cells[26].Value, 11);
    QCOMPARE(f.Form->State().Steps, 0);
    // Undo is disabled after the first Backspace, so this one must leave the board and the count
    // alone. It still asks for the pointer, which gives 2 requests in all; the clicks made by Move
    // add none.
    PressKey(*f.Form, VK_BACK, {});
    QCOMPARE(f.Form->State().Board.Cells[26].Value, 11);
    QCOMPARE(f.Form->State().Board.Cells[30].Value, EmptyCell);
    QCOMPARE(f.Form->State().Steps, 0);
    QCOMPARE(watch.Requests.size(), 2);
}

void TestKeyboard::f2DealsAndTheCursorStays()
{
    TGameFixture f;
    TPointerWatch watch(f);
    f.WalkCursorTo(12);
    PressKey(*f.Form, VK_F2, {});
    QVERIFY(f.Form->State().Playing);
    QVERIFY(CommandOf(*f.Form, QStringLiteral("&Again"))->isEnabled());
    QCOMPARE(f.Form->State().CursorIndex, 12);
    // Neither way of starting a game resets the cursor: it stays on 12 through the deal by F2 and
    // through Again.
    CommandOf(*f.Form, QStringLiteral("&Again"))->trigger();
    QCOMPARE(f.Form->State().CursorIndex, 12);
}

void TestKeyboard::beforeTheFirstGameOnlyTheArrowsAndF2Act()
{
    TGameFixture f;
    TPointerWatch watch(f);
    // Arriving at 28 shows that the arrows work before a deal. The cell holds 0|0, so an Enter or
    // Space that did act would pick it and turn FirstClick false; on an empty cell the check would
    // prove nothing.
    f.WalkCursorTo(28);
    PressKey(*f.Form, VK_RETURN, {});
    PressKey(*f.Form, VK_SPACE, {});
    PressKey(*f.Form, VK_BACK, {});
    QVERIFY(f.Form->State().FirstClick);
    QVERIFY(!f.Form->State().Frame.IsVisible());
    QCOMPARE(f.Values(), HomeCells());
    QVERIFY(!f.Form->State().Playing);
}

void TestKeyboard::qtKeysMapToVirtualKeys_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("virtualKey");
    for (const TKeyRow& row : KeyTable)
        QTest::newRow(row.Name) << int(row.Key) << row.VirtualKey;
}

void TestKeyboard::qtKeysMapToVirtualKeys()
{
    QFETCH(int, qtKey);
    QFETCH(int, virtualKey);
    const QKeyEvent plain(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QCOMPARE(VirtualKeyOf(plain), virtualKey);
    // Shift and the keypad flag must not matter: the same key gives the same virtual key with or
    // without them.
    const QKeyEvent shifted(QEvent::KeyPress, qtKey, Qt::ShiftModifier | Qt::KeypadModifier);
    QCOMPARE(VirtualKeyOf(shifted), virtualKey);
}

// The class is declared in a .cpp file, so the moc code that Q_OBJECT needs is included after it;
// the test does not link without that include.
QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
