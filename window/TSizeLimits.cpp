#include "TSizeLimits.h"

#include "WindowSystem.h"
#include "Xcb.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A window manager known to answer the decoration request does so at once;
// should one not, the window is shown without it after this time.
constexpr int DecorationRequestTimeoutMs = 1000;
// A held place is not fought for against a window manager that keeps moving it.
constexpr int MaxHeldPlacements = 4;
// A window manager may still carry out requests of its own or ours, made before
// the place was held, this long after.
constexpr int HeldSettleMs = 1000;
// A restore's own changes of decoration and limits follow it within this time.
constexpr int RestoreSettleMs = 2000;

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
    if (X11Connection()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        // A window manager that takes the screen names itself on the root.
        WatchRoot(XCB_EVENT_MASK_PROPERTY_CHANGE);
    }
    Apply();
}

TSizeLimits::~TSizeLimits()
{
    if (StandIn) DropStandIn();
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
    if (const QMargins server = CompositorDecoration(Window); !server.isNull()) return server;
    return window ? window->frameMargins() : QMargins();
}

QRect TSizeLimits::Outer() const
{
    return Window->geometry().marginsAdded(Decoration());
}

bool TSizeLimits::StandsWithin(const QRect& Place) const
{
    QRect outer = Outer();
    QRect place = Place;
    if (X11Connection() && Window->windowHandle()) {
        outer = DeviceOuter(DeviceDecoration());
        place = DeviceRect(Place);
    }
    return outer.topLeft() == place.topLeft() && outer.width() <= place.width() &&
           outer.height() <= place.height();
}

void TSizeLimits::Apply()
{
    // A window that is not shown has no decoration yet; a window manager that
    // maximises it at once fits it to the limits without one, and the limits
    // shrink by the decoration once it is there.
    // A window manager may report decorations of its own while it takes the
    // window on (openbox reports one with a bottom handle first): the one it
    // gives is the one reported once it maps the window.
    const QMargins decoration =
        !Window->isVisible() ? QMargins() : (AwaitingMap ? ShownDecoration : Decoration());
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
    // Qt gives its own hints with every change of the limits, and a window
    // manager (openbox) refits the window to them before it sees ours: a
    // restore still settling is asked for again after them.
    if (SendDeviceLimits() && Settling()) SendDeviceGeometry(SettleTarget, NormalDecoration);
    if (HeldOuter.isNull()) return;
    if (Window->isMaximized()) {
        HeldOuter = QRect();
        return;
    }
    if (HeldPlacements >= MaxHeldPlacements) return;
    // At a scale held by the screen's pixels alone, as PlaceOuter places it.
    const bool scaled = Scaled();
    const QMargins now = scaled ? DeviceDecoration() : decoration;
    if (now != HeldDecoration ||
        (HeldSince.elapsed() < HeldSettleMs &&
         (scaled ? DeviceOuter(now) != DeviceRect(HeldOuter) : Outer() != HeldOuter))) {
        ++HeldPlacements;
        HeldDecoration = now;
        // Asked of the X server, not through Qt: Qt would take the window for
        // standing there at once, and a window manager that keeps it where it
        // is without saying so (sway's tile) would leave Qt's menus opening
        // where the window does not stand.
        if (X11Connection())
            SendDeviceGeometry(HeldOuter, now);
        else
            Window->setGeometry(HeldOuter.marginsRemoved(decoration));
        SendDeviceLimits();
    }
}

bool TSizeLimits::Scaled() const
{
    return X11Connection() && Window->windowHandle() && Window->devicePixelRatioF() != 1.0;
}

QMargins TSizeLimits::DeviceDecoration() const
{
    if (!Manager.ReportsDecoration()) return {};
    xcb_connection_t* connection = X11Connection();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(Window->internalWinId()),
                         FrameExtentsAtom(), XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    QMargins margins;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        margins = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
    }
    free(reply);
    return margins;
}

QSize TSizeLimits::DeviceSize(QSize Logical) const
{
    // Rounded once, from the designed numbers, not from a rounded inside and a
    // rounded decoration.
    const qreal ratio = Window->devicePixelRatioF();
    return QSize(qRound(Logical.width() * ratio), qRound(Logical.height() * ratio));
}

