#include "TDesktop.h"

Q_DECLARE_METATYPE(TCompositor)

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// The game's first frame on screen is its last: under each window manager,
// every change of the game's decoration window is watched from the spawn on,
// as the X server reports it to a client listening on the root window.
class E2eFirstFrame : public QObject {
    Q_OBJECT
  private slots:
    void theWindowNeverStandsPastItsLimitsNorMovesOnceShown_data();
    void theWindowNeverStandsPastItsLimitsNorMovesOnceShown();
    void onAnyScreenAndUnderANewWindowManagerTheWindowStandsWithinItsLimits_data();
    void onAnyScreenAndUnderANewWindowManagerTheWindowStandsWithinItsLimits();
    void aWindowManagerThatReportsNoDecorationIsNeverAskedForIt_data();
    void aWindowManagerThatReportsNoDecorationIsNeverAskedForIt();
};

namespace {

// The largest outer size, frame included, in the screen's pixels at scale 1.
const QSize MaxOuter(650, 440);

struct TChange {
    QString Kind; // CreateNotify, ConfigureNotify, MapNotify, ReparentNotify
    quint64 Window = 0;
    quint64 Parent = 0;
    QRect Rect; // with the border
};

// What xev printed, one change a block.
QList<TChange> Changes(const QString& Log)
{
    static const QRegularExpression head(QStringLiteral("^(\\w+Notify) event"));
    static const QRegularExpression window(QStringLiteral("\\bwindow (0x[0-9a-f]+)"));
    static const QRegularExpression parent(QStringLiteral("\\bparent (0x[0-9a-f]+)"));
    static const QRegularExpression rect(QStringLiteral(
        "\\((-?\\d+),(-?\\d+)\\), width (\\d+), height (\\d+),?\\s+border_width (\\d+)"));
    QList<TChange> changes;
    for (const QString& block : Log.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch kind = head.match(block.trimmed());
        if (!kind.hasMatch()) continue;
        TChange change;
        change.Kind = kind.captured(1);
        // The first "window" names the root, which the event is reported to.
        QRegularExpressionMatchIterator windows = window.globalMatch(block);
        if (windows.hasNext()) windows.next();
        if (windows.hasNext()) change.Window = windows.next().captured(1).toULongLong(nullptr, 16);
        const QRegularExpressionMatch p = parent.match(block);
        if (p.hasMatch()) change.Parent = p.captured(1).toULongLong(nullptr, 16);
        const QRegularExpressionMatch r = rect.match(block);
        if (r.hasMatch()) {
            const int border = r.captured(5).toInt();
            change.Rect =
                QRect(r.captured(1).toInt(), r.captured(2).toInt(),
                      r.captured(3).toInt() + 2 * border, r.captured(4).toInt() + 2 * border);
        }
        changes << change;
    }
    return changes;
}

QString Run(const QProcessEnvironment& Env, const QString& Program, const QStringList& Args)
{
    QProcess process;
    process.setProcessEnvironment(Env);
    process.start(Program, Args);
    if (!process.waitForFinished(10000)) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The window's outer rectangle as the window manager reports its decoration.
QRect OuterOf(const QProcessEnvironment& Env, TWindowId Window)
{
    int extents[4] = {0, 0, 0, 0}; // left, right, top, bottom
    const QString line =
        Run(Env, QStringLiteral("xprop"),
            {QStringLiteral("-id"), QString::number(Window), QStringLiteral("_NET_FRAME_EXTENTS")});
    const qsizetype eq = line.indexOf('=');
    if (eq >= 0) {
        const QStringList values = line.mid(eq + 1).split(',');
        for (int i = 0; i < 4 && i < values.size(); ++i)
            extents[i] = values[i].trimmed().toInt();
    }
    const QString info =
        Run(Env, QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(Window)});
    auto value = [&](const char* Key) {
        const QRegularExpression re(QStringLiteral("%1\\s+(-?\\d+)").arg(QLatin1String(Key)));
        return re.match(info).captured(1).toInt();
    };
    return QRect(
        value("Absolute upper-left X:") - extents[0], value("Absolute upper-left Y:") - extents[2],
        value("Width:") + extents[0] + extents[1], value("Height:") + extents[2] + extents[3]);
}

// The root's child that holds Window; Window itself when it has none.
quint64 TopLevelOf(const QProcessEnvironment& Env, quint64 Window)
{
    static const QRegularExpression root(QStringLiteral("Root window id: (0x[0-9a-f]+)"));
    static const QRegularExpression parent(QStringLiteral("Parent window id: (0x[0-9a-f]+)"));
    quint64 window = Window;
    for (int depth = 0; depth < 8; ++depth) {
        const QString tree = Run(Env, QStringLiteral("xwininfo"),
                                 {QStringLiteral("-tree"), QStringLiteral("-id"),
                                  QStringLiteral("0x%1").arg(window, 0, 16)});
        const quint64 up = parent.match(tree).captured(1).toULongLong(nullptr, 16);
        if (up == 0 || up == root.match(tree).captured(1).toULongLong(nullptr, 16)) break;
        window = up;
    }
    return window;
}

QString Describe(const QRect& R)
{
    return QStringLiteral("%1,%2 %3x%4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height());
}

// Every change of a child of the root, from before the game's spawn on.
class TRootWatch {
  public:
    explicit TRootWatch(const QProcessEnvironment& AEnv) : Env(AEnv)
    {
        Watch.setProcessEnvironment(Env);
        Watch.setProcessChannelMode(QProcess::MergedChannels);
        Watch.start(QStringLiteral("stdbuf"),
                    {QStringLiteral("-oL"), QStringLiteral("xev"), QStringLiteral("-root"),
                     QStringLiteral("-event"), QStringLiteral("substructure"),
                     QStringLiteral("-event"), QStringLiteral("property")});
    }
    ~TRootWatch()
    {
        Watch.kill();
        Watch.waitForFinished(2000);
    }
    // Listening once it reports a change of the root's own.
    bool Listening()
    {
        return Watch.waitForStarted(5000) && WaitUntil([&] {
                   Run(Env, QStringLiteral("xprop"),
                       {QStringLiteral("-root"), QStringLiteral("-f"),
                        QStringLiteral("PIPSTACK_WATCH"), QStringLiteral("8s"),
                        QStringLiteral("-set"), QStringLiteral("PIPSTACK_WATCH"),
                        QStringLiteral("1")});
                   return Read().contains(QLatin1String("PIPSTACK_WATCH"));
               });
    }
    const QString& Read()
    {
        Watch.waitForReadyRead(50);
        Log += QString::fromLocal8Bit(Watch.readAll());
        return Log;
    }

  private:
    QProcessEnvironment Env;
    QProcess Watch;
    QString Log;
};

// The game's window on the display; under XWayland Qt makes a second, never
// mapped window of the same name: the game's is the larger.
TWindowId GameWindow(const TDesktop& Desktop, const QProcessEnvironment& Env, bool XWayland)
{
    TWindowId window = 0;
    WaitUntil([&] {
        const QList<TWindowId> found =
            XWayland ? Desktop.FindXWaylandWindows(QStringLiteral("^Pipstack$"))
                     : Desktop.FindWindows(QStringLiteral("^Pipstack$"));
        int largest = 1;
        for (const TWindowId candidate : found) {
            const QSize size = OuterOf(Env, candidate).size();
            if (size.width() * size.height() > largest) {
                largest = size.width() * size.height();
                window = candidate;
            }
        }
        return window != 0;
    });
    return window;
}

// Waits until the window stands at Want in the state asked for; Outer is
// what was seen last.
bool SettlesAt(const QProcessEnvironment& Env, TWindowId Window, const QRect& Want, bool Maximised,
               QRect& Outer)
{
    return WaitUntil([&] {
        Outer = OuterOf(Env, Window);
        const QString states =
            Run(Env, QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(Window), QStringLiteral("_NET_WM_STATE")});
        return Outer == Want && states.contains(QLatin1String("MAXIMIZED_VERT")) == Maximised;
    });
}

// The places and sizes the decoration window Frame gave the window on screen
// from its map on, as the player sees them: what of it lies outside the
// decoration reported (invisible borders for resizing) is taken to stay as
// it is now around Outer. Empty, with the reason in Seen, where it never
// changed.
QList<QRect> ShownFrames(const QList<TChange>& Changes, quint64 Frame, const QRect& Outer,
                         QString& Seen, bool CreatedInPlace = false)
{
    // weston creates its frame window at its place and size, and keeps it;
    // mutter creates its own anywhere and places it once mapped.
    const auto placed = [CreatedInPlace](const TChange& Change) {
        return Change.Kind == QLatin1String("ConfigureNotify") ||
               (CreatedInPlace && Change.Kind == QLatin1String("CreateNotify"));
    };
    QRect frameNow;
    for (const TChange& change : Changes)
        if (placed(change) && change.Window == Frame) frameNow = change.Rect;
    if (!frameNow.isValid()) {
        Seen = QStringLiteral("no change of the decoration window 0x%1 seen").arg(Frame, 0, 16);
        return {};
    }
    const QMargins invisible(Outer.left() - frameNow.left(), Outer.top() - frameNow.top(),
                             frameNow.right() - Outer.right(), frameNow.bottom() - Outer.bottom());
    bool mapped = false;
    bool configured = false;
    QRect current;
    QList<QRect> shown;
    for (const TChange& change : Changes) {
        if (change.Window != Frame) continue;
        if (change.Rect.isValid()) current = change.Rect;
        // mutter and KWin map their decoration window before they give it a
        // place and size (KWin: at 1 x 1) and composite nothing of it until then.
        if (placed(change) && change.Rect.width() > 1 && change.Rect.height() > 1)
            configured = true;
        if (change.Kind == QLatin1String("MapNotify")) mapped = true;
        if (!mapped || !configured ||
            (change.Kind != QLatin1String("MapNotify") &&
             change.Kind != QLatin1String("ConfigureNotify")))
            continue;
        shown << current.marginsRemoved(invisible);
    }
    if (!mapped) Seen = QStringLiteral("the decoration window was never mapped");
    return mapped ? shown : QList<QRect>();
}

} // namespace

