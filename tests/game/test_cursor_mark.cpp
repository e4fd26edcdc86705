// The keyboard cursor's mark, shown where the program cannot move the pointer
// on the screen (native Wayland and XWayland), read from the window's pixels.
#include "GameFixture.h"

#include "TFormView.h"
#include "TTopTenBox.h"
#include "VirtualKeys.h"
#include "WindowSystem.h"

#include <QApplication>

namespace {

// Every pixel of the outline around a cell: 87 wide, 46 high.
constexpr int OutlinePixelCount = 2 * 87 + 2 * 46 - 4;

int OutlinePixels(const QImage& Picture, int Cell, TColor Color)
{
    const TPlace p = HomePlace(Cell);
    int count = 0;
    for (int x = p.X - 5; x <= p.X + 81; ++x)
        for (int y = p.Y - 2; y <= p.Y + 43; ++y) {
            const bool edge = x == p.X - 5 || x == p.X + 81 || y == p.Y - 2 || y == p.Y + 43;
            count += edge && Picture.pixel(x, y) == ToRgb(Color);
        }
    return count;
}

QImage Picture(const TMainForm& Form)
{
    return Form.State().Canvas.Image().copy();
}

int PixelsOf(const QImage& Picture, TColor Color)
{
    int count = 0;
    for (int y = 0; y < Picture.height(); ++y)
        for (int x = 0; x < Picture.width(); ++x)
            count += Picture.pixel(x, y) == ToRgb(Color);
    return count;
}

// Where the mark should stand: Cell, or 0 for nowhere.
QString MarkProblem(TMainForm& Form, int Cell)
{
    const QImage now = Picture(Form);
    Repaint(Form);
    if (Picture(Form) != now) return QStringLiteral("a repaint draws another picture");
    const int yellow = PixelsOf(now, clYellow);
    const int expected = Cell == 0 ? 0 : OutlinePixelCount;
    if (yellow != expected)
        return QStringLiteral("%1 yellow pixels, not %2").arg(yellow).arg(expected);
    if (Cell != 0 && OutlinePixels(now, Cell, clYellow) != OutlinePixelCount)
        return QStringLiteral("the mark is not around cell %1").arg(Cell);
    return {};
}

// A shown main window at its largest size, as a repaint leaves it, in a window system of choice.
struct TMarkFixture {
    TGameFixture F;
    TMainForm& Form;
    explicit TMarkFixture(TWindowSystem System) : F(System), Form(*F.Form)
    {
        Form.show();
        F.ResizeOuter(QSize(650, 440));
        Repaint(Form);
    }
};

void MoveMouseOverBoard(TMainForm& Form)
{
    QTest::mouseMove(Form.View, QPoint(300, 380));
    QTest::mouseMove(Form.View, QPoint(310, 385));
}

} // namespace

Q_DECLARE_METATYPE(TWindowSystem)

class TestCursorMark : public QObject {
    Q_OBJECT
  private slots:
    void aKeyMarksTheCursorCellWhereThePointerCannotBeMoved_data();
    void aKeyMarksTheCursorCellWhereThePointerCannotBeMoved();
    void onX11KeysDrawNothingOfTheirOwn_data();
    void onX11KeysDrawNothingOfTheirOwn();
    void theMarkIsNeverLeftBehindThroughAKeyboardMove();
    void theMarkGoesBeforeTheVictoryAndComesBackAfterIt();
};

void TestCursorMark::aKeyMarksTheCursorCellWhereThePointerCannotBeMoved_data()
{
    QTest::addColumn<TWindowSystem>("system");
    QTest::newRow("native Wayland") << TWindowSystem::Wayland;
    QTest::newRow("XWayland") << TWindowSystem::XWayland;
}

void TestCursorMark::aKeyMarksTheCursorCellWhereThePointerCannotBeMoved()
{
    QFETCH(TWindowSystem, system);
    TMarkFixture f(system);
    QCOMPARE(MarkProblem(f.Form, 0), QString());
    PressKey(f.Form, VK_RIGHT);
    QCOMPARE(MarkProblem(f.Form, 2), QString());
    // A key without an action shows the mark too; the walk wraps round.
    PressKey(f.Form, VK_LEFT);
    PressKey(f.Form, VK_LEFT);
    PressKey(f.Form, int('A'));
    QCOMPARE(MarkProblem(f.Form, 31), QString());
    QVERIFY(f.F.Desktop.PointerMoves.isEmpty());
    MoveMouseOverBoard(f.Form);
    QCOMPARE(MarkProblem(f.Form, 0), QString());
}

void TestCursorMark::onX11KeysDrawNothingOfTheirOwn_data()
{
    QTest::addColumn<TWindowSystem>("system");
    QTest::newRow("X11") << TWindowSystem::X11;
    QTest::newRow("offscreen") << TWindowSystem::Other;
}