QRect TSizeLimits::DeviceRect(const QRect& Logical) const
{
    const qreal ratio = Window->devicePixelRatioF();
    return QRect(QPoint(qRound(Logical.x() * ratio), qRound(Logical.y() * ratio)),
                 DeviceSize(Logical.size()));
}

QRect TSizeLimits::DeviceOuter(const QMargins& Decoration) const
{
    xcb_connection_t* connection = X11Connection();
    const auto window = static_cast<xcb_window_t>(Window->internalWinId());
    const xcb_window_t root = X11Root();
    xcb_get_geometry_reply_t* size =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
    QRect inside;
    if (size && place) inside = QRect(place->dst_x, place->dst_y, size->width, size->height);
    std::free(size);
    std::free(place);
    return inside.marginsAdded(Decoration);
}

bool TSizeLimits::SendDeviceLimits(bool ByInside)
{
    // Qt 6.4 gives the window manager its limits as the logical inside
    // scaled, so that with the decoration, counted in the screen's pixels,
    // the outer size misses the designed one scaled by a pixel or two.
    // Unscaled, Qt's limits are exact: only the gravity may need replacing.
    const bool scaled = Scaled();
    if (!scaled && !ByInside) return false;
    xcb_connection_t* connection = X11Connection();
    const auto window = static_cast<xcb_window_t>(Window->internalWinId());
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, window, XCB_ATOM_WM_NORMAL_HINTS,
                                                XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                               nullptr);
    uint32_t hints[18] = {};
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 72)
        memcpy(hints, xcb_get_property_value(reply), sizeof hints);
    free(reply);
    // Qt's own hints unread: they are not replaced by a gravity alone.
    if (!scaled && hints[0] == 0) return false;
    // As in Apply: the decoration only once the window is shown.
    const QMargins decoration = Window->isVisible() ? DeviceDecoration() : QMargins();
    const QSize extra(decoration.left() + decoration.right(),
                      decoration.top() + decoration.bottom());
    const QSize min = DeviceSize(MinOuter) - extra;
    const QSize max = DeviceSize(MaxOuter) - extra;
    const uint32_t minMaxFlags = 16 | 32; // PMinSize, PMaxSize
    const uint32_t wanted[4] = {uint32_t(min.width()), uint32_t(min.height()),
                                uint32_t(max.width()), uint32_t(max.height())};
    // Qt 6.4 also scales the resize step of one pixel, to two at 150 %, from
    // a base of its own, so that only every other size can be had: one pixel
    // it is, which needs no base.
    const uint32_t resizeStep = 64 | 256; // PResizeInc, PBaseSize
    // Qt asks a window moved by its decoration's corner to be placed so; the
    // screen's pixels are given for the inside.
    const uint32_t gravityFlag = 512; // PWinGravity
    const bool gravityWanted =
        !ByInside || ((hints[0] & gravityFlag) && hints[17] == XCB_GRAVITY_STATIC);
    const bool limitsWanted =
        !scaled || ((hints[0] & minMaxFlags) == minMaxFlags && !(hints[0] & resizeStep) &&
                    memcmp(hints + 5, wanted, sizeof wanted) == 0);
    if (limitsWanted && gravityWanted) return false;
    if (!limitsWanted) {
        hints[0] = (hints[0] | minMaxFlags) & ~resizeStep;
        memcpy(hints + 5, wanted, sizeof wanted);
    }
    if (!gravityWanted) {
        hints[0] |= gravityFlag;
        hints[17] = XCB_GRAVITY_STATIC;
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    xcb_flush(connection);
    return true;
}

bool TSizeLimits::Settling() const
{
    return !SettleTarget.isNull() && SettleSince.elapsed() < RestoreSettleMs &&
           !Window->isMaximized();
}