void E2eFirstFrame::theWindowNeverStandsPastItsLimitsNorMovesOnceShown_data()
{
    // The window manager, and the compositor it runs on an XWayland display of.
    QTest::addColumn<QString>("windowManager");
    QTest::addColumn<TCompositor>("compositor");
    QTest::addColumn<bool>("maximised");
    // The game's scale: at 2 the largest size needs a larger screen.
    QTest::addColumn<int>("scale");
    // Qt 6.4 tells the window manager a window scaled by 2 may only be
    // sized by two pixels at a time, and KWin and openbox take the window on
    // by those hints, before the game can give its own: under a title bar of
    // an odd height the first frame is a pixel short, and grows to the exact
    // size.
    QTest::addColumn<bool>("sizedByHintsFirst");
    // The desktop's settings files by name, its X resources, and what the
    // game's environment sets beside the desktop's.
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QByteArray>("resources");
    QTest::addColumn<QStringList>("gameEnvironment");
    const auto row = [](const char* Name, const char* WindowManager, TCompositor Compositor,
                        bool Maximised, int Scale = 1, bool SizedByHintsFirst = false) -> auto&
    {
        return QTest::newRow(Name) << QString::fromLatin1(WindowManager) << Compositor << Maximised
                                   << Scale << SizedByHintsFirst;
    };
    const TCompositor none = TCompositor::None;
    row("openbox", "openbox", none, true) << QVariantMap() << QByteArray() << QStringList();
    row("metacity", "metacity", none, false) << QVariantMap() << QByteArray() << QStringList();
    row("fluxbox", "fluxbox", none, false) << QVariantMap() << QByteArray() << QStringList();
    row("xfwm4", "xfwm4", none, false) << QVariantMap() << QByteArray() << QStringList();
    row("mutter through XWayland", "mutter", TCompositor::MutterNested, false)
        << QVariantMap() << QByteArray() << QStringList();
    row("KWin", "kwin_x11", none, false) << QVariantMap() << QByteArray() << QStringList();
    row("KWin through XWayland", "kwin_wayland", TCompositor::KWinNested, false)
        << QVariantMap() << QByteArray() << QStringList();
    // Breeze's decoration follows the player's settings: here larger buttons
    // make a higher title bar, and borders of its own go all round.
    row("KWin, large buttons and normal borders", "kwin_x11", none, false)
        << QVariantMap{{QStringLiteral("kwinrc"),
                        QByteArray(
                            "[org.kde.kdecoration2]\nBorderSizeAuto=false\nBorderSize=Normal\n")},
                       {QStringLiteral("breezerc"),
                        QByteArray("[Windeco]\nButtonSize=ButtonLarge\n")}}
        << QByteArray() << QStringList();
    // KWin on X11 renders its title at the fonts' resolution, here twice the
    // usual, while the game keeps its own size.
    row("KWin at 192 dots per inch", "kwin_x11", none, false)
        << QVariantMap() << QByteArray("Xft.dpi: 192\n")
        << QStringList{QStringLiteral("QT_ENABLE_HIGHDPI_SCALING=0")};
    // The same where the game follows the fonts' resolution, and draws twice as large.
    row("KWin at 192 dots per inch, the game at twice the size", "kwin_x11", none, false, 2, true)
        << QVariantMap() << QByteArray("Xft.dpi: 192\n") << QStringList();
    row("openbox, the game at twice the size", "openbox", none, true, 2, true)
        << QVariantMap() << QByteArray("Xft.dpi: 192\n") << QStringList();
}

