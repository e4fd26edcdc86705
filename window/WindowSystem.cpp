#include "WindowSystem.h"

#include "KWinDecoration.h"
#include "WindowManager.h"
#include "Xcb.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <QFile>

#include <cmath>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool PlatformChosenHere = false;

// Takes back a maximised state as soon as Qt reports it, which is once the
// compositor has configured it: Qt 6.4.2 (Debian 12) drops a request to leave a state that
// the compositor has not yet reported. Until then the surface must match the
// maximised configuration, or weston ends the client: when Qt's own Maximise
// button asks for the state, the outer limit makes way until the window is
// back in the normal state at a size within it.
class TNormalStateHold : public QObject {
  public:
    TNormalStateHold(QWidget* AWindow, QSize AMaxOuter)
        : QObject(AWindow), Window(AWindow), MaxOuter(AMaxOuter)
    {
        Window->installEventFilter(this);
        connect(Window->windowHandle(), &QWindow::windowStateChanged, this,
                [this](Qt::WindowState State) {
                    if (State != Qt::WindowMaximized || Lifted) return;
                    Lifted = true;
                    Window->windowHandle()->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
                });
    }

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched != Window) return QObject::eventFilter(Watched, Event);
        const bool maximised = Window->windowState().testFlag(Qt::WindowMaximized);
        // weston compares a request to leave the state with the state of the
        // last committed frame, and ignores it while the maximised
        // configuration is acknowledged but not yet committed: the request
        // goes out after the next frame, which is one of the maximised size.
        if (Event->type() == QEvent::WindowStateChange && maximised) {
            LeavePending = true;
            Window->update();
        }
        if (Event->type() == QEvent::UpdateRequest && LeavePending) {
            LeavePending = false;
            QTimer::singleShot(0, this, [this] {
                if (Window->windowState().testFlag(Qt::WindowMaximized))
                    Window->setWindowState(Window->windowState() & ~Qt::WindowMaximized);
            });
        }
        // Back in the normal state within the limit, whichever comes last:
        // where the size is reported before the state (KWin), no resize follows.
        if ((Event->type() == QEvent::Resize || Event->type() == QEvent::WindowStateChange) &&
            Lifted && !maximised && Window->width() <= Window->maximumWidth() &&
            Window->height() <= Window->maximumHeight()) {
            Lifted = false;
            RestorePending = true;
            Window->update();
        }
        // mutter 43 counts the part of the attached buffer outside the window
        // geometry into the limit, so a limit sent while the maximised
        // buffer is still attached lets the window grow by the difference:
        // the limit goes out once a frame of the normal size has been sent.
        if (Event->type() == QEvent::UpdateRequest && RestorePending) {
            RestorePending = false;
            QTimer::singleShot(0, this, [this] {
                // Inside the compositor's own decoration, the widget's limit is the surface's.
                Window->windowHandle()->setMaximumSize(
                    CompositorDecoration(Window).isNull() ? MaxOuter : Window->maximumSize());
                Window->update();
            });
        }
        return QObject::eventFilter(Watched, Event);
    }

  private:
    QWidget* Window;
    QSize MaxOuter;
    bool Lifted = false;
    bool LeavePending = false;
    bool RestorePending = false;
};

} // namespace

void ChooseWindowSystem()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    // An ordered list: Qt takes the first plugin that starts.
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    PlatformChosenHere = true;
}

void ForgetWindowSystemChoice()
{
    if (!PlatformChosenHere) return;
    qunsetenv("QT_QPA_PLATFORM");
    PlatformChosenHere = false;
}

TWindowSystem CurrentWindowSystem()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) return TWindowSystem::Wayland;
    if (platform != QLatin1String("xcb")) return TWindowSystem::Other;
    // The X server itself tells: WAYLAND_DISPLAY is also set for a nested X
    // server or a remote desktop started from a Wayland session.
    return XServerIsXWayland() ? TWindowSystem::XWayland : TWindowSystem::X11;
}

