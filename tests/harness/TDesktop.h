#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

#include <array>
#include <functional>
#include <memory>

struct xcb_connection_t;

// An X window's id as xdotool prints it.
using TWindowId = quint64;

// The limit of every end-to-end wait for something the game or a desktop
// does: met within a second on an idle machine, it stays generous on two
// cores running sanitizer builds side by side.
constexpr int WaitLimitMs = 60000;

// Who shows the game's window: the X server alone, or a Wayland compositor.
enum class TCompositor {
    None,
    // GNOME's compositor nested in the X server: it shows its output in an X
    // window there, takes the X server's input, and starts an XWayland display
    // of its own for X11 programs, as a GNOME session does.
    MutterNested,
    // The reference compositor without any screen or input; no X server.
    WestonHeadless,
    // weston's X11 back end in the X server: its output in an X window
    // there, which takes the X server's input, so Qt's drawn frame can be clicked.
    WestonNested,
    // weston's X11 back end with its XWayland display: the game as under
    // WestonXWayland, weston's frame clicked through the X server's input.
    WestonNestedXWayland,
    // weston headless with its XWayland display, where the game runs as an
    // X11 client under weston's own X11 window manager, as a weston session with
    // --xwayland offers it.
    WestonXWayland,
    // KDE's compositor nested in the X server, with its XWayland display, as
    // under MutterNested; it decorates windows with Breeze, as Plasma does.
    KWinNested,
    // The same without a decoration plugin: Wayland clients draw their own.
    KWinNestedClientDecoration,
    // The tiling compositor without any screen or input, with its XWayland
    // display as the test's X display: xdotool's input reaches X11 programs.
    // It refuses to run as root, so there it runs as nobody.
    SwayHeadless,
};

// A real X server of our own (Xvfb on a free display number) with the real
// game in it, driven by real input through xdotool and read from screenshots.
class TDesktop {
  public:
    static constexpr int ScreenWidth = 1024;
    static constexpr int ScreenHeight = 768;
    // How long a server, compositor or window manager may take to start: on
    // two cores busy with sanitizer builds of the game, many times its usual.
    static constexpr int StartLimitMs = 60000;

    // Screen: the X server's screen size, for a screen smaller than the usual one.
    // OutputScale: weston's output scale, device pixels to each of the screen's.
    // ScreenNumber: the X screen everything stands on, the last of as many
    // alike (a display of two screens where 1).
    explicit TDesktop(TCompositor ACompositor = TCompositor::None,
                      QSize Screen = QSize(ScreenWidth, ScreenHeight), int AOutputScale = 1,
                      int AScreenNumber = 0);
    ~TDesktop();
    TDesktop(const TDesktop&) = delete;
    TDesktop& operator=(const TDesktop&) = delete;

    bool Started() const { return ServerStarted && CompositorStarted; }
    QString Display() const { return DisplayName; }

    // Ends the window manager started, as a player ending it would, and
    // starts Name in its place.
    bool ReplaceWindowManager(const QString& Name);
    // Starts a window manager (openbox with its default configuration, not the
    // user's own, unless told another; i3 tiling with a bare one) and waits
    // until it manages the screen.
    bool StartWindowManager(const QString& Name = QStringLiteral("openbox"));
    // A settings file of the desktop's own (in its XDG_CONFIG_HOME), which
    // KWin and the game both read, as in a session; given before KWin starts.
    void AddSettingsFile(const QString& Name, const QByteArray& Text);
    // The X resources a session loads (xrdb), such as the Xft.dpi Plasma
    // sets; loaded as the window manager starts.
    void AddXResources(const QByteArray& Resources) { XResources += Resources; }
    // The program the compositor needs, empty when it is installed.
    static QString MissingProgram(TCompositor Compositor);
    // The game under a compositor sees WAYLAND_DISPLAY and, under mutter,
    // DISPLAY naming the XWayland display; QT_QPA_PLATFORM is not set.
    QString WaylandDisplay() const { return WaylandName; }
    QString XWaylandDisplay() const { return XWaylandName; }
    // What the compositor printed so far.
    QString CompositorLog() const;
    // The X windows on the XWayland display whose name matches NamePattern.
    QList<TWindowId> FindXWaylandWindows(const QString& NamePattern) const;