void E2eFirstFrame::theWindowNeverStandsPastItsLimitsNorMovesOnceShown()
{
    QFETCH(QString, windowManager);
    QFETCH(TCompositor, compositor);
    QFETCH(bool, maximised);
    QFETCH(int, scale);
    QFETCH(bool, sizedByHintsFirst);
    QFETCH(QVariantMap, settings);
    QFETCH(QByteArray, resources);
    QFETCH(QStringList, gameEnvironment);
    // A compositor's own window manager runs on its XWayland display.
    const bool underCompositor = compositor != TCompositor::None;
    if (const QString missing = TDesktop::MissingProgram(compositor); !missing.isEmpty())
        QSKIP(qPrintable(missing + " is missing"));
    const QSize maxOuter = MaxOuter * scale;
    TDesktop desktop(compositor, scale == 2 ? QSize(1600, 1200)
                                            : QSize(TDesktop::ScreenWidth, TDesktop::ScreenHeight));
    QVERIFY2(desktop.Started(), qPrintable(desktop.CompositorLog()));
    for (auto file = settings.cbegin(); file != settings.cend(); ++file)
        desktop.AddSettingsFile(file.key(), file.value().toByteArray());
    desktop.AddXResources(resources);
    if (!underCompositor)
        QVERIFY2(desktop.StartWindowManager(windowManager),
                 qPrintable(windowManager + " did not take the screen"));
    // The display the game's window stands on, and the tools' environment there.
    QProcessEnvironment env = underCompositor ? desktop.GameEnvironment() : desktop.Environment();
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));

    TRootWatch watch(env);
    QVERIFY2(watch.Listening(), qPrintable(QStringLiteral("xev reports nothing: ") + watch.Read()));

    QVERIFY(desktop.StartGame(PipstackProgram(), QString(), gameEnvironment));
    const TWindowId window = GameWindow(desktop, env, underCompositor);
    QVERIFY2(window, "no game window");
    // Settled at its last place and size: at the top-left at the largest size.
    QRect outer;
    QVERIFY2(SettlesAt(env, window, QRect(QPoint(0, 0), maxOuter), maximised, outer),
             qPrintable(QStringLiteral("last seen: outer %1").arg(Describe(outer))));
    // Anything the window manager or the game still does comes now.
    QTest::qWait(1500);

    // The decoration window is the game's window's ancestor among the root's
    // children (KWin puts a window of its own between them).
    QString why;
    const QList<QRect> shown =
        ShownFrames(Changes(watch.Read()), TopLevelOf(env, window), outer, why);
    QVERIFY2(!shown.isEmpty(), qPrintable(why));
    bool resized = false;
    QStringList seen;
    for (const QRect& frame : shown) {
        seen << Describe(frame);
        QVERIFY2(frame.width() <= maxOuter.width() && frame.height() <= maxOuter.height(),
                 qPrintable(QStringLiteral("past the limits once shown: %1").arg(seen.join(", "))));
        QVERIFY2(frame.topLeft() == outer.topLeft(),
                 qPrintable(QStringLiteral("moved once shown: %1").arg(seen.join(", "))));
        resized = resized || frame.size() != outer.size();
    }
    if (sizedByHintsFirst)
        QEXPECT_FAIL("", "the window manager sizes the window by Qt's hints first", Continue);
    QVERIFY2(!resized, qPrintable(QStringLiteral("resized once shown: %1").arg(seen.join(", "))));
}

