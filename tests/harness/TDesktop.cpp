#include "TDesktop.h"

#include "Colors.h"
#include "Layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <utility>

#include <unistd.h>

#include <xcb/xcb.h>

namespace {

// Under weston nested, the rows of the X screen below weston's window.
constexpr int BelowWeston = 32;

// Whether the process has ended. QProcess learns of an end from its event
// loop, which a test waiting in a loop of its own does not run: ask.
bool Ended(QProcess& Process)
{
    return Process.state() == QProcess::NotRunning || Process.waitForFinished(0);
}

// Ends what Process started; under dbus-run-session its program alone, and
// the session then ends its bus itself: a bus ended at the same time crashes
// KWin on its way out, and its crash handler starts it again.
void EndChildren(QProcess& Process)
{
    const bool session = Process.program() == QLatin1String("dbus-run-session");
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(Process.processId()));
    if (!children.open(QIODevice::ReadOnly)) return;
    bool ended = false;
    for (const QByteArray& id : children.readAll().split(' ')) {
        const int pid = id.trimmed().toInt();
        QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
        if (pid <= 0 || (session && name.open(QIODevice::ReadOnly) &&
                         name.readAll().trimmed() == "dbus-daemon"))
            continue;
        ended = ::kill(pid, SIGTERM) == 0 || ended;
    }
    if (session && ended) Process.waitForFinished(5000);
}

// Starts Process in a process group of its own, whose number is kept in
// Groups, so that whatever it starts in turn can be ended with it.
void StartInGroup(QProcess& Process, const QString& Program, const QStringList& Arguments,
                  QList<qint64>& Groups)
{
    Process.setChildProcessModifier([] { ::setpgid(0, 0); });
    Process.start(Program, Arguments);
    if (Process.waitForStarted(TDesktop::StartLimitMs)) Groups << Process.processId();
}

// Ends what is left of each process group: asked first, then killed.
void EndGroups(QList<qint64>& Groups)
{
    const auto alive = [&Groups] {
        return std::any_of(Groups.cbegin(), Groups.cend(),
                           [](qint64 Group) { return ::kill(pid_t(-Group), 0) == 0; });
    };
    for (const qint64 group : std::as_const(Groups))
        ::kill(pid_t(-group), SIGTERM);
    if (!WaitUntil([&] { return !alive(); }, 5000))
        for (const qint64 group : std::as_const(Groups))
            ::kill(pid_t(-group), SIGKILL);
    WaitUntil([&] { return !alive(); }, 5000);
    Groups.clear();
}

// A desktop session has a bus of its own; where the test gives none, the
// desktop has none at all. With the variable unset, libdbus would start an
// "autolaunch" bus for X11 programs, forked from whichever thread of theirs
// asks first, which a threaded program may hang in before exec, and which
// outlives the test otherwise.
void NoSessionBusUnlessGiven(QProcessEnvironment& Env)
{
    if (!Env.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")))
        Env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
}

} // namespace

QString PipstackProgram()
{
    return QStringLiteral(PIPSTACK_BINARY);
}

QImage Grab()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

bool StartAtHome(TDesktop& Desktop, TGameWindow& Window, const QStringList& Environment,
                 int TimeoutMs)
{
    if (!Desktop.StartGame(PipstackProgram(), QString(), Environment)) return false;
    return Desktop.WaitFor(
        [&](const QImage& s) {
            Window = FindGameWindow(s);
            return Window.Valid() && ReadCells(s, Window) == HomeCells();
        },
        TimeoutMs);
}

TDesktop::TDesktop(TCompositor ACompositor, QSize Screen, int AOutputScale, int AScreenNumber)
    : Compositor(ACompositor), OutputScale(AOutputScale), ScreenNumber(AScreenNumber),
      ScreenSize(Screen)
{
    if (Compositor == TCompositor::WestonHeadless || Compositor == TCompositor::WestonXWayland) {
        ServerStarted = true;
        CompositorStarted = StartWeston();
        return;
    }
    if (Compositor == TCompositor::SwayHeadless) {
        ServerStarted = true;
        CompositorStarted = StartSway();
        // Its XWayland display stands in for the X server: input, queries, windows.
        DisplayName = XWaylandName;
        return;
    }
    ServerStarted = StartServer();
    if (ServerStarted && Compositor == TCompositor::MutterNested) CompositorStarted = StartMutter();
    if (ServerStarted && (Compositor == TCompositor::WestonNested ||
                          Compositor == TCompositor::WestonNestedXWayland)) {
        // weston's X11 back end takes the pointer's place only when it enters
        // its window, and after that moves its own pointer by how far the X
        // pointer moves: the pointer waits below weston's window, so that
        // the first move into it gives weston its place.
        Run({QStringLiteral("mousemove"), QStringLiteral("0"),
             QString::number(ScreenSize.height() + BelowWeston / 2)});
        CompositorStarted = StartWeston();
    }
    if (ServerStarted && (Compositor == TCompositor::KWinNested ||
                          Compositor == TCompositor::KWinNestedClientDecoration))
        CompositorStarted = StartKWin();
}

