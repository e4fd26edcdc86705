// The game on Wayland desktops, started as a GNOME or weston session starts
// it: QT_QPA_PLATFORM unset, WAYLAND_DISPLAY set, and under GNOME DISPLAY
// naming the compositor's XWayland display.
#include "TDesktop.h"

#include "Colors.h"
#include "Layout.h"

#include <QTest>
#include <QThread>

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
    return Desktop.WaitFor([&](const QImage& s) {
        Window = FindBoard(s);
        return Window.Valid() && ReadCells(s, Window) == HomeCells();
    });
}

// The visible client area: background from its top-left to Qt's drawn frame,
// along a row above the cells and a column left of them.
QSize ClientSize(const QImage& Screen, const TGameWindow& Window)
{
    QSize size(0, 0);
    const QPoint o = Window.ClientOrigin;
    while (o.x() + size.width() < Screen.width() &&
           Screen.pixel(o.x() + size.width(), o.y() + 5) == ToRgb(clGreen))
        size.rwidth()++;
    while (o.y() + size.height() < Screen.height() &&
           Screen.pixel(o.x() + 3, o.y() + size.height()) == ToRgb(clGreen))
        size.rheight()++;
    return size;
}

// Drags the window's bottom-right corner, on Qt's drawn frame, by Offset.
void DragCorner(const TDesktop& Desktop, QPoint Corner, QPoint Offset)
{
    const auto move = [&](QPoint p) {
        Desktop.Run({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
    };
    // The compositor takes over the drag once Qt's frame has asked it to; moves before are lost.
    move(Corner);
    QThread::msleep(200);
    Desktop.Run({QStringLiteral("mousedown"), QStringLiteral("1")});
    QThread::msleep(300);
    for (int step = 1; step <= 4; ++step) {
        move(Corner + Offset * step / 4);
        QThread::msleep(50);
    }
    QThread::msleep(300);
    Desktop.Run({QStringLiteral("mouseup"), QStringLiteral("1")});
}

// From the game's Wayland messages: after each request for the maximised
// state, the surface's next window geometry must be the size the compositor
// configured, or weston ends the client.
QString MaximisedMismatch(const QString& Messages)
{
    static const QRegularExpression configure(
        QStringLiteral("xdg_toplevel@\\d+\\.configure\\((\\d+), (\\d+),"));
    static const QRegularExpression geometry(
        QStringLiteral("set_window_geometry\\(0, 0, (\\d+), (\\d+)\\)"));
    int requests = 0;
    qsizetype at = 0;
    while ((at = Messages.indexOf(QLatin1String("set_maximized()"), at)) >= 0) {
        ++requests;
        const QRegularExpressionMatch c = configure.match(Messages, at);
        if (!c.hasMatch()) return QStringLiteral("no configuration answered set_maximized");
        const QRegularExpressionMatch g = geometry.match(Messages, c.capturedEnd());
        if (!g.hasMatch() || g.captured(1) != c.captured(1) || g.captured(2) != c.captured(2))
            return QStringLiteral("configured %1 x %2, answered %3 x %4")
                .arg(c.captured(1), c.captured(2), g.captured(1), g.captured(2));
        at = g.capturedEnd();
    }
    return requests == 0 ? QStringLiteral("no set_maximized request") : QString();
}

// The last size limit the game's Wayland messages gave the compositor.
QSize LastMaxSize(const QString& Messages)
{
    static const QRegularExpression maxSize(QStringLiteral("set_max_size\\((\\d+), (\\d+)\\)"));
    QSize last;
    for (const QRegularExpressionMatch& m : maxSize.globalMatch(Messages))
        last = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    return last;
}

void Keys(const TDesktop& Desktop, const QString& Key, int Count)
{
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")};
    for (int i = 0; i < Count; ++i)
        args << Key;
    if (Count > 0) Desktop.Run(args);
}

} // namespace

// The compositor's desktop; the test skips where the compositor is not installed.
#define START_DESKTOP(Desktop, Compositor)                                                         \
    if (const QString missing = TDesktop::MissingProgram(Compositor); !missing.isEmpty())          \
        QSKIP(qPrintable(missing + QStringLiteral(" is not installed")));                          \
    TDesktop Desktop(Compositor);                                                                  \
    QVERIFY2(Desktop.Started(), qPrintable(QStringLiteral("the compositor did not start: ") +      \
                                           Desktop.CompositorLog()))

class E2eWayland : public QObject {
    Q_OBJECT
  private slots:
    void underGnomeTheKeyboardAlonePlaysAMoveWithAVisibleCursor_data();
    void underGnomeTheKeyboardAlonePlaysAMoveWithAVisibleCursor();
    void withoutXTheWindowIsDraggedWithinItsOuterLimits_data();
    void withoutXTheWindowIsDraggedWithinItsOuterLimits();
    void underWestonTheGameRunsNativelyWithTheWholeBoard();
    void underWestonAtOutputScaleTwoTheBoardIsDrawnAtItsPixels();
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
    START_DESKTOP(desktop, TCompositor::MutterNested);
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

void E2eWayland::withoutXTheWindowIsDraggedWithinItsOuterLimits_data()
{
    QTest::addColumn<int>("compositor");
    QTest::newRow("GNOME (mutter)") << int(TCompositor::MutterNested);
    // KWin without its decoration plugin leaves the decoration to Qt; the
    // limit stayed lifted after Qt's Maximise there, as no resize followed.
    QTest::newRow("KDE (KWin), Qt's own decoration")
        << int(TCompositor::KWinNestedClientDecoration);
}

void E2eWayland::withoutXTheWindowIsDraggedWithinItsOuterLimits()
{
    QFETCH(int, compositor);
    const auto under = static_cast<TCompositor>(compositor);
    START_DESKTOP(desktop, under);
    TGameWindow window;
    desktop.CaptureGameOutput = true;
    QVERIFY(StartOnBoard(desktop, window,
                         {QStringLiteral("DISPLAY"), QStringLiteral("XAUTHORITY"),
                          QStringLiteral("WAYLAND_DEBUG=client")}));
    // Qt draws a frame 3 pixels wide with a 30-pixel title bar around the
    // client area, the menu bar included: 650 x 440 outer is 644 wide inside.
    const QSize start = ClientSize(desktop.Screenshot(), window);
    QCOMPARE(start.width(), 644);
    // The corner's last pixels: Qt's frame is 3 wide, and only its outer part resizes both ways.
    const auto corner = [&] {
        return window.ClientOrigin + QPoint(2, 1) +
               QPoint(ClientSize(desktop.Screenshot(), window).width(),
                      ClientSize(desktop.Screenshot(), window).height());
    };
    DragCorner(desktop, corner(), QPoint(200, 150));
    QTest::qWait(500);
    QCOMPARE(ClientSize(desktop.Screenshot(), window), start);
    DragCorner(desktop, corner(), QPoint(-500, -400));
    QVERIFY(desktop.WaitFor(
        [&](const QImage& s) { return ClientSize(s, window) == start - QSize(300, 200); }));
    // Maximise on Qt's title bar, 40 pixels left of the outer right edge: the
    // window takes the screen for a moment and comes back at the size it had.
    const QSize small = ClientSize(desktop.Screenshot(), window);
    const QPoint outerTopRight =
        window.ClientOrigin + QPoint(small.width() + 3, small.height() + 3 - 240);
    desktop.Click(outerTopRight + QPoint(-40, 15));
    QTest::qWait(1000);
    // KWin puts the window back at the screen's top-left.
    QVERIFY(desktop.WaitFor([&](const QImage& s) {
        const TGameWindow found = FindBoard(s);
        if (found.Valid()) window = found;
        return found.Valid() && ClientSize(s, window) == small;
    }));
    QCOMPARE(MaximisedMismatch(desktop.GameOutput()), QString());
    // Back in the normal state the outer limit holds again: the compositor
    // was last told it, and a drag far past it stops at the starting size.
    QVERIFY(desktop.WaitFor(
        [&](const QImage&) { return LastMaxSize(desktop.GameOutput()) == QSize(650, 440); }));
    DragCorner(desktop, corner(), QPoint(500, 400));
    QSize seen;
    QVERIFY2(
        desktop.WaitFor([&](const QImage& s) { return (seen = ClientSize(s, window)) == start; }),
        qPrintable(QStringLiteral("after Maximise, dragged to %1 x %2 inside")
                       .arg(seen.width())
                       .arg(seen.height())));
    QTest::qWait(500);
    QCOMPARE(ClientSize(desktop.Screenshot(), window), start);
    QVERIFY(desktop.GameRunning());
}

void E2eWayland::underWestonTheGameRunsNativelyWithTheWholeBoard()
{
    START_DESKTOP(desktop, TCompositor::WestonHeadless);
    TGameWindow window;
    QVERIFY2(StartOnBoard(desktop, window, {}), "the whole solved board never showed");
    // weston ends a client whose surface breaks its configured state; it must not.
    QTest::qWait(3000);
    QVERIFY(desktop.GameRunning());
    const QImage screen = desktop.Screenshot();
    QCOMPARE(ReadCells(screen, window), HomeCells());
    QVERIFY(!desktop.CompositorLog().contains(QLatin1String("rotocol error")));
}

void E2eWayland::underWestonAtOutputScaleTwoTheBoardIsDrawnAtItsPixels()
{
    if (const QString missing = TDesktop::MissingProgram(TCompositor::WestonHeadless);
        !missing.isEmpty())
        QSKIP(qPrintable(missing + QStringLiteral(" is not installed")));
    TDesktop desktop(TCompositor::WestonHeadless,
                     QSize(TDesktop::ScreenWidth, TDesktop::ScreenHeight), 2);
    QVERIFY2(desktop.Started(), qPrintable(desktop.CompositorLog()));
    QVERIFY(desktop.StartGame(PipstackProgram(), QString(), {}));
    // The client area's corner: the first green pixel of the screen, in its
    // device pixels; cell 1's face (10, 20) stands at twice that from it.
    QPoint origin;
    QString seen = QStringLiteral("no screenshot");
    const bool shown = desktop.WaitFor(
        [&](const QImage& s) {
            origin = QPoint(-1, -1);
            for (int y = 0; y < s.height() && origin.x() < 0; ++y)
                for (int x = 0; x < s.width(); ++x)
                    if (s.pixel(x, y) == ToRgb(clGreen)) {
                        origin = QPoint(x, y);
                        break;
                    }
            seen = QStringLiteral("%1 x %2, green from %3,%4")
                       .arg(s.width())
                       .arg(s.height())
                       .arg(origin.x())
                       .arg(origin.y());
            return s.width() == 2 * TDesktop::ScreenWidth && origin.x() >= 0 &&
                   s.pixel(origin + QPoint(20, 44)) == ToRgb(clBlack) &&
                   s.pixel(origin + QPoint(19, 44)) == ToRgb(clGreen);
        },
        WaitLimitMs);
    QVERIFY2(shown, qPrintable(seen));
    const QImage screen = desktop.Screenshot();
    // The outer side of the raised edge: two device pixels, at x 7 of the client area.
    QCOMPARE(screen.pixel(origin + QPoint(13, 60)), ToRgb(clGreen));
    QCOMPARE(screen.pixel(origin + QPoint(14, 60)), ToRgb(clBlack));
    QCOMPARE(screen.pixel(origin + QPoint(15, 60)), ToRgb(clBlack));
    QCOMPARE(screen.pixel(origin + QPoint(16, 60)), ToRgb(clGray));
    // The pip of 6|6 at (18, 28): a true disc of radius 10 about (36, 56).
    for (int y = 44; y < 68; ++y)
        for (int x = 24; x < 48; ++x) {
            const double d2 = (x + 0.5 - 36) * (x + 0.5 - 36) + (y + 0.5 - 56) * (y + 0.5 - 56);
            const QRgb expected = ToRgb(d2 <= 100 ? clWhite : clBlack);
            QVERIFY2(screen.pixel(origin + QPoint(x, y)) == expected,
                     qPrintable(QStringLiteral("client device pixel %1,%2").arg(x).arg(y)));
        }
    QVERIFY(!desktop.CompositorLog().contains(QLatin1String("rotocol error")));
}

QTEST_GUILESS_MAIN(E2eWayland)
#include "e2e_wayland.moc"
