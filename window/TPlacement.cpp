#include "TPlacement.h"

#include "WindowSystem.h"
#include "Xcb.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

TPlacement::TPlacement(QWidget* AWindow, QSize AMinOuter, QSize AMaxOuter, QRect ANormalOuter)
    : QObject(AWindow), Window(AWindow), MinOuter(AMinOuter), MaxOuter(AMaxOuter),
      NormalOuter(ANormalOuter), Limits(new TSizeLimits(AWindow, AMinOuter, AMaxOuter))
{
    Window->installEventFilter(this);
    if (Limits->WindowManager().RefusesMaximisePastLimits()) WatchMaximiseRequests();
    connect(Limits, &TSizeLimits::WindowManagerChanged, this, &TPlacement::FollowWindowManager);
    // Qt is not told of that size: the state may come before or after it.
    connect(Limits, &TSizeLimits::SizedPastLimits, this, &TPlacement::FallBackSoon);
}

void TPlacement::FallBackSoon()
{
    if (!Started || FallBackPending || !Window->isMaximized() || MaximisedWithinLimits()) return;
    FallBackPending = true;
    QTimer::singleShot(0, this, [this] { FallBack(); });
}

void TPlacement::FollowWindowManager()
{
    if (Limits->WindowManager().RefusesMaximisePastLimits()) WatchMaximiseRequests();
    // Maximised where the one before kept the limits: where the new one does
    // not, the window stands where it would have at start under it. One that
    // maximises it past the limits only later is caught as the player's
    // Maximise is.
    FallBackSoon();
}

TPlacement::~TPlacement()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

void TPlacement::WatchMaximiseRequests()
{
    xcb_connection_t* connection = X11Connection();
    if (!connection || WatchingMaximiseRequests) return;
    WatchingMaximiseRequests = true;
    StateAtom = Atom(connection, "_NET_WM_STATE");
    MaximisedAtoms[0] = Atom(connection, "_NET_WM_STATE_MAXIMIZED_VERT");
    MaximisedAtoms[1] = Atom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ");
    // A request goes to the root window for the window manager, and to every
    // client that watches the root's children.
    WatchRoot(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool TPlacement::nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*)
{
    if (EventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(Message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* message = static_cast<const xcb_client_message_event_t*>(Message);
    if (message->window != Window->internalWinId() || message->type != StateAtom ||
        message->format != 32)
        return false;
    // Add or toggle: the window manager leaves the window as it is either way.
    const uint32_t* data = message->data.data32;
    const bool maximise = data[0] == 1 || data[0] == 2;
    const auto isMaximised = [this](uint32_t A) {
        return A != 0 && (A == MaximisedAtoms[0] || A == MaximisedAtoms[1]);
    };
    if (Started && maximise && (isMaximised(data[1]) || isMaximised(data[2])))
        QTimer::singleShot(0, this, [this] {
            if (!Window->isMaximized()) Limits->HoldOuter(FallbackOuter());
        });
    return false;
}

void TPlacement::ShowAtStart(std::function<void()> Shown)
{
    // There the window leaves a maximised state by itself, once the
    // compositor can take the request; a fall-back placement on top would
    // resize it while the compositor still has it maximised.
    if (ShowAtLimitInsteadOfMaximised(Window, MaxOuter)) {
        Shown();
        return;
    }
    auto done = [this, shown = std::move(Shown)] {
        Started = true;
        shown();
    };
    const TWindowManager& manager = Limits->WindowManager();
    // Off any screen (offscreen) the platform itself keeps a maximised window
    // within its limits, as the window manager does that is asked first.
    const bool platformPlaces = CurrentWindowSystem() == TWindowSystem::Other;
    if (manager.HonoursLimitsWhenMaximised() || platformPlaces) {
        Limits->WhenDecorationKnown([this, done] {
            // Placed by the decoration of the normal state, for when the
            // player restores the window.
            Limits->PlaceOuter(NormalOuter);
            Limits->WhenMaximisedDecorationKnown([this, done] {
                Window->showMaximized();
                done();
            });
        });
        return;
    }
    // Decided before the window is ever shown, so that its first frame is its
    // last: a maximised window there would stand past the limits until moved.
    if (!manager.ReportsDecoration() || manager.AnswersDecorationRequest()) {
        Limits->WhenDecorationKnown([this, done] { ShowInFallbackPlace(done); });
        return;
    }
    // A window manager that never answers the request reports the
    // decoration once it manages the window. Until then the window stands by
    // its decoration's corner (the window manager keeps that corner where
    // asked, whatever its decoration) at the size the decoration it is
    // expected to give leaves; with another decoration it takes its exact
    // size then, without moving.
    const QRect outer = FallbackOuter();
    Limits->PlaceByAssumedDecoration(outer, manager.DecorationUntilReported());
    Window->show();
    Limits->WhenDecorationKnown([this, outer] { Limits->HoldOuter(outer); });
    done();
}

void TPlacement::ShowInFallbackPlace(const std::function<void()>& Shown)
{
    // Qt asks for the place given only of a window that exists already;
    // elsewhere weston's window manager puts it where it likes.
    Window->winId();
    // These become the normal bounds too, so that a later restore keeps them;
    // only a window manager may still move the window while it settles.
    if (Limits->WindowManager().Running)
        Limits->HoldOuter(FallbackOuter());
    else
        Limits->PlaceOuter(FallbackOuter());
    Window->showNormal();
    Shown();
}

QRect TPlacement::FallbackOuter() const
{
    return QRect(Window->screen()->availableGeometry().topLeft(), MaxOuter);
}

bool TPlacement::MaximisedWithinLimits() const
{
    if (Limits->WindowManager().HonoursLimitsWhenMaximised()) return true;
    // Elsewhere the window stands where a maximised one should, or falls back there.
    return Limits->StandsWithin(FallbackOuter());
}

void TPlacement::FallBack()
{
    FallBackPending = false;
    if (!Window->isMaximized() || MaximisedWithinLimits()) return;
    Window->setWindowState(Window->windowState() & ~Qt::WindowMaximized);
    Limits->HoldOuter(FallbackOuter());
}

bool TPlacement::eventFilter(QObject* Watched, QEvent* Event)
{
    // Maximised by the player or the window manager: a window manager that
    // makes a maximised window as large as the screen states so only once it
    // has done it, and sizes it before or after; KWin keeps the size and
    // moves the window to the middle of the screen.
    if (Watched == Window && (Event->type() == QEvent::WindowStateChange ||
                              Event->type() == QEvent::Resize || Event->type() == QEvent::Move))
        FallBackSoon();
    return QObject::eventFilter(Watched, Event);
}