bool TDesktop::StartServer()
{
    // Xvfb takes the first free display number itself and writes it to its
    // standard output once it accepts clients. It reports each number it
    // finds taken on its error output, which is shown only if it fails.
    // -noreset: by default the server starts over whenever its last client
    // leaves, which here is every screenshot and query before the game or a
    // window manager has connected; starting over it may rebuild its
    // listeners, and a client connecting meanwhile is turned away. A desktop's
    // server never does that while its session runs.
    ServerLog = std::make_unique<QTemporaryFile>();
    if (ServerLog->open()) Server.setStandardErrorFile(ServerLog->fileName());
    const int below =
        Compositor == TCompositor::WestonNested || Compositor == TCompositor::WestonNestedXWayland
            ? BelowWeston
            : 0;
    const QString screen =
        QStringLiteral("%1x%2x24").arg(ScreenSize.width()).arg(ScreenSize.height() + below);
    QStringList args{QStringLiteral("-displayfd"), QStringLiteral("1")};
    for (int number = 0; number <= ScreenNumber; ++number)
        args << QStringLiteral("-screen") << QString::number(number) << screen;
    StartInGroup(Server, QStringLiteral("Xvfb"),
                 args + QStringList{QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                    QStringLiteral("-br"), QStringLiteral("-noreset")},
                 Groups);
    if (Server.state() != QProcess::Running) return false;
    QByteArray number;
    QElapsedTimer timer;
    timer.start();
    while (!number.contains('\n') && timer.elapsed() < StartLimitMs && !Ended(Server)) {
        Server.waitForReadyRead(100);
        number += Server.readAllStandardOutput();
    }
    bool ok = false;
    const int n = number.trimmed().toInt(&ok);
    if (!ok) {
        qWarning("Xvfb named no display within %d s; it printed \"%s\" and reported:\n%s",
                 StartLimitMs / 1000, number.constData(), ServerLog->readAll().constData());
        return false;
    }
    DisplayName = ScreenNumber == 0 ? QStringLiteral(":%1").arg(n)
                                    : QStringLiteral(":%1.%2").arg(n).arg(ScreenNumber);
    return true;
}

QString TDesktop::MissingProgram(TCompositor Compositor)
{
    QStringList programs;
    if (Compositor == TCompositor::MutterNested)
        programs << QStringLiteral("mutter") << QStringLiteral("dbus-run-session")
                 << QStringLiteral("Xwayland");
    if (Compositor == TCompositor::WestonHeadless || Compositor == TCompositor::WestonNested)
        programs << QStringLiteral("weston") << QStringLiteral("weston-screenshooter");
    if (Compositor == TCompositor::WestonXWayland ||
        Compositor == TCompositor::WestonNestedXWayland)
        programs << QStringLiteral("weston") << QStringLiteral("weston-screenshooter")
                 << QStringLiteral("Xwayland");
    if (Compositor == TCompositor::SwayHeadless)
        programs << QStringLiteral("sway") << QStringLiteral("Xwayland") << QStringLiteral("grim")
                 << QStringLiteral("xhost") << QStringLiteral("setpriv");
    if (Compositor == TCompositor::KWinNested ||
        Compositor == TCompositor::KWinNestedClientDecoration)
        programs << QStringLiteral("kwin_wayland") << QStringLiteral("dbus-run-session")
                 << QStringLiteral("Xwayland");
    for (const QString& program : programs)
        if (QStandardPaths::findExecutable(program).isEmpty()) return program;
    return {};
}

QProcessEnvironment TDesktop::CompositorEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeDir->path());
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    NoSessionBusUnlessGiven(env);
    if (Compositor == TCompositor::SwayHeadless) {
        env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    }
    if (Compositor == TCompositor::WestonHeadless || Compositor == TCompositor::WestonXWayland ||
        Compositor == TCompositor::SwayHeadless)
        env.remove(QStringLiteral("DISPLAY"));
    else
        env.insert(QStringLiteral("DISPLAY"), DisplayName);
    return env;
}

