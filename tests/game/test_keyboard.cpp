#include "GameFixture.h"

#include "Pointer.h"
#include "VirtualKeys.h"

#include <QKeyEvent>

namespace {

// Records where the game asks the pointer to go.
struct TPointerWatch {
    QList<QPoint> Requests;
    TPointerWatch()
    {
        SetCursorPosHook([this](QPoint p) { Requests << p; });
    }
    ~TPointerWatch() { SetCursorPosHook({}); }
};

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
  private slots:
    void arrowsWalkTheCellsWithWrapAround_data();
    void arrowsWalkTheCellsWithWrapAround();
    void everyKeyPutsThePointerOnTheCursorCell();
    void pointerStaysWhenTheCellLiesBeyondANarrowWindow();
    void enterAndSpacePickAndPlace();
    void backspaceUndoesOnlyWhenUndoIsEnabled();
    void f2DealsAndTheCursorStays();
    void beforeTheFirstGameOnlyTheArrowsAndF2Act();
    void noKeyActsWhileTheGameMenuIsDisabled();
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

void TestKeyboard::arrowsWalkTheCellsWithWrapAround()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    TGameFixture f;
    TPointerWatch watch;
    f.Form->CursorIndex = from;
    f.Form->FormKeyDown(key, Qt::ShiftModifier);
    QCOMPARE(f.Form->CursorIndex, to);
}

void TestKeyboard::everyKeyPutsThePointerOnTheCursorCell()
{
    TGameFixture f;
    f.Form->show();
    f.ResizeOuter(QSize(650, 440));
    TPointerWatch watch;
    const QRect outer = f.Form->OuterRect();
    f.Form->CursorIndex = 2;
    for (int key : {int('A'), int(VK_DOWN), int(VK_SHIFT)})
        f.Form->FormKeyDown(key, {});
    f.Form->FormKeyDown(VK_RIGHT, {});
    QCOMPARE(watch.Requests.size(), 4);
    const QPoint cell2(outer.left() + 100 + 45, outer.top() + 20 + 50);
    QCOMPARE(watch.Requests[0], cell2);
    QCOMPARE(watch.Requests[3], QPoint(outer.left() + 190 + 45, outer.top() + 20 + 50));
}

void TestKeyboard::pointerStaysWhenTheCellLiesBeyondANarrowWindow()
{
    TGameFixture f;
    f.Form->show();
    f.ResizeOuter(QSize(350, 240));
    QCOMPARE(f.Form->OuterSize(), QSize(350, 240));
    TPointerWatch watch;
    // Cell 4 stands at X 280: 280 + 45 <= 350, the pointer moves; cell 5 at 370 does not.
    f.Form->CursorIndex = 3;
    f.Form->FormKeyDown(VK_RIGHT, {});
    QCOMPARE(watch.Requests.size(), 1);
    f.Form->FormKeyDown(VK_RIGHT, {});
    QCOMPARE(f.Form->CursorIndex, 5);
    QCOMPARE(watch.Requests.size(), 1);
    // Cell 19 at Y 170: 170 + 50 <= 240 moves; the reserve cells at Y 320 do not.
    f.Form->CursorIndex = 19;
    f.Form->FormKeyDown(VK_UP, {});
    QCOMPARE(watch.Requests.size(), 2);
    f.Form->CursorIndex = 29;
    f.Form->FormKeyDown(VK_UP, {});
    QCOMPARE(watch.Requests.size(), 2);
}

void TestKeyboard::enterAndSpacePickAndPlace()
{
    TGameFixture f;
    TPointerWatch watch;
    f.Play(OneMoveFromSolved());
    f.Form->CursorIndex = 26;
    f.Form->FormKeyDown(VK_RETURN, Qt::ControlModifier);
    QVERIFY(!f.Form->FirstClick);
    QVERIFY(f.Form->Frame.IsVisible());
    f.Form->FormKeyDown(VK_SPACE, {});
    QVERIFY(f.Form->FirstClick);
    QVERIFY(!f.Form->Frame.IsVisible());
    f.Form->FormKeyDown(VK_RETURN, {});
    f.Form->CursorIndex = 30;
    f.Form->FormKeyDown(VK_SPACE, {});
    QCOMPARE(f.Form->Board.Cells[30].Value, 11);
    QCOMPARE(f.Form->Steps, 1);
}

