#include "TDesktop.h"
#include "TMaximiseWatch.h"

#include "Layout.h"

#include <QFile>
#include <QProcess>
#include <QTest>

// The game under openbox, an ordinary EWMH window manager, seen from outside
// as the window manager reports it.
class E2eWindowManager : public QObject {
    Q_OBJECT
  private slots:
    void startsMaximisedAndRestoresToTheDesignedBoundsEveryTime();
    void draggingTheFrameStopsAtTheSizeLimits();
    void theWindowNamesItsDesktopEntry();
    void theCommandLineChangesNothing();
    void whereMaximisingFailsTheWindowStandsAtTheTopLeft_data();
    void whereMaximisingFailsTheWindowStandsAtTheTopLeft();
    void aMaximiseShowsNothingButTheBoardPastTheLimits_data();
    void aMaximiseShowsNothingButTheBoardPastTheLimits();
    void underXfwm4AMaximiseRequestTakesTheWindowToItsLargestSize_data();
    void underXfwm4AMaximiseRequestTakesTheWindowToItsLargestSize();
    void onAPlainXServerThePointerFollowsTheKeyboardWhateverTheEnvironment();
    void atAScaleEverySizeAndPlaceIsTheDesignedOneScaledRoundedOnce_data();
    void atAScaleEverySizeAndPlaceIsTheDesignedOneScaledRoundedOnce();
};