    // Starts the game in WorkDir (a fresh temporary folder unless given).
    // An ExtraEnvironment entry NAME=VALUE sets a variable, a bare NAME removes it.
    bool StartGame(const QString& Program, const QString& WorkDir = QString(),
                   const QStringList& ExtraEnvironment = {}, const QStringList& Arguments = {});
    bool GameRunning() const;
    // Set before StartGame: the game's output is kept for GameOutput instead of shown.
    bool CaptureGameOutput = false;
    QString GameOutput() const;
    void StopGame();
    QString WorkDir() const;

    QImage Screenshot() const;
    // Waits until Condition holds for a screenshot, at most TimeoutMs. On a
    // time-out the last screenshot is kept in the test's folder, and named.
    template <class TCondition>
    bool WaitFor(TCondition Condition, int TimeoutMs = WaitLimitMs) const;
    // WaitFor on the screens Grab reads, every 20 ms: for what shows only a
    // moment. The last screen is kept as WaitFor keeps it.
    template <class TCondition>
    bool WaitForScreen(TCondition Condition, int TimeoutMs = WaitLimitMs) const;

    bool Run(const QStringList& XdotoolArgs) const;
    void Click(QPoint ScreenPoint) const;
    void Key(const QString& KeyName) const;
    void Type(const QString& Text) const;

    // xdotool's standard output; empty when it fails or finds nothing.
    QString Query(const QStringList& XdotoolArgs) const;
    // The windows whose name matches NamePattern (an extended, case-sensitive
    // regular expression), only the mapped ones unless told otherwise.
    QList<TWindowId> FindWindows(const QString& NamePattern, bool OnlyVisible = true) const;
    QString WindowName(TWindowId Window) const;
    // Where the window stands on the screen and its size; without a window
    // manager there is no frame, so this is its client area.
    QRect WindowGeometry(TWindowId Window) const;
    // The window holding the keyboard focus; 0 when none could be read.
    TWindowId FocusedWindow() const;

    // What xprop prints for the window's properties (or the root window's
    // when Window is 0).
    QString Properties(TWindowId Window, const QStringList& Names) const;
    // The window's _NET_WM_STATE atoms.
    QStringList WindowStates(TWindowId Window) const;
    // The window's outer rectangle, frame included, as the window manager
    // reports the frame (_NET_FRAME_EXTENTS) around the client area.
    QRect OuterGeometry(TWindowId Window) const;
    // Runs wmctrl on the window.
    bool WindowCommand(TWindowId Window, const QStringList& WmctrlArgs) const;

    QProcessEnvironment Environment() const;
    // What the game is started with: under a compositor, a Wayland session's.
    QProcessEnvironment GameEnvironment() const;

  private:
    // Reads images until Condition holds for one, a pause between each.
    template <class TRead, class TCondition>
    bool WaitForImage(TRead Read, TCondition Condition, int TimeoutMs, int PauseMs) const;
    void KeepLastScreenshot(const QImage& Screen, int TimeoutMs) const;
    QString Output(const QString& Program, const QStringList& Args) const;
    bool StartServer();
    bool StartCompositor(const QString& Program, const QStringList& Arguments,
                         const std::function<bool()>& Ready,
                         const QStringList& ExtraEnvironment = {});
    bool StartMutter();
    bool StartKWin();
    bool StartWeston();
    bool StartSway();
    QImage WestonScreenshot() const;
    // The X server's screen read through a connection of the harness's own:
    // a screenshot program started at every look costs a twentieth of a
    // second of CPU, several times a second while a test waits. Null where
    // the server's pixels are not 32-bit BGRX.
    QImage ServerScreenshot() const;
    QImage SwayScreenshot() const;
    void StopCompositor();
    void StopWindowManager();
    QProcessEnvironment CompositorEnvironment() const;

