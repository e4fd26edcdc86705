#include "TSizeLimits.h"

#include "WindowSystem.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace {

// A window manager known to answer the decoration request does so at once;
// should one not, the window is shown without it after this time.
constexpr int DecorationRequestTimeoutMs = 1000;
// A held place is not fought for against a window manager that keeps moving it.
constexpr int MaxHeldPlacements = 4;
// A window manager may still carry out requests of its own or ours, made before
// the place was held, this long after.
constexpr int HeldSettleMs = 1000;

xcb_connection_t* X11Connection()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* Connection, const char* Name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(Connection, 0, static_cast<uint16_t>(qstrlen(Name)), Name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(Connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

xcb_atom_t FrameExtentsAtom()
{
    static const xcb_atom_t atom = Atom(X11Connection(), "_NET_FRAME_EXTENTS");
    return atom;
}

} // namespace

TSizeLimits::TSizeLimits(QWidget* AWindow, QSize AMinOuter, QSize AMaxOuter)
    : QObject(AWindow), Window(AWindow), MinOuter(AMinOuter), MaxOuter(AMaxOuter),
      Manager(CurrentWindowManager())
{
    Window->installEventFilter(this);
    if (X11Connection()) QCoreApplication::instance()->installNativeEventFilter(this);
    Apply();
}

TSizeLimits::~TSizeLimits()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

QMargins TSizeLimits::Decoration() const
{
    // Qt 6.4 takes the window's parents for its decoration where the window
    // manager reports none; weston's X11 window manager reports none and
    // wraps the window in an invisible shadow, which is no decoration.
    if (X11Connection() && !Manager.ReportsDecoration()) return {};
    // The window's own answer: the widget's copy is refreshed only when the
    // window moves or resizes, not when the window manager changes the decoration.
    const QWindow* window = Window->windowHandle();
    return window ? window->frameMargins() : QMargins();
}

QRect TSizeLimits::Outer() const
{
    return Window->geometry().marginsAdded(Decoration());
}

void TSizeLimits::Apply()
{
    // A window that is not shown has no decoration yet; a window manager that
    // maximises it at once fits it to the limits without one, and the limits
    // shrink by the decoration once it is there.
    const QMargins decoration = Window->isVisible() ? Decoration() : QMargins();
    const QSize extra(decoration.left() + decoration.right(),
                      decoration.top() + decoration.bottom());
    const QSize min = MinOuter - extra;
    const QSize max = MaxOuter - extra;
    if (Window->minimumSize() != min) Window->setMinimumSize(min);
    if (Window->maximumSize() != max) {
        QWindow* window = Window->windowHandle();
        const bool shrinks = max.width() < Window->width() || max.height() < Window->height();
        if (shrinks && Window->isVisible() && window) {
            // Qt would resize the window itself, which drops the maximised
            // state, and a resize that crosses the window manager's own
            // change of state becomes the normal bounds. Told the new limit,
            // the window manager fits the window to it, and the widget takes
            // the limit once the window fits.
            window->setMaximumSize(max);
        } else {
            Window->setMaximumSize(max);
        }
    }
    SendOuterSizeLimits(Window, MaxOuter);
    if (HeldOuter.isNull()) return;
    if (Window->isMaximized()) {
        HeldOuter = QRect();
    } else if (HeldPlacements < MaxHeldPlacements &&
               (decoration != HeldDecoration ||
                (HeldSince.elapsed() < HeldSettleMs && Outer() != HeldOuter))) {
        ++HeldPlacements;
        HeldDecoration = decoration;
        Window->setGeometry(HeldOuter.marginsRemoved(decoration));
    }
}

void TSizeLimits::PlaceOuter(const QRect& AOuter)
{
    // The inside of the decoration, placed by its own corner: the widget's own
    // idea of the decoration is not there before the window is shown.
    Window->setGeometry(AOuter.marginsRemoved(Decoration()));
    Apply();
}

void TSizeLimits::HoldOuter(const QRect& AOuter)
{
    HeldOuter = QRect();
    PlaceOuter(AOuter);
    HeldOuter = AOuter;
    HeldDecoration = Decoration();
    HeldPlacements = 0;
    HeldSince.start();
}

void TSizeLimits::WhenDecorationKnown(std::function<void()> Show, bool Ask)
{
    PendingShow = std::move(Show);
    if (Reported || !X11Connection() || !Manager.Running) {
        RunPendingShow();
        return;
    }
    if (Ask) RequestDecoration();
    QTimer::singleShot(DecorationRequestTimeoutMs, this, [this] { RunPendingShow(); });
}

bool TSizeLimits::DecorationKnown() const
{
    return Reported;
}

void TSizeLimits::RequestDecoration()
{
    xcb_connection_t* connection = X11Connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(Window->winId());
    message.type = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

void TSizeLimits::RunPendingShow()
{
    if (!PendingShow) return;
    std::exchange(PendingShow, {})();
}

void TSizeLimits::ApplySoon()
{
    if (ApplyQueued) return;
    ApplyQueued = true;
    QTimer::singleShot(0, this, [this] {
        ApplyQueued = false;
        Apply();
        RunPendingShow();
    });
}

bool TSizeLimits::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Window) {
        switch (Event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange: Apply(); break;
        default: break;
        }
    }
    return QObject::eventFilter(Watched, Event);
}

bool TSizeLimits::nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*)
{
    // A window manager reports a new decoration in a property of the window
    // without moving or resizing the inside. Qt reads the property after this
    // filter, so the limits are applied once it has.
    if (EventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(Message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(Message);
    if (notify->window == Window->internalWinId() && notify->atom == FrameExtentsAtom()) {
        Reported = true;
        ApplySoon();
    }
    return false;
}