bool TDesktop::StartCompositor(const QString& Program, const QStringList& Arguments,
                               const std::function<bool()>& Ready,
                               const QStringList& ExtraEnvironment)
{
    // A Wayland runtime folder of its own, owner-only as compositors require.
    if (!RuntimeDir) RuntimeDir = std::make_unique<QTemporaryDir>();
    WaylandName = QStringLiteral("wayland-pipstack");
    CompositorProcess = std::make_unique<QProcess>();
    QProcessEnvironment env = CompositorEnvironment();
    for (const QString& entry : ExtraEnvironment)
        env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    CompositorProcess->setProcessEnvironment(env);
    CompositorProcess->setProcessChannelMode(QProcess::MergedChannels);
    StartInGroup(*CompositorProcess, Program, Arguments, Groups);
    if (CompositorProcess->state() != QProcess::Running) return false;
    const QString socket = QDir(RuntimeDir->path()).filePath(WaylandName);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < StartLimitMs && CompositorProcess->state() == QProcess::Running) {
        CompositorProcess->waitForReadyRead(100);
        // sway names its socket itself, and tells it once ready.
        if ((Compositor == TCompositor::SwayHeadless || QFile::exists(socket)) && Ready())
            return true;
    }
    return false;
}

bool TDesktop::StartMutter()
{
    return StartCompositor(
        QStringLiteral("dbus-run-session"),
        {QStringLiteral("--"), QStringLiteral("mutter"), QStringLiteral("--nested"),
         QStringLiteral("--wayland"), QStringLiteral("--wayland-display=wayland-pipstack")},
        [this] {
            // It names the XWayland display it starts: "Using public X11 display :N".
            static const QRegularExpression xDisplay(QStringLiteral("public X11 display (:\\d+)"));
            const QRegularExpressionMatch match = xDisplay.match(CompositorLog());
            const QStringList auth = QDir(RuntimeDir->path())
                                         .entryList({QStringLiteral(".mutter-Xwaylandauth.*")},
                                                    QDir::Files | QDir::Hidden);
            if (!match.hasMatch() || auth.isEmpty()) return false;
            XWaylandName = match.captured(1);
            XWaylandAuthority = QDir(RuntimeDir->path()).filePath(auth.first());
            return true;
        });
}

bool TDesktop::StartKWin()
{
    // kwin_wayland carries file capabilities, which a container refuses to
    // execute; a plain copy carries none.
    const QDir files(MakeDesktopConfig());
    const QString kwin = files.filePath(QStringLiteral("kwin_wayland"));
    if (!QFile::copy(QStandardPaths::findExecutable(QStringLiteral("kwin_wayland")), kwin))
        return false;
    if (Compositor == TCompositor::KWinNestedClientDecoration) {
        QFile config(files.filePath(QStringLiteral("kwinrc")));
        if (!config.open(QIODevice::Append)) return false;
        config.write("[org.kde.kdecoration2]\nNoPlugin=true\n");
    }
    // KWin starts its session's programs once XWayland runs, with DISPLAY
    // naming it: this one reports it.
    const QString ready = files.filePath(QStringLiteral("ready"));
    QFile script(files.filePath(QStringLiteral("report-display")));
    if (!script.open(QIODevice::WriteOnly)) return false;
    script.write(
        QStringLiteral("#!/bin/sh\necho \"$DISPLAY\" > \"%1.new\" && mv \"%1.new\" \"%1\"\n")
            .arg(ready)
            .toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return StartCompositor(
        QStringLiteral("dbus-run-session"),
        {QStringLiteral("--"), kwin, QStringLiteral("--x11-display"), DisplayName,
         QStringLiteral("--socket"), QStringLiteral("wayland-pipstack"),
         QStringLiteral("--xwayland"), QStringLiteral("--no-lockscreen"),
         QStringLiteral("--no-global-shortcuts"), QStringLiteral("--no-kactivities"),
         QStringLiteral("--width"), QString::number(ScreenSize.width()), QStringLiteral("--height"),
         QString::number(ScreenSize.height()), script.fileName()},
        [this, ready] {
            QFile file(ready);
            if (!file.open(QIODevice::ReadOnly)) return false;
            XWaylandName = QString::fromLocal8Bit(file.readAll()).trimmed();
            return XWaylandName.startsWith(':');
        },
        {QStringLiteral("XDG_CONFIG_HOME=") + DesktopConfig->path()});
}

bool TDesktop::StartWeston()
{
    // Pixman draws the output, and --debug offers the screenshooter.
    const bool nested =
        Compositor == TCompositor::WestonNested || Compositor == TCompositor::WestonNestedXWayland;
    QStringList args{nested ? QStringLiteral("--backend=x11-backend.so")
                            : QStringLiteral("--backend=headless-backend.so"),
                     QStringLiteral("--socket=wayland-pipstack"),
                     QStringLiteral("--use-pixman"),
                     QStringLiteral("--debug"),
                     QStringLiteral("--idle-time=0"),
                     QStringLiteral("--width=%1").arg(ScreenSize.width()),
                     QStringLiteral("--height=%1").arg(ScreenSize.height()),
                     QStringLiteral("--scale=%1").arg(OutputScale)};
    const bool withX = Compositor == TCompositor::WestonXWayland ||
                       Compositor == TCompositor::WestonNestedXWayland;
    if (withX) args << QStringLiteral("--xwayland");
    return StartCompositor(QStringLiteral("weston"), args, [this, withX] {
        // The shell client draws the background and panel once it has started.
        if (!CompositorLog().contains(QLatin1String("desktop-shell"))) return false;
        if (!withX) return true;
        // It names the X display it listens on, and starts XWayland on the first client.
        static const QRegularExpression xDisplay(
            QStringLiteral("xserver listening on display (:\\d+)"));
        const QRegularExpressionMatch match = xDisplay.match(CompositorLog());
        if (match.hasMatch()) XWaylandName = match.captured(1);
        return match.hasMatch();
    });
}

bool TDesktop::StartSway()
{
    // Its runtime folder and configuration are made first, for nobody where
    // the test runs as root.
    const bool asRoot = ::geteuid() == 0;
    const uid_t nobody = 65534;
    RuntimeDir = std::make_unique<QTemporaryDir>();
    const QString config = QDir(RuntimeDir->path()).filePath(QStringLiteral("sway.conf"));
    QFile file(config);
    // XWayland at once; root (the game and the tools) let in; then the
    // display named, which tells that both are done.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("output HEADLESS-1 resolution 1024x768\n"
                   "xwayland force\n"
                   "exec sh -c \"xhost +si:localuser:root >/dev/null && "
                   "echo $DISPLAY > $XDG_RUNTIME_DIR/x-display\"\n") < 0)
        return false;
    file.close();
    if (asRoot && (::chown(qPrintable(RuntimeDir->path()), nobody, nobody) != 0 ||
                   ::chown(qPrintable(config), nobody, nobody) != 0))
        return false;
    QStringList command{QStringLiteral("sway"), QStringLiteral("-c"), config};
    if (asRoot)
        command = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups")} +
                  command;
    const QString program = asRoot ? QStringLiteral("setpriv") : command.takeFirst();
    const QString path = RuntimeDir->path();
    return StartCompositor(program, command, [this, path] {
        QFile display(QDir(path).filePath(QStringLiteral("x-display")));
        if (!display.open(QIODevice::ReadOnly)) return false;
        const QString name = QString::fromLocal8Bit(display.readAll()).trimmed();
        const QStringList sockets =
            QDir(path).entryList({QStringLiteral("wayland-?")}, QDir::System);
        if (!name.startsWith(':') || sockets.isEmpty()) return false;
        XWaylandName = name;
        WaylandName = sockets.first();
        return true;
    });
}