    TCompositor Compositor;
    int OutputScale = 1;
    int ScreenNumber = 0;
    QSize ScreenSize;
    std::unique_ptr<QTemporaryDir> RuntimeDir;
    std::unique_ptr<QProcess> CompositorProcess;
    mutable QString CompositorOutput;
    mutable QString GameOutputSoFar;
    mutable int KeptScreenshots = 0;
    QString WaylandName;
    QString XWaylandName;
    QString XWaylandAuthority;
    bool CompositorStarted = true;

    QString DisplayName;
    mutable xcb_connection_t* ScreenConnection = nullptr;
    mutable int ScreenIndex = 0;
    QProcess Server;
    std::unique_ptr<QTemporaryFile> ServerLog;
    QProcess WindowManager;
    std::unique_ptr<QTemporaryFile> WindowManagerLog;
    // A window manager's or compositor's own settings, not the user's.
    std::unique_ptr<QTemporaryDir> DesktopConfig;
    QList<std::pair<QString, QByteArray>> SettingsFiles;
    QByteArray XResources;
    // The desktop's settings folder, made with its settings files in it.
    QString MakeDesktopConfig();
    std::unique_ptr<QProcess> Game;
    std::unique_ptr<QTemporaryDir> Temp;
    QString GameDir;
    bool ServerStarted = false;
    // The process group of each server, window manager, compositor and game
    // started, ended whole at the end.
    QList<qint64> Groups;
};

// The game window as seen in a screenshot, without a window manager.
struct TGameWindow {
    QPoint ClientOrigin{-1, -1}; // screen position of client pixel (0, 0)
    bool Valid() const { return ClientOrigin.x() >= 0; }
};

// Finds the client area: the window stands at the screen's top-left, the
// menu bar on top, and the client area starts at the first green row.
TGameWindow FindGameWindow(const QImage& Screen);
// Finds the client area wherever the window stands, by the corner of cell 1
// and of cell 2 on the background; any tiles in them will do.
TGameWindow FindBoard(const QImage& Screen);

QRgb ClientPixel(const QImage& Screen, const TGameWindow& Window, int X, int Y);

// The 31 cell values read from the pips drawn on screen; -1 for empty cells.
// Only valid while no cell is hidden and no frame or burst covers a cell.
std::array<int, 32> ReadCells(const QImage& Screen, const TGameWindow& Window);

QString PipstackProgram();

// The screen through this process's own connection to the X server (its
// QGuiApplication started on the desktop's display): fast enough to catch
// the quarter-second flash and burst, which a screenshot program misses.
QImage Grab();

// Starts the game and waits for the solved layout it opens with; Window then
// locates its client area.
bool StartAtHome(TDesktop& Desktop, TGameWindow& Window, const QStringList& Environment = {},
                 int TimeoutMs = WaitLimitMs);

// Polls Condition until it holds, at most TimeoutMs.
template <class TCondition> bool WaitUntil(TCondition Condition, int TimeoutMs = WaitLimitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < TimeoutMs) {
        if (Condition()) return true;
        QThread::msleep(50);
    }
    return Condition();
}

template <class TRead, class TCondition>
bool TDesktop::WaitForImage(TRead Read, TCondition Condition, int TimeoutMs, int PauseMs) const
{
    QElapsedTimer timer;
    timer.start();
    QImage screen;
    while (timer.elapsed() < TimeoutMs) {
        screen = Read();
        if (Condition(screen)) return true;
        QThread::msleep(PauseMs);
    }
    KeepLastScreenshot(screen, TimeoutMs);
    qWarning("the game %s", GameRunning() ? "runs" : "has ended");
    return false;
}

template <class TCondition> bool TDesktop::WaitFor(TCondition Condition, int TimeoutMs) const
{
    return WaitForImage([this] { return Screenshot(); }, Condition, TimeoutMs, 50);
}

template <class TCondition> bool TDesktop::WaitForScreen(TCondition Condition, int TimeoutMs) const
{
    return WaitForImage([] { return Grab(); }, Condition, TimeoutMs, 20);
}