void E2eFirstFrame::onAnyScreenAndUnderANewWindowManagerTheWindowStandsWithinItsLimits_data()
{
    // The X screen the game stands on, and the window manager that takes
    // openbox's place while the game runs.
    QTest::addColumn<int>("screen");
    QTest::addColumn<QString>("replacement");
    QTest::newRow("screen 1 of a display of two") << 1 << QString();
    // Both make a maximised window as large as the screen.
    QTest::newRow("openbox replaced by metacity") << 0 << QStringLiteral("metacity");
    QTest::newRow("openbox replaced by fluxbox") << 0 << QStringLiteral("fluxbox");
}

void E2eFirstFrame::onAnyScreenAndUnderANewWindowManagerTheWindowStandsWithinItsLimits()
{
    QFETCH(int, screen);
    QFETCH(QString, replacement);
    TDesktop desktop(TCompositor::None, QSize(TDesktop::ScreenWidth, TDesktop::ScreenHeight), 1,
                     screen);
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    QVERIFY2(desktop.StartWindowManager(), "openbox did not take the screen");
    const QProcessEnvironment env = desktop.Environment();
    TRootWatch watch(env);
    QVERIFY2(watch.Listening(), qPrintable(QStringLiteral("xev reports nothing: ") + watch.Read()));
    QVERIFY(desktop.StartGame(PipstackProgram()));
    const TWindowId window = GameWindow(desktop, env, false);
    QVERIFY2(window, "no game window");
    // Under openbox maximised at the largest size, from the first frame on.
    const QRect largest(QPoint(0, 0), MaxOuter);
    QRect outer;
    QVERIFY2(SettlesAt(env, window, largest, true, outer),
             qPrintable(QStringLiteral("under openbox: outer %1").arg(Describe(outer))));
    QTest::qWait(1500);
    QString why;
    QList<QRect> shown = ShownFrames(Changes(watch.Read()), TopLevelOf(env, window), outer, why);
    QVERIFY2(!shown.isEmpty(), qPrintable(why));
    QStringList seen;
    for (const QRect& frame : std::as_const(shown)) {
        seen << Describe(frame);
        QVERIFY2(frame == largest,
                 qPrintable(QStringLiteral("under openbox: %1").arg(seen.join(", "))));
    }
    if (replacement.isEmpty()) return;

    // Taken on by the new one as it stands, maximised: the window stands as
    // it would have at start under it, in the normal state at the top-left,
    // and stays there.
    const qsizetype before = watch.Read().size();
    QVERIFY2(desktop.ReplaceWindowManager(replacement),
             qPrintable(replacement + " did not take the screen"));
    QVERIFY2(SettlesAt(env, window, largest, false, outer),
             qPrintable(QStringLiteral("under %1: outer %2").arg(replacement, Describe(outer))));
    const qsizetype settled = watch.Read().size();
    QTest::qWait(1500);
    const quint64 frame = TopLevelOf(env, window);
    shown = ShownFrames(Changes(watch.Read().mid(before)), frame, outer, why);
    QVERIFY2(!shown.isEmpty(), qPrintable(why));
    QVERIFY2(shown.last() == largest,
             qPrintable(QStringLiteral("under %1: %2").arg(replacement, Describe(shown.last()))));
    // What changed once it had settled.
    seen.clear();
    for (const TChange& change : Changes(watch.Read().mid(settled)))
        if (change.Window == frame && change.Kind == QLatin1String("ConfigureNotify"))
            seen << Describe(change.Rect);
    QVERIFY2(SettlesAt(env, window, largest, false, outer),
             qPrintable(QStringLiteral("later under %1: outer %2, the frame %3")
                            .arg(replacement, Describe(outer), seen.join(", "))));
}