void TSizeLimits::SendDeviceGeometry(const QRect& AOuter, const QMargins& Decoration)
{
    // As with the limits: the outer rectangle scaled, rounded once.
    if (!X11Connection() || !Window->windowHandle()) return;
    const QRect inside = DeviceRect(AOuter).marginsRemoved(Decoration);
    // Qt may have given its own hints again meanwhile; the window manager
    // fits the size to the hints it has when it takes the request.
    SendDeviceLimits(true);
    const uint32_t values[] = {uint32_t(inside.x()), uint32_t(inside.y()), uint32_t(inside.width()),
                               uint32_t(inside.height())};
    xcb_connection_t* connection = X11Connection();
    xcb_configure_window(connection, static_cast<xcb_window_t>(Window->internalWinId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(connection);
}

void TSizeLimits::PlaceOuter(const QRect& AOuter)
{
    // Shown at a scale, Qt's logical numbers would move the window a pixel
    // off and the screen's pixels back: only the latter are given then.
    const bool scaled = Scaled();
    // Once shown, asked of the X server, as a held place is (see Apply).
    const bool direct = X11Connection() && Window->isVisible();
    // The inside of the decoration, placed by its own corner: the widget's own
    // idea of the decoration is not there before the window is shown.
    if (!direct) Window->setGeometry(AOuter.marginsRemoved(Decoration()));
    NormalTarget = AOuter;
    // The decoration reported now is the normal state's; a maximised one
    // may still be reported once the window is back in the normal state.
    if (scaled) NormalDecoration = DeviceDecoration();
    if (direct) SendDeviceGeometry(AOuter, scaled ? NormalDecoration : Decoration());
    Apply();
}

void TSizeLimits::PlaceByAssumedDecoration(const QRect& AOuter, const QMargins& Assumed)
{
    // Rounded up in logical pixels, so that the window is never past its limits.
    const qreal ratio = Window->devicePixelRatioF();
    const auto logical = [ratio](int Pixels) { return int(std::ceil(Pixels / ratio)); };
    Window->move(AOuter.topLeft());
    Window->resize(AOuter.size() - QSize(logical(Assumed.left() + Assumed.right()),
                                         logical(Assumed.top() + Assumed.bottom())));
}

void TSizeLimits::HoldOuter(const QRect& AOuter)
{
    HeldOuter = QRect();
    PlaceOuter(AOuter);
    HeldOuter = AOuter;
    HeldDecoration = Scaled() ? NormalDecoration : Decoration();
    HeldPlacements = 0;
    HeldSince.start();
}

void TSizeLimits::WhenDecorationKnown(std::function<void()> Show)
{
    PendingShow = std::move(Show);
    // One that reports no decoration (weston's, sway's) is never waited for,
    // nor one that answers no request before the window is shown: it
    // reports only once it manages the window.
    const bool ask = X11Connection() && Manager.AnswersDecorationRequest();
    if (Reported || !X11Connection() || !Manager.ReportsDecoration() ||
        (!ask && !Window->isVisible())) {
        RunPendingShow();
        return;
    }
    if (ask) RequestDecoration();
    QTimer::singleShot(DecorationRequestTimeoutMs, this, [this] { RunPendingShow(); });
}

void TSizeLimits::WhenMaximisedDecorationKnown(std::function<void()> Show)
{
    PendingShow = std::move(Show);
    if (!X11Connection() || !Manager.Running || !Manager.AnswersDecorationRequest()) {
        RunPendingShow();
        return;
    }
    // Asked for a stand-in of the window: a window manager answers for the
    // state a window asks to be shown in, and may place a window that asks
    // to be maximised as one (openbox does), which would take the game's
    // normal bounds. The stand-in is decorated as the window is.
    xcb_connection_t* connection = X11Connection();
    const xcb_window_t root = X11Root();
    const auto window = static_cast<xcb_window_t>(Window->winId());
    StandIn = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, StandIn, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    for (const char* name : {"_NET_WM_WINDOW_TYPE", "_MOTIF_WM_HINTS", "WM_NORMAL_HINTS"}) {
        const xcb_atom_t atom = Atom(connection, name);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
            nullptr);
        if (reply && reply->type != XCB_ATOM_NONE)
            xcb_change_property(
                connection, XCB_PROP_MODE_REPLACE, StandIn, atom, reply->type, reply->format,
                static_cast<uint32_t>(xcb_get_property_value_length(reply)) / (reply->format / 8),
                xcb_get_property_value(reply));
        free(reply);
    }
    const xcb_atom_t states[] = {Atom(connection, "_NET_WM_STATE_MAXIMIZED_VERT"),
                                 Atom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ")};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, StandIn,
                        Atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, states);
    RequestDecoration(StandIn);
    QTimer::singleShot(DecorationRequestTimeoutMs, this, [this] {
        DropStandIn();
        RunPendingShow();
    });
}

void TSizeLimits::TakeStandInDecoration()
{
    // The window's own decoration until the window manager reports it: the
    // limits of the window shown maximised follow it, through Qt's copy.
    xcb_connection_t* connection = X11Connection();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, StandIn, FrameExtentsAtom(), XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                            static_cast<xcb_window_t>(Window->winId()), FrameExtentsAtom(),
                            XCB_ATOM_CARDINAL, 32, 4, xcb_get_property_value(reply));
    else
        ApplySoon();
    free(reply);
    DropStandIn();
}

