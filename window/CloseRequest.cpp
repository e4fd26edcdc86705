/*
 * Notes whether the window manager sent a close request to the owner's window. The constructor
 * looks up the two atoms that identify such a message and joins Qt's native event filters; the
 * filter then only observes, and once Seen is set it stays set for the life of the watch.
 */
#include "CloseRequest.h"

#include "Xcb.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

TCloseRequestWatch::TCloseRequestWatch(QWidget* Owner) : Window(Owner ? Owner->window() : nullptr)
{
    xcb_connection_t* connection = X11Connection();
    if (!Window || !connection) return;
    Protocols = Atom(connection, "WM_PROTOCOLS");
    DeleteWindow = Atom(connection, "WM_DELETE_WINDOW");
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
    // Window is a QPointer, so it reads as null once the widget is gone.
    if (EventType != "xcb_generic_event_t" || !window) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(Message);
    // The top bit marks events sent by another client, as these messages are, so it is masked off.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* message = static_cast<const xcb_client_message_event_t*>(Message);
    if (message->format == 32 && message->type == Protocols &&
        message->data.data32[0] == DeleteWindow && message->window == window->internalWinId())
        Seen = true;
    // Qt goes on as it would: it closes a window that no dialog blocks.
    return false;
}