namespace {

const QStringList Maximised{QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"),
                            QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ")};
const QRect MaximisedOuter(0, 0, 650, 440);
const QRect NormalOuter(198, 109, 435, 300);

bool IsMaximised(const QStringList& States)
{
    return States.contains(Maximised[0]) && States.contains(Maximised[1]);
}

// The game's window once it is mapped under the window manager; 0, with
// the reason in Seen, when there is none.
TWindowId StartUnderWindowManager(TDesktop& Desktop, QString& Seen,
                                  const QStringList& Arguments = {},
                                  const QString& WindowManager = QStringLiteral("openbox"))
{
    Seen = WindowManager + QStringLiteral(" did not take the screen");
    if (!Desktop.StartWindowManager(WindowManager)) return 0;
    Seen = QStringLiteral("the game did not start");
    if (!Desktop.StartGame(PipstackProgram(), QString(), {}, Arguments)) return 0;
    TWindowId window = 0;
    WaitUntil([&] {
        const QList<TWindowId> found = Desktop.FindWindows(QStringLiteral("^Pipstack$"));
        window = found.isEmpty() ? 0 : found.first();
        return window != 0 || !Desktop.GameRunning();
    });
    if (!window)
        Seen = QStringLiteral("no window named Pipstack under %1; the game is %2")
                   .arg(WindowManager,
                        Desktop.GameRunning() ? QStringLiteral("running") : QStringLiteral("gone"));
    return window;
}

// Waits for the state and the outer rectangle together; on a time-out the
// message says what was seen last.
bool Settles(const TDesktop& Desktop, TWindowId Window, bool WantMaximised, const QRect& WantOuter,
             QString& Seen, int TimeoutMs = WaitLimitMs)
{
    return WaitUntil(
        [&] {
            const QStringList states = Desktop.WindowStates(Window);
            const QRect outer = Desktop.OuterGeometry(Window);
            Seen = QStringLiteral("states [%1], outer %2,%3 %4x%5")
                       .arg(states.join(' '))
                       .arg(outer.x())
                       .arg(outer.y())
                       .arg(outer.width())
                       .arg(outer.height());
            return IsMaximised(states) == WantMaximised && outer == WantOuter;
        },
        TimeoutMs);
}

// Drags the window's bottom-right corner to To with the mouse button held,
// in steps, since the window manager follows the pointer as it moves.
bool DragCorner(const TDesktop& Desktop, TWindowId Window, QPoint To)
{
    const QPoint corner = Desktop.OuterGeometry(Window).bottomRight() - QPoint(1, 1);
    if (!Desktop.Run({QStringLiteral("mousemove"), QString::number(corner.x()),
                      QString::number(corner.y()), QStringLiteral("mousedown"),
                      QStringLiteral("1")}))
        return false;
    for (int step = 1; step <= 4; ++step) {
        const QPoint p = corner + (To - corner) * step / 4;
        if (!Desktop.Run(
                {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}))
            return false;
        QThread::msleep(50);
    }
    return Desktop.Run({QStringLiteral("mouseup"), QStringLiteral("1")});
}

// Starts the game under openbox and waits for its maximised start.
bool StartMaximised(TDesktop& Desktop, TWindowId& Window, QString& Seen,
                    const QStringList& Arguments = {})
{
    Window = StartUnderWindowManager(Desktop, Seen, Arguments);
    return Window && Settles(Desktop, Window, true, MaximisedOuter, Seen);
}

bool SetMaximised(const TDesktop& Desktop, TWindowId Window, bool On)
{
    const QString change = On ? QStringLiteral("add") : QStringLiteral("remove");
    return Desktop.WindowCommand(
        Window, {QStringLiteral("-b"), change + QStringLiteral(",maximized_vert,maximized_horz")});
}

} // namespace

void E2eWindowManager::startsMaximisedAndRestoresToTheDesignedBoundsEveryTime()
{
    TDesktop desktop;
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    TWindowId window = 0;
    QString seen;
    QVERIFY2(StartMaximised(desktop, window, seen), qPrintable(seen));
    // The game stays so once started: nothing of its own drops the state later.
    QTest::qWait(500);
    QVERIFY2(Settles(desktop, window, true, MaximisedOuter, seen), qPrintable(seen));
    for (int round = 1; round <= 3; ++round) {
        QVERIFY(SetMaximised(desktop, window, false));
        QVERIFY2(Settles(desktop, window, false, NormalOuter, seen),
                 qPrintable(QStringLiteral("restore %1: %2").arg(round).arg(seen)));
        QVERIFY(SetMaximised(desktop, window, true));
        QVERIFY2(Settles(desktop, window, true, MaximisedOuter, seen),
                 qPrintable(QStringLiteral("maximise %1: %2").arg(round).arg(seen)));
    }
}

void E2eWindowManager::draggingTheFrameStopsAtTheSizeLimits()
{
    TDesktop desktop;
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    TWindowId window = 0;
    QString seen;
    QVERIFY2(StartMaximised(desktop, window, seen), qPrintable(seen));
    QVERIFY(SetMaximised(desktop, window, false));
    QVERIFY2(Settles(desktop, window, false, NormalOuter, seen), qPrintable(seen));
    // Drag the frame's bottom-right corner far out, then far in.
    struct TDrag {
        QPoint To;
        QRect Outer;
    };
    const TDrag drags[] = {{{1000, 760}, QRect(NormalOuter.topLeft(), QSize(650, 440))},
                           {{210, 120}, QRect(NormalOuter.topLeft(), QSize(350, 240))}};
    for (const TDrag& drag : drags) {
        QVERIFY(DragCorner(desktop, window, drag.To));
        QVERIFY2(
            Settles(desktop, window, false, drag.Outer, seen),
            qPrintable(
                QStringLiteral("drag to %1,%2: %3").arg(drag.To.x()).arg(drag.To.y()).arg(seen)));
    }
}

void E2eWindowManager::theWindowNamesItsDesktopEntry()
{
    TDesktop desktop;
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    QString seen;
    const TWindowId window = StartUnderWindowManager(desktop, seen);
    QVERIFY2(window, qPrintable(seen));
    // A dock matches the window to the desktop entry by its class.
    QFile entry(QStringLiteral(PIPSTACK_DESKTOP_ENTRY));
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QString wmClass;
    for (const QString& line : QString::fromUtf8(entry.readAll()).split('\n'))
        if (line.startsWith(QLatin1String("StartupWMClass="))) wmClass = line.mid(15).trimmed();
    QCOMPARE(wmClass, QStringLiteral("Pipstack"));
    QCOMPARE(desktop.Properties(window, {QStringLiteral("WM_CLASS")}).trimmed(),
             QStringLiteral("WM_CLASS(STRING) = \"pipstack\", \"%1\"").arg(wmClass));
}

void E2eWindowManager::theCommandLineChangesNothing()
{
    // Honoured, these would mirror the menu bar, put the window elsewhere and
    // take it off this display altogether.
    TDesktop desktop;
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    TWindowId window = 0;
    QString seen;
    QVERIFY2(StartMaximised(desktop, window, seen,
                            {QStringLiteral("-reverse"), QStringLiteral("-qwindowgeometry"),
                             QStringLiteral("400x300+300+300"), QStringLiteral("-platform"),
                             QStringLiteral("offscreen")}),
             qPrintable(seen));
    // The menu bar reads from the left: "Game" in its first hundred pixels.
    TGameWindow game;
    QVERIFY(desktop.WaitFor([&](const QImage& s) {
        game = FindGameWindow(s);
        return game.Valid();
    }));
    const QImage screen = desktop.Screenshot();
    int leftInk = 0, rightInk = 0;
    for (int y = 19; y < game.ClientOrigin.y(); ++y) {
        for (int x = 0; x < 100; ++x) {
            leftInk += qGray(screen.pixel(x, y)) < 100;
            rightInk += qGray(screen.pixel(x + 550, y)) < 100;
        }
    }
    QVERIFY2(leftInk > 20 && rightInk == 0,
             qPrintable(QStringLiteral("menu text left %1, right %2").arg(leftInk).arg(rightInk)));
}

void E2eWindowManager::whereMaximisingFailsTheWindowStandsAtTheTopLeft_data()
{
    QTest::addColumn<QString>("windowManager");
    QTest::addColumn<bool>("shrunkFirst");
    QTest::newRow("metacity") << QStringLiteral("metacity") << false;
    QTest::newRow("metacity, made smaller first") << QStringLiteral("metacity") << true;
    // fluxbox too; its decoration loses the border while maximised.
    QTest::newRow("fluxbox") << QStringLiteral("fluxbox") << false;
    // KWin keeps the limits, but centres the maximised window.
    QTest::newRow("KWin") << QStringLiteral("kwin_x11") << false;
    QTest::newRow("KWin, made smaller first") << QStringLiteral("kwin_x11") << true;
}

void E2eWindowManager::whereMaximisingFailsTheWindowStandsAtTheTopLeft()
{
    // metacity makes a maximised window as large as the screen.
    QFETCH(QString, windowManager);
    QFETCH(bool, shrunkFirst);
    TDesktop desktop;
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    QString seen;
    const TWindowId window = StartUnderWindowManager(desktop, seen, {}, windowManager);
    QVERIFY2(window, qPrintable(seen));
    QVERIFY2(Settles(desktop, window, false, MaximisedOuter, seen), qPrintable(seen));
    if (shrunkFirst) {
        // metacity's resize handles lie just outside its visible decoration.
        const QPoint corner = MaximisedOuter.bottomRight() + QPoint(3, 3);
        QVERIFY(desktop.Run({QStringLiteral("mousemove"), QString::number(corner.x()),
                             QString::number(corner.y()), QStringLiteral("mousedown"),
                             QStringLiteral("1")}));
        // Each step waits for the window manager to follow: KWin keeps the
        // size it has reached when the button comes up, and on a busy
        // machine it would not yet have followed the later steps.
        for (int step = 1; step <= 4; ++step) {
            const QPoint p = corner - QPoint(100, 100) * step / 4;
            QVERIFY(desktop.Run(
                {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}));
            const QRect reached(0, 0, 650 - 25 * step, 440 - 25 * step);
            // KWin, busy, may keep a move it had no time for: the pointer
            // moves on and back, as a hand does, until the window follows.
            bool followed = Settles(desktop, window, false, reached, seen, 10000);
            for (int nudge = 0; nudge < 5 && !followed; ++nudge) {
                const QPoint aside = p + QPoint(1, 1);
                desktop.Run({QStringLiteral("mousemove"), QString::number(aside.x()),
                             QString::number(aside.y())});
                desktop.Run(
                    {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
                followed = Settles(desktop, window, false, reached, seen, 10000);
            }
            QVERIFY2(followed,
                     qPrintable(QStringLiteral("made smaller, step %1: ").arg(step) + seen));
        }
        QVERIFY(desktop.Run({QStringLiteral("mouseup"), QStringLiteral("1")}));
        QVERIFY2(Settles(desktop, window, false, QRect(0, 0, 550, 340), seen),
                 qPrintable(QStringLiteral("made smaller: ") + seen));
    }
    // Every change of the state, as the window manager makes it.
    QProcess spy;
    spy.setProcessEnvironment(desktop.Environment());
    spy.setProcessChannelMode(QProcess::MergedChannels);
    spy.start(QStringLiteral("xprop"), {QStringLiteral("-spy"), QStringLiteral("-id"),
                                        QString::number(window), QStringLiteral("_NET_WM_STATE")});
    QVERIFY(spy.waitForStarted(5000));
    QString states;
    QVERIFY(WaitUntil([&] {
        spy.waitForReadyRead(50);
        states += QString::fromLocal8Bit(spy.readAll());
        return states.contains(QLatin1String("_NET_WM_STATE"));
    }));
    const qsizetype before = states.count(QLatin1String("_NET_WM_STATE"));
    QVERIFY(SetMaximised(desktop, window, true));
    // The window manager maximises, then the game stands at the top-left again.
    // xprop reads the state only once told of a change: on a busy machine
    // the game may have left the maximised state by then, and only the
    // changes show, one to maximise and one to leave it.
    QVERIFY2(WaitUntil([&] {
                 spy.waitForReadyRead(50);
                 states += QString::fromLocal8Bit(spy.readAll());
                 return states.contains(Maximised[0]) ||
                        states.count(QLatin1String("_NET_WM_STATE")) >= before + 2;
             }),
             qPrintable(QStringLiteral("never maximised: ") + states));
    QVERIFY2(Settles(desktop, window, false, MaximisedOuter, seen), qPrintable(seen));
    spy.kill();
    spy.waitForFinished(2000);
}

void E2eWindowManager::aMaximiseShowsNothingButTheBoardPastTheLimits_data()
{
    QTest::addColumn<QString>("windowManager");
    QTest::newRow("metacity") << QStringLiteral("metacity");
    QTest::newRow("fluxbox") << QStringLiteral("fluxbox");
    QTest::newRow("KWin") << QStringLiteral("kwin_x11");
}

void E2eWindowManager::aMaximiseShowsNothingButTheBoardPastTheLimits()
{
    // These make the window as large as the screen, and it falls back: none
    // of the screen past the game's largest size ever shows the board's
    // green meanwhile, however briefly the window manager holds it so.
    QFETCH(QString, windowManager);
    TDesktop desktop;
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    QString seen;
    const TWindowId window = StartUnderWindowManager(desktop, seen, {}, windowManager);
    QVERIFY2(window, qPrintable(seen));
    QVERIFY2(Settles(desktop, window, false, MaximisedOuter, seen), qPrintable(seen));
    for (int round = 1; round <= 3; ++round) {
        TMaximiseWatch watch(desktop.Environment(), window);
        QVERIFY2(watch.Started(), "no connection to the X server");
        QVERIFY(SetMaximised(desktop, window, true));
        QVERIFY2(Settles(desktop, window, false, MaximisedOuter, seen),
                 qPrintable(QStringLiteral("Maximise %1: %2").arg(round).arg(seen)));
        // The window manager's last changes may still be on their way.
        QTest::qWait(300);
        watch.Stop();
        qInfo("Maximise %d: %d samples, the client area past %dx%d in %d, at most %dx%d", round,
              watch.Samples, watch.AtRest.width(), watch.AtRest.height(), watch.PastLimitSamples,
              watch.Largest.width(), watch.Largest.height());
        QVERIFY2(watch.GreenSamples == 0,
                 qPrintable(QStringLiteral("Maximise %1: green at %2,%3 in %4 of %5 samples")
                                .arg(round)
                                .arg(watch.FirstGreen.x())
                                .arg(watch.FirstGreen.y())
                                .arg(watch.GreenSamples)
                                .arg(watch.Samples)));
    }
}

void E2eWindowManager::underXfwm4AMaximiseRequestTakesTheWindowToItsLargestSize_data()
{
    QTest::addColumn<QPoint>("shrinkBy");
    QTest::addColumn<QPoint>("moveBy");
    QTest::newRow("made smaller") << QPoint(100, 100) << QPoint(0, 0);
    QTest::newRow("made smaller and moved") << QPoint(100, 100) << QPoint(200, 150);
}

void E2eWindowManager::underXfwm4AMaximiseRequestTakesTheWindowToItsLargestSize()
{
    // xfwm4 maximises no window whose limits are smaller than the screen: it
    // leaves the state and the size as they are.
    QFETCH(QPoint, shrinkBy);
    QFETCH(QPoint, moveBy);
    TDesktop desktop;
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    QString seen;
    const TWindowId window = StartUnderWindowManager(desktop, seen, {}, QStringLiteral("xfwm4"));
    QVERIFY2(window, qPrintable(seen));
    QVERIFY2(Settles(desktop, window, false, MaximisedOuter, seen), qPrintable(seen));
    QRect outer = MaximisedOuter;
    // By the corner of xfwm4's 5-pixel border, then by the title bar.
    const auto drag = [&](QPoint From, QPoint By) {
        QVERIFY(desktop.Run({QStringLiteral("mousemove"), QString::number(From.x()),
                             QString::number(From.y()), QStringLiteral("mousedown"),
                             QStringLiteral("1")}));
        for (int step = 1; step <= 4; ++step) {
            const QPoint p = From + By * step / 4;
            QVERIFY(desktop.Run(
                {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}));
            QThread::msleep(50);
        }
        QVERIFY(desktop.Run({QStringLiteral("mouseup"), QStringLiteral("1")}));
    };
    if (!shrinkBy.isNull()) {
        drag(outer.bottomRight() - QPoint(2, 2), -shrinkBy);
        outer.setSize(outer.size() - QSize(shrinkBy.x(), shrinkBy.y()));
        QVERIFY2(Settles(desktop, window, false, outer, seen),
                 qPrintable(QStringLiteral("made smaller: ") + seen));
    }
    if (!moveBy.isNull()) {
        drag(outer.topLeft() + QPoint(100, 12), moveBy);
        outer.translate(moveBy);
        QVERIFY2(Settles(desktop, window, false, outer, seen),
                 qPrintable(QStringLiteral("moved: ") + seen));
    }
    // Maximise, as a task bar or a pager asks for it: the window takes its
    // largest size at the top-left, where the game stands when it starts.
    QVERIFY(SetMaximised(desktop, window, true));
    QVERIFY2(Settles(desktop, window, false, MaximisedOuter, seen),
             qPrintable(QStringLiteral("after Maximise: ") + seen));
    // And it stays there.
    QTest::qWait(500);
    QVERIFY2(Settles(desktop, window, false, MaximisedOuter, seen), qPrintable(seen));
}

void E2eWindowManager::onAPlainXServerThePointerFollowsTheKeyboardWhateverTheEnvironment()
{
    // A nested X server or a remote desktop started from a Wayland session
    // hands its programs WAYLAND_DISPLAY; the X server is still a plain one.
    TDesktop desktop;
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    TGameWindow game;
    QVERIFY(StartAtHome(desktop, game, {QStringLiteral("WAYLAND_DISPLAY=wayland-elsewhere")}));
    desktop.Run({QStringLiteral("mousemove"), QStringLiteral("900"), QStringLiteral("700")});
    desktop.Key(QStringLiteral("Right"));
    // The pointer lands 41 across and 8 down inside the cell's face.
    const TPlace cell = HomePlace(2);
    const QPoint at = game.ClientOrigin + QPoint(cell.X + 41, cell.Y + 8);
    const QString want = QStringLiteral("x:%1 y:%2 ").arg(at.x()).arg(at.y());
    QString seen;
    QVERIFY2(WaitUntil([&] {
                 seen = desktop.Query({QStringLiteral("getmouselocation")});
                 return seen.startsWith(want);
             }),
             qPrintable(QStringLiteral("pointer at %1, not at %2").arg(seen.trimmed(), want)));
}

void E2eWindowManager::atAScaleEverySizeAndPlaceIsTheDesignedOneScaledRoundedOnce_data()
{
    // The screen's pixels: 650 x 440 and the others times the scale, each
    // number rounded once; 200 % on a screen the largest size fits.
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("maximised");
    QTest::addColumn<QRect>("normal");
    QTest::addColumn<QSize>("smallest");
    const QSize usual(TDesktop::ScreenWidth, TDesktop::ScreenHeight);
    QTest::newRow("150 %") << QStringLiteral("1.5") << usual << QRect(0, 0, 975, 660)
                           << QRect(297, 164, 653, 450) << QSize(525, 360);
    QTest::newRow("100 %") << QStringLiteral("1") << usual << QRect(0, 0, 650, 440)
                           << QRect(198, 109, 435, 300) << QSize(350, 240);
    QTest::newRow("125 %") << QStringLiteral("1.25") << usual << QRect(0, 0, 813, 550)
                           << QRect(248, 136, 544, 375) << QSize(438, 300);
    QTest::newRow("200 %") << QStringLiteral("2") << QSize(1600, 1200) << QRect(0, 0, 1300, 880)
                           << QRect(396, 218, 870, 600) << QSize(700, 480);
}

void E2eWindowManager::atAScaleEverySizeAndPlaceIsTheDesignedOneScaledRoundedOnce()
{
    QFETCH(QString, scale);
    QFETCH(QSize, screen);
    QFETCH(QRect, maximised);
    QFETCH(QRect, normal);
    QFETCH(QSize, smallest);
    TDesktop desktop(TCompositor::None, screen);
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    QVERIFY(desktop.StartWindowManager());
    QVERIFY(desktop.StartGame(PipstackProgram(), QString(),
                              {QStringLiteral("QT_SCALE_FACTOR=") + scale}));
    TWindowId window = 0;
    QVERIFY(WaitUntil([&] {
        const QList<TWindowId> found = desktop.FindWindows(QStringLiteral("^Pipstack$"));
        window = found.isEmpty() ? 0 : found.first();
        return window != 0;
    }));
    QString seen;
    QVERIFY2(Settles(desktop, window, true, maximised, seen),
             qPrintable(QStringLiteral("maximised: ") + seen));
    QVERIFY(SetMaximised(desktop, window, false));
    QVERIFY2(Settles(desktop, window, false, normal, seen),
             qPrintable(QStringLiteral("restored: ") + seen));
    struct TDrag {
        QPoint To;
        QSize Outer;
    };
    // Dragged from the top-left of the screen, where the largest size fits.
    // By the title bar, as a player moves it.
    const QPoint title = normal.topLeft() + QPoint(100, 8);
    QVERIFY(desktop.Run({QStringLiteral("mousemove"), QString::number(title.x()),
                         QString::number(title.y()), QStringLiteral("mousedown"),
                         QStringLiteral("1")}));
    for (int step = 1; step <= 4; ++step) {
        const QPoint p = title - normal.topLeft() * step / 4;
        QVERIFY(desktop.Run(
            {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}));
        QThread::msleep(50);
    }
    QVERIFY(desktop.Run({QStringLiteral("mouseup"), QStringLiteral("1")}));
    QVERIFY2(Settles(desktop, window, false, QRect(QPoint(0, 0), normal.size()), seen),
             qPrintable(QStringLiteral("moved: ") + seen));
    // Past both limits, then to a size between them, odd and even in turn
    // (the corner's pixel stays one inside the pointer): every size can be had,
    // not only every other one.
    const QPoint between = QPoint(smallest.width() + 61, smallest.height() + 42);
    const TDrag drags[] = {{{screen.width() - 4, screen.height() - 4}, maximised.size()},
                           {{20, 20}, smallest},
                           {between, QSize(between.x() + 2, between.y() + 2)},
                           {between + QPoint(1, 1), QSize(between.x() + 3, between.y() + 3)}};
    for (const TDrag& drag : drags) {
        QVERIFY(DragCorner(desktop, window, drag.To));
        QVERIFY2(Settles(desktop, window, false, QRect(QPoint(0, 0), drag.Outer), seen),
                 qPrintable(QStringLiteral("dragged to %1,%2: %3")
                                .arg(drag.To.x())
                                .arg(drag.To.y())
                                .arg(seen)));
    }
}

QTEST_GUILESS_MAIN(E2eWindowManager)
#include "e2e_window_manager.moc"
