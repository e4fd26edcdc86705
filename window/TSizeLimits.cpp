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

// A window manager answers a frame request at once; one that does not within
// this time gets the window without it.
constexpr int FrameRequestTimeoutMs = 1000;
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

// The 32-bit items of a property of Window, empty when it is not set.
QList<uint32_t> Property(xcb_connection_t* Connection, xcb_window_t Window, xcb_atom_t Name,
                         xcb_atom_t Type)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(Connection, 0, Window, Name, Type, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(Connection, cookie, nullptr);
    QList<uint32_t> items;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        items = QList<uint32_t>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return items;
}

xcb_atom_t FrameExtentsAtom()
{
    static const xcb_atom_t atom = Atom(X11Connection(), "_NET_FRAME_EXTENTS");
    return atom;
}

} // namespace

TSizeLimits::TSizeLimits(QWidget* AWindow, QSize AMinOuter, QSize AMaxOuter)
    : QObject(AWindow), Window(AWindow), MinOuter(AMinOuter), MaxOuter(AMaxOuter)
{
    Window->installEventFilter(this);
    if (X11Connection()) QCoreApplication::instance()->installNativeEventFilter(this);
    Apply();
}

TSizeLimits::~TSizeLimits()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

QMargins TSizeLimits::Frame() const
{
    // The window's own answer: the widget's copy is refreshed only when the
    // window moves or resizes, not when the window manager changes the frame.
    const QWindow* window = Window->windowHandle();
    return window ? window->frameMargins() : QMargins();
}

QRect TSizeLimits::Outer() const
{
    return Window->geometry().marginsAdded(Frame());
}

void TSizeLimits::Apply()
{
    // A window that is not shown has no frame yet; a window manager that
    // maximises it at once fits it to the limits without a frame, and the
    // limits shrink by the frame once it is there.
    const QMargins frame = Window->isVisible() ? Frame() : QMargins();
    Extra = QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize min = MinOuter - Extra;
    const QSize max = MaxOuter - Extra;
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
               (frame != HeldFrame ||
                (HeldSince.elapsed() < HeldSettleMs && Outer() != HeldOuter))) {
        ++HeldPlacements;
        HeldFrame = frame;
        Window->setGeometry(HeldOuter.marginsRemoved(frame));
    }
}

bool TSizeLimits::Fitting() const
{
    return Window->maximumSize() != MaxOuter - Extra;
}

void TSizeLimits::PlaceOuter(const QRect& AOuter)
{
    // The inside of the frame, placed by its own corner: the widget's own idea
    // of the frame is not there before the window is shown.
    Window->setGeometry(AOuter.marginsRemoved(Frame()));
    Apply();
}

void TSizeLimits::HoldOuter(const QRect& AOuter)
{
    HeldOuter = QRect();
    PlaceOuter(AOuter);
    HeldOuter = AOuter;
    HeldFrame = Frame();
    HeldPlacements = 0;
    HeldSince.start();
}

void TSizeLimits::WhenFrameKnown(std::function<void()> Show)
{
    PendingShow = std::move(Show);
    if (!RequestFrame()) {
        FrameKnown();
        return;
    }
    QTimer::singleShot(FrameRequestTimeoutMs, this, [this] { FrameKnown(); });
}

bool TSizeLimits::RequestFrame()
{
    // Only a running window manager that offers it answers the request
    // (_NET_REQUEST_FRAME_EXTENTS).
    xcb_connection_t* connection = X11Connection();
    if (!connection) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const QList<uint32_t> check =
        Property(connection, root, Atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.isEmpty() || check[0] == XCB_WINDOW_NONE) return false;
    WindowManaged = true;
    const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    if (!Property(connection, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM)
             .contains(request))
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(Window->winId());
    message.type = request;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}

void TSizeLimits::FrameKnown()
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
        if (PendingShow && !Frame().isNull()) FrameKnown();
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
    // A window manager reports a new frame in a property of the window without
    // moving or resizing the inside. Qt reads the property after this filter,
    // so the limits are applied once it has.
    if (EventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(Message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(Message);
    if (notify->window == Window->internalWinId() && notify->atom == FrameExtentsAtom())
        ApplySoon();
    return false;
}