void TestCursorMark::onX11KeysDrawNothingOfTheirOwn()
{
    QFETCH(TWindowSystem, system);
    TMarkFixture f(system);
    f.F.Play(OneMoveFromSolved());
    const QImage before = Picture(f.Form);
    for (int key : {int(VK_RIGHT), int(VK_LEFT), int(VK_LEFT), int(VK_UP), int('A')})
        PressKey(f.Form, key);
    MoveMouseOverBoard(f.Form);
    QCOMPARE(f.Form.State().CursorIndex, 31);
    QVERIFY(Picture(f.Form) == before);
    QCOMPARE(f.F.Desktop.PointerMoves.size(), 5);
}

void TestCursorMark::theMarkIsNeverLeftBehindThroughAKeyboardMove()
{
    TMarkFixture f(TWindowSystem::Wayland);
    f.F.Play(OneMoveFromSolved());
    TMainForm& m = f.Form;
    f.F.WalkCursorTo(26);
    QCOMPARE(MarkProblem(m, 26), QString());
    // Picked: the red frame covers the mark on the same cell.
    PressKey(m, VK_RETURN);
    QCOMPARE(MarkProblem(m, 0), QString());
    QCOMPARE(OutlinePixels(m.State().Canvas.Image(), 26, clRed), OutlinePixelCount);
    PressKey(m, VK_RIGHT);
    QCOMPARE(MarkProblem(m, 27), QString());
    QCOMPARE(OutlinePixels(m.State().Canvas.Image(), 26, clRed), OutlinePixelCount);
    PressKey(m, VK_LEFT);
    QCOMPARE(MarkProblem(m, 0), QString());
    QCOMPARE(OutlinePixels(m.State().Canvas.Image(), 26, clRed), OutlinePixelCount);
    for (int i = 0; i < 4; ++i)
        PressKey(m, VK_RIGHT);
    // The move to reserve cell 30 exchanges the cells and counts a step beside it.
    PressKey(m, VK_SPACE);
    QCOMPARE(m.State().Board.Cells[30].Value, 11);
    QCOMPARE(MarkProblem(m, 30), QString());
    QCOMPARE(OutlinePixels(m.State().Canvas.Image(), 26, clGreen), OutlinePixelCount);
    PressKey(m, VK_BACK);
    QCOMPARE(m.State().Board.Cells[26].Value, 11);
    QCOMPARE(MarkProblem(m, 30), QString());
    // Commands from the menu leave the mark where it is.
    CommandOf(m, QStringLiteral("&Again"))->trigger();
    QCOMPARE(MarkProblem(m, 30), QString());
    PressKey(m, VK_F2);
    QCOMPARE(MarkProblem(m, 30), QString());
    // New from the menu while a pick covers the mark: the mark shows again.
    f.F.WalkCursorTo(2);
    PressKey(m, VK_LEFT);
    PressKey(m, VK_RETURN);
    QCOMPARE(MarkProblem(m, 0), QString());
    CommandOf(m, QStringLiteral("&New"))->trigger();
    QCOMPARE(MarkProblem(m, 1), QString());
    // The mouse takes over: a click on a tile picks it, and no mark remains.
    PressKey(m, VK_LEFT);
    MoveMouseOverBoard(m);
    QCOMPARE(MarkProblem(m, 0), QString());
    PressKey(m, VK_RIGHT);
    QTest::mouseClick(m.View, Qt::LeftButton, {}, QPoint(HomePlace(1).X + 10, HomePlace(1).Y + 10));
    QCOMPARE(MarkProblem(m, 0), QString());
    QCOMPARE(OutlinePixels(m.State().Canvas.Image(), 1, clRed), OutlinePixelCount);
}

void TestCursorMark::theMarkGoesBeforeTheVictoryAndComesBackAfterIt()
{
    TMarkFixture f(TWindowSystem::Wayland);
    f.F.Play(OneMoveFromSolved());
    TMainForm& m = f.Form;
    f.F.WalkCursorTo(29);
    PressKey(m, VK_RETURN);
    PressKey(m, VK_LEFT);
    QCOMPARE(MarkProblem(m, 28), QString());
    // While the border flashes, before any burst, the mark's outline is background.
    int yellowDuringFlash = -1;
    QTimer watch;
    watch.setInterval(1);
    connect(&watch, &QTimer::timeout, [&] {
        if (yellowDuringFlash < 0 && m.State().FlashTimer.isActive())
            yellowDuringFlash = OutlinePixels(m.State().Canvas.Image(), 28, clYellow);
        auto* box = qobject_cast<TTopTenBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) AnswerRecords(*box);
    });
    watch.start();
    PressKey(m, VK_RETURN);
    watch.stop();
    QVERIFY(m.State().Playing);
    QCOMPARE(m.State().Steps, 0);
    QCOMPARE(yellowDuringFlash, 0);
    QCOMPARE(MarkProblem(m, 28), QString());
}

QTEST_MAIN(TestCursorMark)
#include "test_cursor_mark.moc"