QString TDesktop::CompositorLog() const
{
    if (CompositorProcess) CompositorOutput += QString::fromLocal8Bit(CompositorProcess->readAll());
    return CompositorOutput;
}

void TDesktop::StopCompositor()
{
    if (!CompositorProcess || CompositorProcess->state() == QProcess::NotRunning) return;
    if (Compositor != TCompositor::WestonHeadless) EndChildren(*CompositorProcess);
    CompositorProcess->terminate();
    if (!CompositorProcess->waitForFinished(5000)) {
        CompositorProcess->kill();
        CompositorProcess->waitForFinished(2000);
    }
}

TDesktop::~TDesktop()
{
    if (ScreenConnection) xcb_disconnect(ScreenConnection);
    StopGame();
    StopWindowManager();
    StopCompositor();
    if (Server.state() != QProcess::NotRunning) {
        Server.terminate();
        if (!Server.waitForFinished(3000)) {
            Server.kill();
            Server.waitForFinished(2000);
        }
    }
    // What they started and left: a bus, an XWayland server, a helper.
    EndGroups(Groups);
}

void TDesktop::StopWindowManager()
{
    if (WindowManager.state() == QProcess::NotRunning) return;
    EndChildren(WindowManager);
    WindowManager.terminate();
    if (!WindowManager.waitForFinished(3000)) {
        WindowManager.kill();
        WindowManager.waitForFinished(2000);
    }
}

bool TDesktop::ReplaceWindowManager(const QString& Name)
{
    // The root keeps naming the check window of the one that ended.
    const auto check = [this] {
        return Properties(0, {QStringLiteral("_NET_SUPPORTING_WM_CHECK")}).trimmed();
    };
    const QString ended = check();
    StopWindowManager();
    return StartWindowManager(Name) &&
           WaitUntil([&] { return check() != ended || Ended(WindowManager); }, StartLimitMs) &&
           !Ended(WindowManager);
}

void TDesktop::AddSettingsFile(const QString& Name, const QByteArray& Text)
{
    SettingsFiles.append({Name, Text});
}

