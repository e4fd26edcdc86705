#include "CloseRequest.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

xcb_atom_t AtomOf(xcb_connection_t* Connection, const char* Name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(Connection, 0, static_cast<uint16_t>(qstrlen(Name)), Name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(Connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

TCloseRequestWatch::TCloseRequestWatch(QWidget* Owner) : Window(Owner ? Owner->window() : nullptr)
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!Window || !x11 || !x11->connection()) return;
    Protocols = AtomOf(x11->connection(), "WM_PROTOCOLS");
    DeleteWindow = AtomOf(x11->connection(), "WM_DELETE_WINDOW");
    QCoreApplication::instance()->installNativeEventFilter(this);
    Installed = true;
}

TCloseRequestWatch::~TCloseRequestWatch()
{
    if (Installed) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TCloseRequestWatch::nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*)
{
    const QWidget* window = Window.data();
    if (EventType != "xcb_generic_event_t" || !window) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(Message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* message = static_cast<const xcb_client_message_event_t*>(Message);
    if (message->format == 32 && message->type == Protocols &&
        message->data.data32[0] == DeleteWindow && message->window == window->internalWinId())
        Seen = true;
    // Qt goes on as it would: it closes a window that no dialog blocks.
    return false;
}
