// The game on Wayland desktops, started as a GNOME or weston session starts
// it: QT_QPA_PLATFORM unset, WAYLAND_DISPLAY set, and under GNOME DISPLAY
// naming the compositor's XWayland display.
#include "TDesktop.h"

#include "Colors.h"
#include "Layout.h"

#include <QTest>

namespace {

constexpr int OutlinePixelCount = 2 * 87 + 2 * 46 - 4;

int OutlinePixels(const QImage& Screen, const TGameWindow& Window, int Cell, TColor Color)
{
    const TPlace p = HomePlace(Cell);
    int count = 0;
    for (int x = p.X - 5; x <= p.X + 81; ++x)
        for (int y = p.Y - 2; y <= p.Y + 43; ++y) {
            const bool edge = x == p.X - 5 || x == p.X + 81 || y == p.Y - 2 || y == p.Y + 43;
            count += edge && ClientPixel(Screen, Window, x, y) == ToRgb(Color);
        }
    return count;
}

// Only Cell carries the yellow cursor mark; 0 for none.
bool MarkOnlyAt(const QImage& Screen, const TGameWindow& Window, int Cell)
{
    for (int i = 1; i <= CellCount; ++i) {
        const int yellow = OutlinePixels(Screen, Window, i, clYellow);
        if (yellow != (i == Cell ? OutlinePixelCount : 0)) return false;
    }
    return true;
}

bool StartOnBoard(TDesktop& Desktop, TGameWindow& Window, const QStringList& Environment)
{
    if (!Desktop.StartGame(PipstackProgram(), QString(), Environment)) return false;
    return Desktop.WaitFor(
        [&](const QImage& s) {
            Window = FindBoard(s);
            return Window.Valid() && ReadCells(s, Window) == HomeCells();
        },
        20000);
}

void Keys(const TDesktop& Desktop, const QString& Key, int Count)
{
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")};
    for (int i = 0; i < Count; ++i)
        args << Key;
    if (Count > 0) Desktop.Run(args);
}

} // namespace

class E2eWayland : public QObject {
    Q_OBJECT
  private slots:
    void underGnomeTheKeyboardAlonePlaysAMoveWithAVisibleCursor_data();
    void underGnomeTheKeyboardAlonePlaysAMoveWithAVisibleCursor();
    void underWestonTheGameRunsNativelyWithTheWholeBoard();
};

void E2eWayland::underGnomeTheKeyboardAlonePlaysAMoveWithAVisibleCursor_data()
{
    QTest::addColumn<bool>("withX");
    QTest::newRow("XWayland, as a GNOME session offers it") << true;
    QTest::newRow("native Wayland, without an X display") << false;
}