void ErasePastWidget(QWidget* Window, QRgb Color)
{
    // Offscreen offers the X11 interface too, with no connection and no X windows.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !Window->windowHandle()) return;
    xcb_connection_t* connection = X11Connection();
    if (!connection) return;
    // The X server erases what it exposes (a closed dialog's place) with the
    // window's background; the game's window has the screen's 24-bit
    // true-colour visual.
    const auto window = static_cast<xcb_window_t>(Window->winId());
    // Where the window manager makes the window larger only for the moment
    // of a Maximise, the X server erases nothing, and what was there stays
    // until the window falls back.
    if (CurrentWindowManager().MaximisesPastLimits()) {
        const uint32_t none = XCB_BACK_PIXMAP_NONE;
        xcb_change_window_attributes(connection, window, XCB_CW_BACK_PIXMAP, &none);
        xcb_flush(connection);
        return;
    }
    const uint32_t pixel = Color & 0xFFFFFFu;
    xcb_change_window_attributes(connection, window, XCB_CW_BACK_PIXEL, &pixel);
    // Nothing is exposed where the window kept its size and the widget shrank,
    // nor ever under XWayland, whose windows keep their contents: what was
    // drawn there at a larger size stays until erased. A width or height of 0
    // reaches the window's edge.
    const double ratio = Window->devicePixelRatioF();
    const auto width = static_cast<int16_t>(std::ceil(Window->width() * ratio));
    const auto height = static_cast<int16_t>(std::ceil(Window->height() * ratio));
    xcb_clear_area(connection, 0, window, width, 0, 0, 0);
    xcb_clear_area(connection, 0, window, 0, height, 0, 0);
    xcb_flush(connection);
}

bool PointerFollowsWarp(TWindowSystem System)
{
    return System != TWindowSystem::XWayland && System != TWindowSystem::Wayland;
}

void SendOuterSizeLimits(QWidget* Window, QSize MaxOuter)
{
    // Qt 6.4.2 (Debian 12) sends the window's own limits, which hold its client area, while
    // the compositor applies them to the outer size, Qt's decoration included. The
    // compositor never offers more than the outer limit, so the client area
    // stays within the widget's own limit. The minimum needs nothing: Qt holds
    // the client area to it, which gives the designed outer minimum.
    // A matter of Qt's Wayland plugin itself, whatever window system the game is told it has.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
    // Under a decoration of the compositor's own, the widget's limit already
    // leaves room for it.
    if (!CompositorDecoration(Window).isNull()) return;
    // Only over the client-area limit that the widget has just handed its window.
    QWindow* window = Window->windowHandle();
    if (window && window->maximumSize() == Window->maximumSize()) window->setMaximumSize(MaxOuter);
}

void HoldNormalState(QWidget* Window, QSize MaxOuter)
{
    new TNormalStateHold(Window, MaxOuter);
}

bool ShowAtLimitInsteadOfMaximised(QWidget* Window, QSize MaxOuter)
{
    if (CurrentWindowSystem() != TWindowSystem::Wayland) return false;
    const QSize area = Window->screen()->availableSize();
    if (area.width() <= MaxOuter.width() && area.height() <= MaxOuter.height()) return false;
    Window->show();
    HoldNormalState(Window, MaxOuter);
    // Qt's own decoration is known once the window is shown; its size limits follow the resize.
    const QMargins server = CompositorDecoration(Window);
    Window->resize(MaxOuter - (Window->frameGeometry().size() - Window->geometry().size()) -
                   QSize(server.left() + server.right(), server.top() + server.bottom()));
    return true;
}

QString WaylandCompositorName()
{
    // Wayland names no compositor: the process at the other end of its
    // socket does, as a window manager's _NET_WM_NAME does on X11.
    const QString display = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    const QString path =
        display.startsWith('/') ? display : qEnvironmentVariable("XDG_RUNTIME_DIR") + '/' + display;
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.size() >= qsizetype(sizeof address.sun_path)) return {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return {};
    ucred peer{};
    socklen_t length = sizeof peer;
    const bool known =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid > 0;
    ::close(socket);
    if (!known) return {};
    QFile comm(QStringLiteral("/proc/%1/comm").arg(peer.pid));
    if (!comm.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(comm.readAll()).trimmed();
}

QMargins CompositorDecoration(const QWidget* Window)
{
    // Qt 6.4 asks for the compositor's decoration (xdg-decoration) and draws
    // none of its own where it is given; the protocol tells no size. KWin's
    // Breeze is reckoned from KWin's settings, as on X11.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return {};
    const QWindow* window = Window->windowHandle();
    if (!window || !window->frameMargins().isNull()) return {};
    static const QMargins kwin = WaylandCompositorName() == QLatin1String("kwin_wayland")
                                     ? KWinDecoration().value_or(QMargins())
                                     : QMargins();
    return kwin;
}