QString TDesktop::MakeDesktopConfig()
{
    DesktopConfig = std::make_unique<QTemporaryDir>();
    const QDir folder(DesktopConfig->path());
    for (const auto& [name, text] : SettingsFiles) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qWarning("could not write the desktop's %s", qPrintable(name));
    }
    return DesktopConfig->path();
}

QProcessEnvironment TDesktop::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The session's settings are the game's too.
    if (!SettingsFiles.isEmpty() && DesktopConfig)
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), DesktopConfig->path());
    env.insert(QStringLiteral("DISPLAY"), DisplayName);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    NoSessionBusUnlessGiven(env);
    return env;
}

QProcessEnvironment TDesktop::GameEnvironment() const
{
    if (Compositor == TCompositor::None) return Environment();
    QProcessEnvironment env = CompositorEnvironment();
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), WaylandName);
    // As in a session, the game reads the settings KWin reads (its decoration's).
    if ((Compositor == TCompositor::KWinNested ||
         Compositor == TCompositor::KWinNestedClientDecoration) &&
        DesktopConfig)
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), DesktopConfig->path());
    if (!XWaylandName.isEmpty()) {
        env.insert(QStringLiteral("DISPLAY"), XWaylandName);
        // weston's and KWin's XWayland take local clients without an authority file.
        if (XWaylandAuthority.isEmpty())
            env.remove(QStringLiteral("XAUTHORITY"));
        else
            env.insert(QStringLiteral("XAUTHORITY"), XWaylandAuthority);
    }
    return env;
}

QList<TWindowId> TDesktop::FindXWaylandWindows(const QString& NamePattern) const
{
    QProcess xdotool;
    QProcessEnvironment env = GameEnvironment();
    xdotool.setProcessEnvironment(env);
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--name"), NamePattern});
    QList<TWindowId> windows;
    if (XWaylandName.isEmpty() || !xdotool.waitForFinished(10000)) return windows;
    for (const QByteArray& line : xdotool.readAllStandardOutput().split('\n'))
        if (line.trimmed().toULongLong() != 0) windows << line.trimmed().toULongLong();
    return windows;
}

bool TDesktop::StartWindowManager(const QString& Name)
{
    if (!XResources.isEmpty()) {
        QProcess xrdb;
        xrdb.setProcessEnvironment(Environment());
        xrdb.start(QStringLiteral("xrdb"), {QStringLiteral("-merge")});
        xrdb.write(XResources);
        xrdb.closeWriteChannel();
        if (!xrdb.waitForFinished(StartLimitMs) || xrdb.exitCode() != 0) {
            qWarning("xrdb could not load the X resources");
            return false;
        }
    }
    QString program = Name;
    QStringList args;
    if (Name == QLatin1String("openbox"))
        args = {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"),
                QStringLiteral("/etc/xdg/openbox/rc.xml")};
    // i3 with a configuration of its own, not the user's: no bar, no bindings.
    if (Name == QLatin1String("i3")) {
        DesktopConfig = std::make_unique<QTemporaryDir>();
        QFile config(QDir(DesktopConfig->path()).filePath(QStringLiteral("i3.conf")));
        if (!config.open(QIODevice::WriteOnly) ||
            config.write("# i3 config file (v4)\nfont pango:monospace 8\n") < 0)
            return false;
        args = {QStringLiteral("-c"), config.fileName()};
    }
    // xfwm4 reads its settings over a session bus, and draws shadows without --compositor=off.
    if (Name == QLatin1String("xfwm4")) {
        program = QStringLiteral("dbus-run-session");
        args = {QStringLiteral("--"), Name, QStringLiteral("--compositor=off")};
    }
    QProcessEnvironment env = Environment();
    // KWin, as Plasma starts it, on a session bus, with settings of its own.
    if (Name == QLatin1String("kwin_x11")) {
        const QString config = MakeDesktopConfig();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), config);
        program = QStringLiteral("dbus-run-session");
        args = {QStringLiteral("--"), Name};
    }
    WindowManager.setProcessEnvironment(env);
    // fluxbox alone writes a hundred lines at each start, which would bury a
    // failure's own lines in the test's output: it is shown only if the
    // window manager does not take the screen.
    WindowManagerLog = std::make_unique<QTemporaryFile>();
    if (WindowManagerLog->open()) {
        WindowManager.setProcessChannelMode(QProcess::MergedChannels);
        WindowManager.setStandardOutputFile(WindowManagerLog->fileName());
    }
    QElapsedTimer timer;
    timer.start();
    StartInGroup(WindowManager, program, args, Groups);
    if (WindowManager.state() != QProcess::Running) {
        qWarning("%s did not start: %s", qPrintable(Name), qPrintable(WindowManager.errorString()));
        return false;
    }
    // It has taken the screen once it names its check window on the root.
    QString seen;
    const bool managing = WaitUntil(
        [&] {
            seen = Properties(0, {QStringLiteral("_NET_SUPPORTING_WM_CHECK")}).trimmed();
            return seen.contains(QLatin1String("window id")) || Ended(WindowManager);
        },
        StartLimitMs);
    if (managing && !Ended(WindowManager)) return true;
    if (!Ended(WindowManager))
        qWarning("%s did not take the screen in %lld ms; the root window shows \"%s\"",
                 qPrintable(Name), timer.elapsed(), qPrintable(seen));
    else
        qWarning("%s ended with status %d before it took the screen", qPrintable(Name),
                 WindowManager.exitCode());
    if (WindowManagerLog)
        qWarning("%s printed:\n%s", qPrintable(Name), WindowManagerLog->readAll().constData());
    return false;
}