void E2eWayland::underGnomeTheKeyboardAlonePlaysAMoveWithAVisibleCursor()
{
    QFETCH(bool, withX);
    if (const QString missing = TDesktop::MissingProgram(TCompositor::MutterNested);
        !missing.isEmpty())
        QSKIP(qPrintable(missing + QStringLiteral(" is not installed")));
    TDesktop desktop(TCompositor::MutterNested);
    QVERIFY2(desktop.Started(),
             qPrintable(QStringLiteral("mutter did not start: ") + desktop.CompositorLog()));
    TGameWindow window;
    const QStringList environment =
        withX ? QStringList()
              : QStringList{QStringLiteral("DISPLAY"), QStringLiteral("XAUTHORITY")};
    QVERIFY2(StartOnBoard(desktop, window, environment), "the whole solved board never showed");
    // With an X display the game is an X11 client of XWayland; without, a Wayland one.
    QCOMPARE(desktop.FindXWaylandWindows(QStringLiteral("^Pipstack$")).isEmpty(), !withX);

    QVERIFY(desktop.WaitFor([&](const QImage& s) { return MarkOnlyAt(s, window, 0); }));
    desktop.Key(QStringLiteral("Right"));
    QVERIFY2(desktop.WaitFor([&](const QImage& s) { return MarkOnlyAt(s, window, 2); }),
             "no cursor mark on cell 2 after Right");
    // The mouse over the board takes the mark away.
    for (const QPoint& p : {QPoint(40, 150), QPoint(50, 160)})
        desktop.Run({QStringLiteral("mousemove"), QString::number(window.ClientOrigin.x() + p.x()),
                     QString::number(window.ClientOrigin.y() + p.y())});
    QVERIFY2(desktop.WaitFor([&](const QImage& s) { return MarkOnlyAt(s, window, 0); }),
             "the mark stayed after a mouse move");

    desktop.Key(QStringLiteral("Left"));
    desktop.Key(QStringLiteral("F2"));
    std::array<int, 32> deal{};
    QVERIFY(desktop.WaitFor([&](const QImage& s) {
        deal = ReadCells(s, window);
        return deal != HomeCells() && MarkOnlyAt(s, window, 1);
    }));
    int zero = -1;
    for (int i = 1; i <= 28; ++i)
        if (deal[i] == 0) zero = i;
    QVERIFY(zero > 0);
    // Walk to 0|0 and pick it: the red frame covers the mark there.
    Keys(desktop, QStringLiteral("Right"), zero - 1);
    desktop.Key(QStringLiteral("Return"));
    QVERIFY2(desktop.WaitFor([&](const QImage& s) {
        return OutlinePixels(s, window, zero, clRed) == OutlinePixelCount &&
               MarkOnlyAt(s, window, 0);
    }),
             "picking 0|0 with Enter showed no frame");
    // Walk to reserve cell 29 and place it there.
    Keys(desktop, QStringLiteral("Right"), FirstReserveCell - zero);
    desktop.Key(QStringLiteral("Return"));
    QVERIFY2(desktop.WaitFor([&](const QImage& s) {
        const std::array<int, 32> cells = ReadCells(s, window);
        return cells[FirstReserveCell] == 0 && cells[zero] == EmptyCell &&
               OutlinePixels(s, window, zero, clRed) == 0 &&
               MarkOnlyAt(s, window, FirstReserveCell);
    }),
             "the move to cell 29 did not show");
    desktop.Key(QStringLiteral("BackSpace"));
    QVERIFY2(desktop.WaitFor([&](const QImage& s) {
        const std::array<int, 32> cells = ReadCells(s, window);
        return cells == deal && MarkOnlyAt(s, window, FirstReserveCell);
    }),
             "Backspace did not take the move back");
    QVERIFY(desktop.GameRunning());
    // Qt's own frame and the size limits match what mutter configured.
    QVERIFY2(!desktop.CompositorLog().contains(QLatin1String("Invalid window geometry")),
             qPrintable(desktop.CompositorLog()));
}

void E2eWayland::underWestonTheGameRunsNativelyWithTheWholeBoard()
{
    if (const QString missing = TDesktop::MissingProgram(TCompositor::WestonHeadless);
        !missing.isEmpty())
        QSKIP(qPrintable(missing + QStringLiteral(" is not installed")));
    TDesktop desktop(TCompositor::WestonHeadless);
    QVERIFY2(desktop.Started(),
             qPrintable(QStringLiteral("weston did not start: ") + desktop.CompositorLog()));
    TGameWindow window;
    QVERIFY2(StartOnBoard(desktop, window, {}), "the whole solved board never showed");
    // weston ends a client whose surface breaks its configured state; it must not.
    QTest::qWait(3000);
    QVERIFY(desktop.GameRunning());
    const QImage screen = desktop.Screenshot();
    QCOMPARE(ReadCells(screen, window), HomeCells());
    QVERIFY(!desktop.CompositorLog().contains(QLatin1String("rotocol error")));
}

QTEST_GUILESS_MAIN(E2eWayland)
#include "e2e_wayland.moc"
