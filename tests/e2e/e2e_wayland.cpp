// The game on Wayland desktops, started as a GNOME or weston session starts
// it: QT_QPA_PLATFORM unset, WAYLAND_DISPLAY set, and under GNOME DISPLAY
// naming the compositor's XWayland display.
#include "TDesktop.h"
#include "TMaximiseWatch.h"

#include "Colors.h"
#include "Layout.h"

#include <QProcess>
#include <QRegularExpression>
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

// How often the game's Wayland messages carry Request (with its parentheses).
int RequestCount(const QString& Messages, const QString& Request)
{
    const QRegularExpression request(QStringLiteral("-> xdg_toplevel@\\d+\\.") +
                                     QRegularExpression::escape(Request));
    int count = 0;
    for (auto it = request.globalMatch(Messages); it.hasNext(); it.next())
        ++count;
    return count;
}

// Waits for Condition while the event loop brings in the game's messages.
template <class TCondition> bool WaitWithEvents(TCondition Condition)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < WaitLimitMs) {
        if (Condition()) return true;
        QTest::qWait(50);
    }
    return Condition();
}

// The game's last messages about its state, for a failure.
QString LastStateMessages(const QString& Messages)
{
    static const QRegularExpression state(QStringLiteral(
        "(wl_pointer[^\\n]*|maximized|configure\\(|set_window_geometry|set_max_size|error).*"));
    QStringList lines;
    for (const QRegularExpressionMatch& m : state.globalMatch(Messages))
        lines << m.captured(0);
    return lines.mid(std::max<qsizetype>(0, lines.size() - 12)).join('\n');
}

// The outer top of Qt's drawn frame above the client area: its title bar
// and the menu bar are grey, weston's background is not.
int FrameTop(const QImage& Screen, const TGameWindow& Window)
{
    const int x = Window.ClientOrigin.x() + 200;
    int y = Window.ClientOrigin.y() - 1;
    const auto grey = [&](QRgb c) {
        return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) >= 0xa0;
    };
    while (y > 0 && grey(Screen.pixel(x, y - 1)))
        --y;
    return y;
}

// A window's area on the XWayland display, which weston's output shows at
// the X server's top-left; empty when it is not shown.
QRect XWaylandArea(const QProcessEnvironment& Environment, TWindowId Window)
{
    QProcess info;
    info.setProcessEnvironment(Environment);
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(Window)});
    info.waitForFinished(10000);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    if (!text.contains(QLatin1String("IsViewable"))) return {};
    const auto value = [&](const char* Key) {
        const QRegularExpression re(QStringLiteral("%1\\s+(-?\\d+)").arg(QLatin1String(Key)));
        return re.match(text).captured(1).toInt();
    };
    return QRect(value("Absolute upper-left X:"), value("Absolute upper-left Y:"), value("Width:"),
                 value("Height:"));
}