bool TDesktop::StartGame(const QString& Program, const QString& AWorkDir,
                         const QStringList& ExtraEnvironment, const QStringList& Arguments)
{
    if (AWorkDir.isEmpty()) {
        Temp = std::make_unique<QTemporaryDir>();
        GameDir = Temp->path();
    } else {
        GameDir = AWorkDir;
    }
    Game = std::make_unique<QProcess>();
    QProcessEnvironment env = GameEnvironment();
    // The player's statistics stay with the test, never in the real home.
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(GameDir).filePath(QStringLiteral(".data")));
    for (const QString& entry : ExtraEnvironment) {
        const qsizetype eq = entry.indexOf('=');
        if (eq < 0)
            env.remove(entry);
        else
            env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    Game->setProcessEnvironment(env);
    Game->setWorkingDirectory(GameDir);
    Game->setProcessChannelMode(CaptureGameOutput ? QProcess::MergedChannels
                                                  : QProcess::ForwardedChannels);
    StartInGroup(*Game, Program, Arguments, Groups);
    return Game->state() == QProcess::Running;
}

QString TDesktop::GameOutput() const
{
    if (Game && CaptureGameOutput) GameOutputSoFar += QString::fromLocal8Bit(Game->readAll());
    return GameOutputSoFar;
}

bool TDesktop::GameRunning() const
{
    return Game && !Ended(*Game);
}

void TDesktop::StopGame()
{
    if (!Game) return;
    if (Game->state() != QProcess::NotRunning) {
        Game->terminate();
        if (!Game->waitForFinished(3000)) {
            Game->kill();
            Game->waitForFinished(2000);
        }
    }
}

QString TDesktop::WorkDir() const
{
    return GameDir;
}

QImage TDesktop::Screenshot() const
{
    if (Compositor == TCompositor::WestonHeadless || Compositor == TCompositor::WestonXWayland)
        return WestonScreenshot();
    if (Compositor == TCompositor::SwayHeadless) return SwayScreenshot();
    if (QImage screen = ServerScreenshot(); !screen.isNull()) return screen;
    QProcess grab;
    grab.setProcessEnvironment(Environment());
    grab.start(QStringLiteral("import"),
               {QStringLiteral("-display"), DisplayName, QStringLiteral("-window"),
                QStringLiteral("root"), QStringLiteral("png:-")});
    if (!grab.waitForFinished(10000)) return {};
    QImage image;
    image.loadFromData(grab.readAllStandardOutput(), "PNG");
    return image.convertToFormat(QImage::Format_RGB32);
}

void TDesktop::KeepLastScreenshot(const QImage& Screen, int TimeoutMs) const
{
    if (Screen.isNull()) {
        qWarning("no screenshot could be taken in %d s", TimeoutMs / 1000);
        return;
    }
    const QString file =
        QDir::current().absoluteFilePath(QStringLiteral("%1-last-screen-%2.png")
                                             .arg(QCoreApplication::applicationName())
                                             .arg(++KeptScreenshots));
    Screen.save(file);
    qWarning("no screenshot met the condition in %d s; the last one is %s", TimeoutMs / 1000,
             qPrintable(file));
}

QImage TDesktop::ServerScreenshot() const
{
    if (!ScreenConnection) {
        int screen = 0;
        xcb_connection_t* connection = xcb_connect(DisplayName.toLocal8Bit().constData(), &screen);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return {};
        }
        ScreenConnection = connection;
        ScreenIndex = screen;
    }
    const xcb_setup_t* setup = xcb_get_setup(ScreenConnection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < ScreenIndex && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) return {};
    const xcb_screen_t* screen = screens.data;
    bool bgrx = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST && screen->root_depth == 24;
    bool padded = false;
    for (xcb_format_iterator_t format = xcb_setup_pixmap_formats_iterator(setup); format.rem > 0;
         xcb_format_next(&format))
        if (format.data->depth == 24)
            padded = format.data->bits_per_pixel == 32 && format.data->scanline_pad == 32;
    bgrx = bgrx && padded;
    if (!bgrx) return {};
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    const xcb_get_image_cookie_t cookie =
        xcb_get_image(ScreenConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0U);
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(ScreenConnection, cookie, nullptr), &std::free);
    if (!reply || reply->depth != 24 ||
        xcb_get_image_data_length(reply.get()) != width * height * 4)
        return {};
    // B, G, R and a byte of padding: QImage's RGB32 once the padding is opaque.
    QImage image(width, height, QImage::Format_RGB32);
    const auto* data = reinterpret_cast<const quint32*>(xcb_get_image_data(reply.get()));
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = data[y * width + x] | 0xff000000U;
    }
    return image;
}