void E2eFirstFrame::aWindowManagerThatReportsNoDecorationIsNeverAskedForIt_data()
{
    // Neither lists _NET_REQUEST_FRAME_EXTENTS nor _NET_FRAME_EXTENTS in
    // _NET_SUPPORTED: an answer that cannot come is not waited for either.
    QTest::addColumn<TCompositor>("compositor");
    // The starts made and ended before the one watched: weston puts the first
    // window of its session at the top-left whatever it asks.
    QTest::addColumn<int>("startsBefore");
    // How many starts the watched one may take: under load, weston has now
    // and then placed a later window by itself, not where it asks.
    QTest::addColumn<int>("starts");
    // The outer size shown, none where the window manager tiles: any size.
    QTest::addColumn<QSize>("outerSize");
    // Whether the frame stands at the top-left, where the window asks, from
    // its first frame on: weston puts it there; sway tiles.
    QTest::addColumn<bool>("atTheTopLeft");
    QTest::newRow("weston through XWayland")
        << TCompositor::WestonXWayland << 1 << 3 << MaxOuter << true;
    QTest::newRow("sway through XWayland")
        << TCompositor::SwayHeadless << 0 << 1 << QSize() << false;
}

void E2eFirstFrame::aWindowManagerThatReportsNoDecorationIsNeverAskedForIt()
{
    QFETCH(TCompositor, compositor);
    QFETCH(int, startsBefore);
    QFETCH(int, starts);
    QFETCH(QSize, outerSize);
    QFETCH(bool, atTheTopLeft);
    if (const QString missing = TDesktop::MissingProgram(compositor); !missing.isEmpty())
        QSKIP(qPrintable(missing + " is missing"));
    TDesktop desktop(compositor);
    QVERIFY2(desktop.Started(), qPrintable(desktop.CompositorLog()));
    QProcessEnvironment env = desktop.GameEnvironment();
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The request goes to the root, where every client listening for its
    // children's changes is told of it too.
    TRootWatch watch(env);
    QVERIFY2(watch.Listening(), qPrintable(QStringLiteral("xev reports nothing: ") + watch.Read()));
    const auto gone = [&] {
        return desktop.FindXWaylandWindows(QStringLiteral("^Pipstack$")).isEmpty();
    };
    for (int start = 0; start < startsBefore; ++start) {
        QVERIFY(desktop.StartGame(PipstackProgram()));
        QVERIFY2(GameWindow(desktop, env, true), "no game window at the first start");
        desktop.StopGame();
        QVERIFY(WaitUntil(gone));
    }
    TWindowId window = 0;
    for (int attempt = 1; attempt <= starts; ++attempt) {
        QVERIFY(desktop.StartGame(PipstackProgram()));
        window = GameWindow(desktop, env, true);
        QVERIFY2(window, "no game window");
        if (!atTheTopLeft) break;
        const quint64 top = TopLevelOf(env, window);
        if (WaitUntil([&] { return OuterOf(env, top).topLeft() == QPoint(0, 0); }, 15000)) break;
        QVERIFY2(attempt < starts, qPrintable(QStringLiteral("the frame at %1, %2 starts")
                                                  .arg(Describe(OuterOf(env, top)))
                                                  .arg(starts)));
        desktop.StopGame();
        QVERIFY(WaitUntil(gone));
    }
    // Without a decoration reported, the game's whole client area is the outer size.
    QRect outer;
    QVERIFY2(
        WaitUntil([&] {
            outer = OuterOf(env, window);
            return outerSize.isValid() ? outer.size() == outerSize
                                       : outer.width() > 1 && outer.height() > 1;
        }),
        qPrintable(
            QStringLiteral("the window was never shown as asked: outer %1").arg(Describe(outer))));
    const quint64 frame = TopLevelOf(env, window);
    // The frame, its shadow included, stands where asked.
    if (atTheTopLeft)
        QVERIFY2(WaitUntil([&] { return OuterOf(env, frame).topLeft() == QPoint(0, 0); }),
                 qPrintable(QStringLiteral("the frame at %1").arg(Describe(OuterOf(env, frame)))));
    QTest::qWait(1500);
    if (atTheTopLeft) {
        QString why;
        const QList<QRect> shown =
            ShownFrames(Changes(watch.Read()), frame, OuterOf(env, frame), why, true);
        QVERIFY2(!shown.isEmpty(), qPrintable(why));
        QStringList seen;
        for (const QRect& at : shown) {
            seen << Describe(at);
            QVERIFY2(at.topLeft() == QPoint(0, 0),
                     qPrintable(QStringLiteral("the frame: %1").arg(seen.join(", "))));
        }
    }
    QVERIFY2(!watch.Read().contains(QLatin1String("_NET_REQUEST_FRAME_EXTENTS")),
             "the decoration was asked for");
}

QTEST_GUILESS_MAIN(E2eFirstFrame)
#include "e2e_first_frame.moc"