// The window a window manager put the window in: weston's frame window.
TWindowId ParentWindow(const QProcessEnvironment& Environment, TWindowId Window)
{
    QProcess info;
    info.setProcessEnvironment(Environment);
    info.start(QStringLiteral("xwininfo"),
               {QStringLiteral("-tree"), QStringLiteral("-id"), QString::number(Window)});
    info.waitForFinished(10000);
    static const QRegularExpression parent(QStringLiteral("Parent window id: (0x[0-9a-f]+)"));
    const QRegularExpressionMatch m = parent.match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toULongLong(nullptr, 16) : 0;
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
    void underGnomeWithXWaylandAMaximiseShowsNothingButTheBoardPastTheLimits();
    void underNativeKWinWithItsDecorationTheOuterSizeIsTheDesignedOne();
    void underNativeGnomeTheWindowStartsAtItsOuterLimitEveryTime();
    void withoutXTheWindowIsDraggedWithinItsOuterLimits_data();
    void withoutXTheWindowIsDraggedWithinItsOuterLimits();
    void underWestonTheGameRunsNativelyWithTheWholeBoard();
    void underWestonQtsMaximiseButtonLeavesTheWindowAtItsLimit();
    void underWestonWithXWaylandTheWholeBoardShows();
    void underWestonWithXWaylandItsMaximiseButtonLeavesTheWindowWithinItsLimits();
    void underWestonWithXWaylandTheHelpViewerStandsInsideTheGameWindow();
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

void E2eWayland::underGnomeWithXWaylandAMaximiseShowsNothingButTheBoardPastTheLimits()
{
    // mutter makes a maximised X11 window as large as the screen, and the game
    // falls back: mutter's output, read on the host's X server, never shows
    // the board's green far past the game's largest size meanwhile.
    START_DESKTOP(desktop, TCompositor::MutterNested);
    TGameWindow board;
    QVERIFY2(StartOnBoard(desktop, board, {}), "the whole solved board never showed");
    QProcessEnvironment x = desktop.GameEnvironment();
    x.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Qt's group leader bears the name too, at 1 x 1.
    TWindowId window = 0;
    for (const TWindowId id : desktop.FindXWaylandWindows(QStringLiteral("^Pipstack$")))
        if (TMaximiseWatch(x, id).AtRest.width() > 1) window = id;
    QVERIFY(window);
    const auto maximise = [&] {
        QProcess wmctrl;
        wmctrl.setProcessEnvironment(x);
        wmctrl.start(QStringLiteral("wmctrl"),
                     {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(window),
                      QStringLiteral("-b"), QStringLiteral("add,maximized_vert,maximized_horz")});
        return wmctrl.waitForFinished(10000) && wmctrl.exitCode() == 0;
    };
    // The moment past the limits is short: on a loaded machine the watch may
    // not sample it. A Maximise it never saw is asked again, six in all at
    // most; two must be seen, so that the watch is known to see, and none may
    // show green.
    int seen = 0;
    for (int round = 1; round <= 6 && seen < 3; ++round) {
        TMaximiseWatch watch(x, window, desktop.Environment());
        QVERIFY2(watch.Started(), "no connection to the X servers");
        QVERIFY(maximise());
        const bool watched = WaitUntil([&] { return watch.WentPastAndBack(); }, 15000);
        seen += watched;
        // The compositor's last frames may still be on their way.
        QTest::qWait(300);
        watch.Stop();
        watch.Tell(round);
        QVERIFY2(watch.Green(round).isEmpty(), qPrintable(watch.Green(round)));
        QVERIFY2(desktop.WaitFor([&](const QImage& s) {
            const TGameWindow now = FindBoard(s);
            return now.Valid() && now.ClientOrigin == board.ClientOrigin;
        }),
                 qPrintable(QStringLiteral("Maximise %1: the board is not back").arg(round)));
    }
    QVERIFY2(
        seen >= 2,
        qPrintable(QStringLiteral("only %1 Maximise seen past the limits and back").arg(seen)));
}

void E2eWayland::underNativeKWinWithItsDecorationTheOuterSizeIsTheDesignedOne()
{
    // KWin draws Breeze's title bar around the window where Qt is given it
    // (xdg-decoration): the outer limit holds the window with that title bar.
    START_DESKTOP(desktop, TCompositor::KWinNested);
    TGameWindow window;
    QVERIFY(
        StartOnBoard(desktop, window, {QStringLiteral("DISPLAY"), QStringLiteral("XAUTHORITY")}));
    // The window's outer rectangle: all that is not KWin's black background.
    const auto outerOf = [](const QImage& Screen) {
        QRect outer;
        for (int y = 0; y < Screen.height(); ++y)
            for (int x = 0; x < Screen.width(); ++x)
                if (qGray(Screen.pixel(x, y)) > 0x30) outer |= QRect(x, y, 1, 1);
        return outer;
    };
    const auto describe = [](const QRect& R) {
        return QStringLiteral("%1,%2 %3x%4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height());
    };
    QElapsedTimer since;
    since.start();
    QRect outer;
    do {
        outer = outerOf(desktop.Screenshot());
        QVERIFY2(
            outer.size() == QSize(650, 440),
            qPrintable(
                QStringLiteral("outer %1 after %2 ms").arg(describe(outer)).arg(since.elapsed())));
    } while (since.elapsed() < 1000);
    // Made smaller by the corner, then dragged far out: it stops at the limit.
    DragCorner(desktop, outer.bottomRight() + QPoint(2, 2), QPoint(-200, -150));
    QRect seen;
    QVERIFY2(desktop.WaitFor([&](const QImage& s) {
        seen = outerOf(s);
        return seen.size() == QSize(450, 290);
    }),
             qPrintable(QStringLiteral("made smaller: ") + describe(seen)));
    DragCorner(desktop, seen.bottomRight() + QPoint(2, 2), QPoint(500, 400));
    QVERIFY2(desktop.WaitFor([&](const QImage& s) {
        seen = outerOf(s);
        return seen.size() == QSize(650, 440);
    }),
             qPrintable(QStringLiteral("dragged out: ") + describe(seen)));
    QTest::qWait(500);
    QCOMPARE(outerOf(desktop.Screenshot()).size(), QSize(650, 440));
    QVERIFY(desktop.GameRunning());
}

void E2eWayland::underNativeGnomeTheWindowStartsAtItsOuterLimitEveryTime()
{
    // Qt draws the decoration there: 650 x 440 outer is 644 wide inside,
    // from the first frame the board shows in, at every start.
    START_DESKTOP(desktop, TCompositor::MutterNested);
    const QStringList withoutX{QStringLiteral("DISPLAY"), QStringLiteral("XAUTHORITY")};
    for (int start = 1; start <= 5; ++start) {
        TGameWindow window;
        QVERIFY2(StartOnBoard(desktop, window, withoutX),
                 qPrintable(QStringLiteral("start %1: the whole board never showed").arg(start)));
        QElapsedTimer since;
        since.start();
        do {
            const QImage screen = desktop.Screenshot();
            const TGameWindow now = FindBoard(screen);
            const QSize inside = now.Valid() ? ClientSize(screen, now) : QSize();
            QVERIFY2(inside.width() == 644,
                     qPrintable(QStringLiteral("start %1, %2 ms after the board showed: inside "
                                               "%3 x %4")
                                    .arg(start)
                                    .arg(since.elapsed())
                                    .arg(inside.width())
                                    .arg(inside.height())));
        } while (since.elapsed() < 1500);
        desktop.StopGame();
        QVERIFY(desktop.WaitFor([](const QImage& s) { return !FindBoard(s).Valid(); }));
    }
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

void E2eWayland::underWestonQtsMaximiseButtonLeavesTheWindowAtItsLimit()
{
    START_DESKTOP(desktop, TCompositor::WestonNested);
    TGameWindow window;
    desktop.CaptureGameOutput = true;
    QVERIFY2(StartOnBoard(desktop, window,
                          {QStringLiteral("DISPLAY"), QStringLiteral("XAUTHORITY"),
                           QStringLiteral("WAYLAND_DEBUG=client")}),
             "the whole solved board never showed");
    // 650 x 440 outer, Qt's frame 3 pixels wide.
    const QSize start = ClientSize(desktop.Screenshot(), window);
    QCOMPARE(start.width(), 644);
    const int top = FrameTop(desktop.Screenshot(), window);
    // Maximise on Qt's title bar, 40 pixels left of the outer right edge.
    const QPoint maximise(window.ClientOrigin.x() + start.width() + 3 - 40, top + 15);
    // Pressed twice: the window comes back each time, so the button still works.
    for (int press = 1; press <= 2; ++press) {
        desktop.Click(maximise);
        QVERIFY2(WaitWithEvents([&] {
                     return RequestCount(desktop.GameOutput(), QStringLiteral("set_maximized()")) ==
                            press;
                 }),
                 qPrintable(QStringLiteral("press %1 asked for no maximised state; last:\n%2")
                                .arg(press)
                                .arg(LastStateMessages(desktop.GameOutput()))));
        // The screen is larger than the limit, so the window leaves the state
        // again and stands where it stood, at the size it had.
        QSize seen;
        TGameWindow now;
        const bool back = desktop.WaitFor([&](const QImage& s) {
            now = FindBoard(s);
            return now.Valid() && (seen = ClientSize(s, now)) == start &&
                   now.ClientOrigin == window.ClientOrigin;
        });
        QVERIFY2(back, qPrintable(QStringLiteral("after press %1 the client area stayed %2 x %3 "
                                                 "at %4,%5; last:\n%6")
                                      .arg(press)
                                      .arg(seen.width())
                                      .arg(seen.height())
                                      .arg(now.ClientOrigin.x())
                                      .arg(now.ClientOrigin.y())
                                      .arg(LastStateMessages(desktop.GameOutput()))));
        QVERIFY(WaitWithEvents([&] {
            return RequestCount(desktop.GameOutput(), QStringLiteral("unset_maximized()")) == press;
        }));
        QVERIFY(desktop.GameRunning());
    }
    // The limit holds again in the normal state.
    QVERIFY2(WaitWithEvents([&] { return LastMaxSize(desktop.GameOutput()) == QSize(650, 440); }),
             qPrintable(LastStateMessages(desktop.GameOutput())));
    QTest::qWait(500);
    QCOMPARE(ClientSize(desktop.Screenshot(), window), start);
    QVERIFY(!desktop.GameOutput().contains(QLatin1String("wl_display@1.error")));
}

void E2eWayland::underWestonWithXWaylandTheWholeBoardShows()
{
    START_DESKTOP(desktop, TCompositor::WestonXWayland);
    // The sizes of the game's shown X windows, as the X server has them.
    const auto shownSizes = [&] {
        QStringList sizes;
        static const QRegularExpression size(QStringLiteral("Width: (\\d+)\\s+Height: (\\d+)"));
        for (const TWindowId id : desktop.FindXWaylandWindows(QStringLiteral("^Pipstack$"))) {
            QProcess info;
            info.setProcessEnvironment(desktop.GameEnvironment());
            info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
            info.waitForFinished(10000);
            const QString text = QString::fromUtf8(info.readAllStandardOutput());
            const QRegularExpressionMatch m = size.match(text);
            if (text.contains(QLatin1String("IsViewable")) && m.hasMatch())
                sizes << m.captured(1) + QLatin1String(" x ") + m.captured(2);
        }
        return sizes;
    };
    // weston's X11 window manager reports no decoration, and draws its own
    // frame with a shadow outside the client area: all of the 650 x 440 is
    // the game's, and every cell shows. Whether Qt has taken the frame's
    // windows for a decoration when the limits are set differs from start to
    // start: three starts.
    for (int start = 1; start <= 3; ++start) {
        // As a weston session with XWayland starts it: both displays named.
        QVERIFY(desktop.StartGame(PipstackProgram(), QString(), {}));
        TGameWindow window;
        QStringList sizes;
        int cells = 0;
        const bool whole = desktop.WaitFor([&](const QImage& s) {
            window = FindBoard(s);
            sizes = shownSizes();
            cells = 0;
            if (window.Valid()) {
                const std::array<int, 32> seen = ReadCells(s, window);
                for (int i = 1; i <= CellCount; ++i)
                    cells += seen[i] == HomeCells()[i];
            }
            return cells == CellCount && sizes == QStringList{QStringLiteral("650 x 440")};
        });
        QVERIFY2(whole, qPrintable(QStringLiteral("start %1: client area %2, %3 of %4 cells shown")
                                       .arg(start)
                                       .arg(sizes.join(QLatin1String(", ")))
                                       .arg(cells)
                                       .arg(CellCount)));
        // And stays so once weston has settled the window.
        QTest::qWait(1500);
        QCOMPARE(shownSizes(), QStringList{QStringLiteral("650 x 440")});
        TGameWindow now;
        QSize client;
        QVERIFY2(desktop.WaitFor([&](const QImage& s) {
            now = FindBoard(s);
            client = now.Valid() ? ClientSize(s, now) : QSize();
            return now.Valid() && client.width() == 650 && ReadCells(s, now) == HomeCells();
        }),
                 qPrintable(QStringLiteral("start %1 later: board at %2,%3 (first at %4,%5), "
                                           "%6 wide")
                                .arg(start)
                                .arg(now.ClientOrigin.x())
                                .arg(now.ClientOrigin.y())
                                .arg(window.ClientOrigin.x())
                                .arg(window.ClientOrigin.y())
                                .arg(client.width())));
        QVERIFY(desktop.GameRunning());
        desktop.StopGame();
        // The next start finds no window of this one.
        QVERIFY(WaitUntil(
            [&] { return desktop.FindXWaylandWindows(QStringLiteral("^Pipstack$")).isEmpty(); }));
    }
}

void E2eWayland::underWestonWithXWaylandItsMaximiseButtonLeavesTheWindowWithinItsLimits()
{
    // weston's own Maximise makes an X11 window as large as the screen and
    // says so in no _NET_WM_STATE: the game holds its limits all the same.
    START_DESKTOP(desktop, TCompositor::WestonNestedXWayland);
    QVERIFY(desktop.StartGame(PipstackProgram()));
    QProcessEnvironment env = desktop.GameEnvironment();
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const auto client = [&](TWindowId Window) { return XWaylandArea(env, Window); };
    TWindowId window = 0;
    QRect at;
    QVERIFY2(WaitUntil([&] {
                 for (const TWindowId id :
                      desktop.FindXWaylandWindows(QStringLiteral("^Pipstack$")))
                     if ((at = client(id)).size() == QSize(650, 440)) window = id;
                 return window != 0;
             }),
             "no game window of 650 x 440");
    QTest::qWait(500);
    at = client(window);
    // weston's Maximise button: 50 pixels left of its frame's right edge,
    // which is 6 right of the client area, 14 above the client area.
    const QPoint maximise(at.right() + 1 + 6 - 50, at.top() - 14);
    QProcess watch;
    watch.setProcessEnvironment(env);
    watch.setProcessChannelMode(QProcess::MergedChannels);
    watch.start(QStringLiteral("stdbuf"),
                {QStringLiteral("-oL"), QStringLiteral("xev"), QStringLiteral("-id"),
                 QString::number(window), QStringLiteral("-event"), QStringLiteral("structure")});
    QVERIFY(watch.waitForStarted(5000));
    QTest::qWait(300);
    // weston takes the pointer's place as it enters its window.
    desktop.Run({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("300")});
    QThread::msleep(200);
    desktop.Click(maximise);
    // weston makes it as large as the screen first, too briefly to be seen
    // by polling: every change of the client area is watched.
    QString changes;
    QVERIFY2(WaitUntil([&] {
                 watch.waitForReadyRead(50);
                 changes += QString::fromLocal8Bit(watch.readAll());
                 static const QRegularExpression larger(QStringLiteral(
                     "ConfigureNotify.*\\n.*width (6[5-9][1-9]|[7-9]\\d\\d|\\d{4,})"));
                 return larger.match(changes).hasMatch();
             }),
             qPrintable(QStringLiteral("Maximise at %1,%2 did nothing: %3")
                            .arg(maximise.x())
                            .arg(maximise.y())
                            .arg(changes)));
    QRect seen;
    QVERIFY2(WaitUntil([&] {
                 seen = client(window);
                 return seen.size() == QSize(650, 440);
             }),
             qPrintable(QStringLiteral("after Maximise: %1,%2 %3 x %4")
                            .arg(seen.x())
                            .arg(seen.y())
                            .arg(seen.width())
                            .arg(seen.height())));
    // And stays so, its title bar on the screen, the whole board drawn.
    QTest::qWait(1500);
    seen = client(window);
    QCOMPARE(seen.size(), QSize(650, 440));
    QVERIFY2(seen.top() - 14 >= 0 && seen.left() >= 0,
             qPrintable(QStringLiteral("at %1,%2").arg(seen.x()).arg(seen.y())));
    TGameWindow board;
    QVERIFY(desktop.WaitFor([&](const QImage& s) {
        board = FindBoard(s);
        return board.Valid() && ReadCells(s, board) == HomeCells() &&
               ClientSize(s, board).width() == 650;
    }));
    watch.kill();
    watch.waitForFinished(2000);
}

void E2eWayland::underWestonWithXWaylandTheHelpViewerStandsInsideTheGameWindow()
{
    // weston's window manager reports no decoration and moves the game's
    // window without telling Qt: the help viewer opens 40 pixels inside the
    // game's window as the X server has it, its title bar on the screen.
    START_DESKTOP(desktop, TCompositor::WestonXWayland);
    QVERIFY(desktop.StartGame(PipstackProgram()));
    QProcessEnvironment env = desktop.GameEnvironment();
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // weston's frame window carries a shadow 32 pixels wide around the frame drawn.
    const auto frameOf = [&](TWindowId Window) {
        const TWindowId parent = ParentWindow(env, Window);
        return parent ? XWaylandArea(env, parent).marginsRemoved(QMargins(32, 32, 32, 32))
                      : QRect();
    };
    TWindowId game = 0;
    QVERIFY2(WaitUntil([&] {
                 for (const TWindowId id :
                      desktop.FindXWaylandWindows(QStringLiteral("^Pipstack$")))
                     if (XWaylandArea(env, id).size() == QSize(650, 440)) game = id;
                 return game != 0;
             }),
             "no game window of 650 x 440");
    QVERIFY(desktop.WaitFor([&](const QImage& s) {
        const TGameWindow board = FindBoard(s);
        return board.Valid() && ReadCells(s, board) == HomeCells();
    }));
    // Once weston has settled it.
    QRect gameArea;
    QVERIFY(WaitUntil([&] {
        const QRect before = XWaylandArea(env, game);
        QThread::msleep(500);
        gameArea = XWaylandArea(env, game);
        return !gameArea.isEmpty() && gameArea == before;
    }));
    // weston gives the keyboard to no window by itself there: the game's is
    // activated, and F1 pressed again until the viewer shows.
    TWindowId viewer = 0;
    for (int press = 1; press <= 6 && !viewer; ++press) {
        // The harness's input goes to no X server under weston headless: the
        // XWayland display is told directly.
        for (const QStringList& args :
             {QStringList{QStringLiteral("windowactivate"), QString::number(game)},
              QStringList{QStringLiteral("key"), QStringLiteral("F1")}}) {
            QProcess xdotool;
            xdotool.setProcessEnvironment(env);
            xdotool.start(QStringLiteral("xdotool"), args);
            QVERIFY(xdotool.waitForFinished(10000));
        }
        WaitUntil(
            [&] {
                for (const TWindowId id :
                     desktop.FindXWaylandWindows(QStringLiteral("^Pipstack Help")))
                    if (!XWaylandArea(env, id).isEmpty()) viewer = id;
                return viewer != 0;
            },
            WaitLimitMs / 6);
    }
    QVERIFY2(viewer, "F1 showed no help viewer");
    const auto describe = [](const QRect& R) {
        return QStringLiteral("%1,%2 %3x%4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height());
    };
    const QPoint wanted = gameArea.topLeft() + QPoint(40, 40);
    QRect frame;
    QVERIFY2(WaitUntil([&] { return (frame = frameOf(viewer)).topLeft() == wanted; }),
             qPrintable(QStringLiteral("the viewer's frame at %1, the game's client area at %2")
                            .arg(describe(frame), describe(gameArea))));
    // And stays there.
    QElapsedTimer since;
    since.start();
    do {
        frame = frameOf(viewer);
        QVERIFY2(frame.topLeft() == wanted && frame.top() >= 0 && frame.left() >= 0,
                 qPrintable(QStringLiteral("after %1 ms the viewer's frame at %2")
                                .arg(since.elapsed())
                                .arg(describe(frame))));
        QThread::msleep(100);
    } while (since.elapsed() < 1500);
    QCOMPARE(XWaylandArea(env, game), gameArea);
    QVERIFY(desktop.GameRunning());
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