QImage TDesktop::SwayScreenshot() const
{
    QProcess grab;
    grab.setProcessEnvironment(GameEnvironment());
    grab.start(QStringLiteral("grim"), {QStringLiteral("-")});
    if (!grab.waitForFinished(10000) || grab.exitCode() != 0) return {};
    QImage image;
    image.loadFromData(grab.readAllStandardOutput(), "PNG");
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage TDesktop::WestonScreenshot() const
{
    // The screenshooter writes wayland-screenshot-<time>.png into its current folder.
    QTemporaryDir folder;
    QProcess grab;
    grab.setProcessEnvironment(GameEnvironment());
    grab.setWorkingDirectory(folder.path());
    grab.start(QStringLiteral("weston-screenshooter"), {});
    if (!grab.waitForFinished(10000) || grab.exitCode() != 0) return {};
    const QStringList shots = QDir(folder.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    if (shots.isEmpty()) return {};
    return QImage(QDir(folder.path()).filePath(shots.first()))
        .convertToFormat(QImage::Format_RGB32);
}

bool TDesktop::Run(const QStringList& XdotoolArgs) const
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(Environment());
    xdotool.start(QStringLiteral("xdotool"), XdotoolArgs);
    return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
}

void TDesktop::Click(QPoint P) const
{
    Run({QStringLiteral("mousemove"), QString::number(P.x()), QString::number(P.y()),
         QStringLiteral("click"), QStringLiteral("1")});
}

void TDesktop::Key(const QString& KeyName) const
{
    Run({QStringLiteral("key"), KeyName});
}

void TDesktop::Type(const QString& Text) const
{
    Run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), Text});
}

QString TDesktop::Query(const QStringList& XdotoolArgs) const
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(Environment());
    xdotool.start(QStringLiteral("xdotool"), XdotoolArgs);
    if (!xdotool.waitForFinished(10000) || xdotool.exitCode() != 0) return {};
    return QString::fromUtf8(xdotool.readAllStandardOutput());
}

QList<TWindowId> TDesktop::FindWindows(const QString& NamePattern, bool OnlyVisible) const
{
    QStringList args{QStringLiteral("search")};
    if (OnlyVisible) args << QStringLiteral("--onlyvisible");
    args << QStringLiteral("--name") << NamePattern;
    QList<TWindowId> windows;
    for (const QString& line : Query(args).split('\n', Qt::SkipEmptyParts)) {
        bool ok = false;
        const TWindowId id = line.trimmed().toULongLong(&ok);
        if (ok) windows << id;
    }
    return windows;
}

QString TDesktop::WindowName(TWindowId Window) const
{
    QString name = Query({QStringLiteral("getwindowname"), QString::number(Window)});
    if (name.endsWith('\n')) name.chop(1);
    return name;
}

QRect TDesktop::WindowGeometry(TWindowId Window) const
{
    int values[4] = {0, 0, -1, -1};
    static const char* const keys[4] = {"X=", "Y=", "WIDTH=", "HEIGHT="};
    const QString shell = Query(
        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(Window)});
    for (const QString& line : shell.split('\n', Qt::SkipEmptyParts))
        for (int k = 0; k < 4; ++k)
            if (line.startsWith(QLatin1String(keys[k])))
                values[k] = line.mid(int(qstrlen(keys[k]))).toInt();
    return QRect(values[0], values[1], values[2], values[3]);
}

TWindowId TDesktop::FocusedWindow() const
{
    return Query({QStringLiteral("getwindowfocus")}).trimmed().toULongLong();
}