void TestKeyboard::backspaceUndoesOnlyWhenUndoIsEnabled()
{
    TGameFixture f;
    TPointerWatch watch;
    f.Play(OneMoveFromSolved());
    f.Move(26, 30);
    f.Form->FormKeyDown(VK_BACK, {});
    QCOMPARE(f.Form->Board.Cells[26].Value, 11);
    QCOMPARE(f.Form->Steps, 0);
    f.Form->FormKeyDown(VK_BACK, {});
    QCOMPARE(f.Form->Board.Cells[26].Value, 11);
    QCOMPARE(f.Form->Board.Cells[30].Value, EmptyCell);
    QCOMPARE(f.Form->Steps, 0);
    QCOMPARE(watch.Requests.size(), 2);
}

void TestKeyboard::f2DealsAndTheCursorStays()
{
    TGameFixture f;
    TPointerWatch watch;
    f.Form->CursorIndex = 12;
    f.Form->FormKeyDown(VK_F2, {});
    QVERIFY(f.Form->Playing);
    QVERIFY(f.Form->Again->isEnabled());
    QCOMPARE(f.Form->CursorIndex, 12);
    f.Form->AgainClick();
    QCOMPARE(f.Form->CursorIndex, 12);
}

void TestKeyboard::beforeTheFirstGameOnlyTheArrowsAndF2Act()
{
    TGameFixture f;
    TPointerWatch watch;
    f.Form->CursorIndex = 28;
    f.Form->FormKeyDown(VK_RETURN, {});
    f.Form->FormKeyDown(VK_SPACE, {});
    f.Form->FormKeyDown(VK_BACK, {});
    QVERIFY(f.Form->FirstClick);
    QVERIFY(!f.Form->Frame.IsVisible());
    QCOMPARE(f.Values(), HomeCells());
    QVERIFY(!f.Form->Playing);
}

void TestKeyboard::noKeyActsWhileTheGameMenuIsDisabled()
{
    TGameFixture f;
    TPointerWatch watch;
    f.Play(OneMoveFromSolved());
    f.Move(26, 30);
    f.Form->Game->menuAction()->setEnabled(false);
    const TCells before = f.Values();
    for (int key : {int(VK_BACK), int(VK_F2), int(VK_LEFT), int(VK_RETURN), int('A')})
        f.Form->FormKeyDown(key, {});
    QCOMPARE(f.Values(), before);
    QCOMPARE(f.Form->CursorIndex, 1);
    QCOMPARE(f.Form->Steps, 1);
    QVERIFY(watch.Requests.isEmpty());
}

void TestKeyboard::qtKeysMapToVirtualKeys_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("virtualKey");
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 8;
    QTest::newRow("Return") << int(Qt::Key_Return) << 13;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << 13;
    QTest::newRow("Space") << int(Qt::Key_Space) << 32;
    QTest::newRow("Left") << int(Qt::Key_Left) << 37;
    QTest::newRow("Right") << int(Qt::Key_Right) << 39;
    QTest::newRow("F1") << int(Qt::Key_F1) << 112;
    QTest::newRow("F2") << int(Qt::Key_F2) << 113;
    QTest::newRow("G") << int(Qt::Key_G) << int('G');
}

void TestKeyboard::qtKeysMapToVirtualKeys()
{
    QFETCH(int, qtKey);
    QFETCH(int, virtualKey);
    const QKeyEvent plain(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QCOMPARE(VirtualKeyOf(plain), virtualKey);
    const QKeyEvent shifted(QEvent::KeyPress, qtKey, Qt::ShiftModifier | Qt::KeypadModifier);
    QCOMPARE(VirtualKeyOf(shifted), virtualKey);
}

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