void TSizeLimits::DropStandIn()
{
    if (!StandIn) return;
    xcb_destroy_window(X11Connection(), std::exchange(StandIn, 0));
    xcb_flush(X11Connection());
}

bool TSizeLimits::DecorationKnown() const
{
    return Reported;
}

void TSizeLimits::RequestDecoration(uint32_t Of)
{
    xcb_connection_t* connection = X11Connection();
    const xcb_window_t root = X11Root();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = Of ? Of : static_cast<xcb_window_t>(Window->winId());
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

void TSizeLimits::HoldWithinLimits(QSize Size)
{
    // Qt keeps the widget at its limits and draws nothing past them, and no
    // state tells the game to fall back: the window is asked back to the
    // limits where it stands, as a drag past them stops there. Not fought
    // for against a window manager that keeps it so.
    if (!Manager.MaximisesWithoutState() || !Window->isVisible() ||
        (Window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    if (!PastLimits(Size)) {
        PastLimitRequests = 0;
        return;
    }
    if (++PastLimitRequests > MaxHeldPlacements) return;
    const QMargins decoration = Scaled() ? DeviceDecoration() : Decoration();
    const QSize max = DeviceSize(MaxOuter) - QSize(decoration.left() + decoration.right(),
                                                   decoration.top() + decoration.bottom());
    const QSize within = Size.boundedTo(max);
    const uint32_t values[] = {uint32_t(within.width()), uint32_t(within.height())};
    xcb_configure_window(X11Connection(), static_cast<xcb_window_t>(Window->internalWinId()),
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(X11Connection());
}

void TSizeLimits::HoldAgainPastLimits()
{
    // A request sent by the maximised decoration (fluxbox's has no border)
    // may be carried out only once the window is back in the normal state,
    // and so stand a border past its limits. Qt is never told of that size,
    // so its own idea of the window is already the held place and a request
    // through it would send nothing.
    if (HeldOuter.isNull() || Window->isMaximized() || HeldPlacements >= MaxHeldPlacements ||
        HeldSince.elapsed() >= HeldSettleMs || MaximisedOnServer())
        return;
    ++HeldPlacements;
    SendDeviceGeometry(HeldOuter, DeviceDecoration());
}

bool TSizeLimits::MaximisedOnServer() const
{
    // Qt's own state changes as soon as the game asks; the window manager's
    // only once it has done it.
    xcb_connection_t* connection = X11Connection();
    static const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    static const xcb_atom_t maximised[] = {Atom(connection, "_NET_WM_STATE_MAXIMIZED_VERT"),
                                           Atom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ")};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(Window->internalWinId()), state,
                         XCB_ATOM_ATOM, 0, 32),
        nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        found = std::any_of(atoms, atoms + count,
                            [](xcb_atom_t A) { return A == maximised[0] || A == maximised[1]; });
    }
    free(reply);
    return found;
}

bool TSizeLimits::PastLimits(QSize Size) const
{
    const QMargins decoration = Scaled() ? DeviceDecoration() : Decoration();
    const QSize max = DeviceSize(MaxOuter) - QSize(decoration.left() + decoration.right(),
                                                   decoration.top() + decoration.bottom());
    return Size.width() > max.width() || Size.height() > max.height();
}

void TSizeLimits::ReadWindowManagerSoon()
{
    // One that takes the screen sets several properties of the root in turn.
    if (ManagerReadQueued) return;
    ManagerReadQueued = true;
    QTimer::singleShot(0, this, [this] {
        ManagerReadQueued = false;
        TWindowManager now = CurrentWindowManager();
        // One that has ended leaves the root naming it until the next takes
        // the screen, and the window is kept as it stands meanwhile.
        if (!now.Running || now == Manager) return;
        Manager = std::move(now);
        Apply();
        emit WindowManagerChanged();
    });
}

void TSizeLimits::ApplySoon()
{
    if (ApplyQueued) return;
    ApplyQueued = true;
    QTimer::singleShot(0, this, [this] {
        ApplyQueued = false;
        Apply();
        RunPendingShow();
        // The window manager may settle the normal state after telling it,
        // and has once it reports the normal decoration.
        if (Settling()) SendDeviceGeometry(SettleTarget, NormalDecoration);
    });
}

bool TSizeLimits::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Window) {
        // Only a decoration answered before the window is shown holds: one
        // that is not (fluxbox, KWin) comes after, and the window takes it.
        if (Event->type() == QEvent::Show && X11Connection() && Reported) {
            ShownDecoration = Decoration();
            AwaitingMap = true;
        }
        switch (Event->type()) {
        case QEvent::Show:
        case QEvent::WindowStateChange: {
            Apply();
            // Qt 6.4 hands the window manager the normal bounds only as a
            // scaled logical rectangle: they are given in screen pixels once
            // the window is shown in the normal state, or restored from the
            // maximised one, and again once the window manager reports the
            // normal decoration, in case it settles the state after telling it.
            const bool restored = Event->type() == QEvent::WindowStateChange &&
                                  static_cast<QWindowStateChangeEvent*>(Event)->oldState().testFlag(
                                      Qt::WindowMaximized);
            const bool shownNormal = Event->type() == QEvent::Show && !Window->isMaximized();
            // Only the first time: later the window manager has the exact
            // bounds, or the player's own.
            if (Scaled() && !NormalTarget.isNull() && (restored || shownNormal) &&
                !Window->isMaximized() && !Window->isMinimized()) {
                SettleTarget = std::exchange(NormalTarget, {});
                SettleSince.start();
                QTimer::singleShot(0, this, [this] {
                    if (Settling()) SendDeviceGeometry(SettleTarget, NormalDecoration);
                });
            }
            break;
        }
        case QEvent::Move:
        case QEvent::Resize: Apply(); break;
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
    if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && AwaitingMap &&
        static_cast<const xcb_map_notify_event_t*>(Message)->window == Window->internalWinId()) {
        AwaitingMap = false;
        ApplySoon();
        return false;
    }
    if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
        const auto* configure = static_cast<const xcb_configure_notify_event_t*>(Message);
        if (configure->window != Window->internalWinId()) return false;
        const QSize size(configure->width, configure->height);
        HoldWithinLimits(size);
        // Told of it, Qt would draw the board's green over all of the screen
        // until the game falls back, a moment later: it keeps the window's
        // last size, and the X server shows what was there before.
        if (Manager.MaximisesPastLimits() && PastLimits(size)) {
            HoldAgainPastLimits();
            emit SizedPastLimits();
            return true;
        }
        return false;
    }
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(Message);
    static const xcb_atom_t check = Atom(X11Connection(), "_NET_SUPPORTING_WM_CHECK");
    static const xcb_atom_t supported = Atom(X11Connection(), "_NET_SUPPORTED");
    if (notify->window == X11Root() && (notify->atom == check || notify->atom == supported))
        ReadWindowManagerSoon();
    if (StandIn && notify->window == StandIn && notify->atom == FrameExtentsAtom())
        TakeStandInDecoration();
    if (notify->window == Window->internalWinId() && notify->atom == FrameExtentsAtom()) {
        Reported = true;
        ApplySoon();
    }
    return false;
}