QString TDesktop::Output(const QString& Program, const QStringList& Args) const
{
    QProcess process;
    process.setProcessEnvironment(Environment());
    process.start(Program, Args);
    if (!process.waitForFinished(10000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString TDesktop::Properties(TWindowId Window, const QStringList& Names) const
{
    const QStringList target = Window ? QStringList{QStringLiteral("-id"), QString::number(Window)}
                                      : QStringList{QStringLiteral("-root")};
    return Output(QStringLiteral("xprop"), target + Names);
}

QStringList TDesktop::WindowStates(TWindowId Window) const
{
    const QString line = Properties(Window, {QStringLiteral("_NET_WM_STATE")});
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) return {};
    QStringList states;
    for (const QString& atom : line.mid(eq + 1).split(',', Qt::SkipEmptyParts))
        states << atom.trimmed();
    return states;
}

QRect TDesktop::OuterGeometry(TWindowId Window) const
{
    int frame[4] = {0, 0, 0, 0}; // left, right, top, bottom
    const QString extents = Properties(Window, {QStringLiteral("_NET_FRAME_EXTENTS")});
    const qsizetype eq = extents.indexOf('=');
    if (eq >= 0) {
        const QStringList values = extents.mid(eq + 1).split(',');
        for (int i = 0; i < 4 && i < values.size(); ++i)
            frame[i] = values[i].trimmed().toInt();
    }
    int client[4] = {0, 0, -1, -1};
    static const char* const keys[4] = {
        "Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"};
    const QString info =
        Output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(Window)});
    for (const QString& line : info.split('\n', Qt::SkipEmptyParts))
        for (int k = 0; k < 4; ++k)
            if (line.trimmed().startsWith(QLatin1String(keys[k])))
                client[k] = line.trimmed().mid(int(qstrlen(keys[k]))).trimmed().toInt();
    return QRect(client[0] - frame[0], client[1] - frame[2], client[2] + frame[0] + frame[1],
                 client[3] + frame[2] + frame[3]);
}

bool TDesktop::WindowCommand(TWindowId Window, const QStringList& WmctrlArgs) const
{
    QProcess wmctrl;
    wmctrl.setProcessEnvironment(Environment());
    wmctrl.start(QStringLiteral("wmctrl"),
                 QStringList{QStringLiteral("-i"), QStringLiteral("-r"), QString::number(Window)} +
                     WmctrlArgs);
    return wmctrl.waitForFinished(10000) && wmctrl.exitCode() == 0;
}

TGameWindow FindGameWindow(const QImage& Screen)
{
    TGameWindow window;
    if (Screen.isNull()) return window;
    // The left column of the client area is background green below the menu
    // bar (the cells start at x = 7).
    for (int y = 0; y < std::min(Screen.height(), 120); ++y) {
        if (Screen.pixel(3, y) == ToRgb(clGreen) && Screen.pixel(3, y + 1) == ToRgb(clGreen)) {
            window.ClientOrigin = QPoint(0, y);
            return window;
        }
    }
    return window;
}

TGameWindow FindBoard(const QImage& Screen)
{
    TGameWindow window;
    const QRgb green = ToRgb(clGreen);
    const QRgb black = ToRgb(clBlack);
    const TPlace one = HomePlace(1);
    const TPlace two = HomePlace(2);
    // Client pixel (X, Y) of a tile is its face's top-left, black, with
    // background to the left of it and above it.
    const auto corner = [&](int X, int Y) {
        return Screen.pixel(X, Y) == black && Screen.pixel(X - 1, Y) == green &&
               Screen.pixel(X, Y - 1) == green && Screen.pixel(X + 79, Y) == black &&
               Screen.pixel(X + 80, Y) == green;
    };
    for (int y = 0; y + two.Y + 1 < Screen.height(); ++y)
        for (int x = 0; x + two.X + 81 < Screen.width(); ++x)
            if (Screen.pixel(x, y) == green && corner(x + one.X, y + one.Y) &&
                corner(x + two.X, y + two.Y)) {
                window.ClientOrigin = QPoint(x, y);
                return window;
            }
    return window;
}

QRgb ClientPixel(const QImage& Screen, const TGameWindow& Window, int X, int Y)
{
    return Screen.pixel(Window.ClientOrigin.x() + X, Window.ClientOrigin.y() + Y);
}

std::array<int, 32> ReadCells(const QImage& Screen, const TGameWindow& Window)
{
    std::array<int, 32> cells{};
    static const QPoint spots[] = {{8, 8}, {20, 8}, {32, 8}, {20, 20}, {8, 32}, {20, 32}, {32, 32}};
    for (int i = 1; i <= CellCount; ++i) {
        const TPlace p = HomePlace(i);
        if (ClientPixel(Screen, Window, p.X + 40, p.Y + 20) != ToRgb(clWhite)) {
            cells[i] = EmptyCell;
            continue;
        }
        int halves[2] = {0, 0};
        for (int h = 0; h < 2; ++h)
            for (const QPoint& s : spots)
                halves[h] += ClientPixel(Screen, Window, p.X + 40 * h + s.x(), p.Y + s.y()) ==
                             ToRgb(clWhite);
        cells[i] = 10 * halves[0] + halves[1];
    }
    return cells;
}
