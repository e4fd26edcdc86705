#include "Xcb.h"

#include <QGuiApplication>

#include <cstdlib>

xcb_connection_t* X11Connection()
{
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

const xcb_screen_t* X11Screen()
{
    xcb_connection_t* connection = X11Connection();
    if (!connection) return nullptr;
    // Qt connects to the display the environment names, and xcb tells no
    // connection's screen afterwards: its number is read from the same name.
    static const xcb_connection_t* parsedFor = nullptr;
    static int number = 0;
    if (parsedFor != connection) {
        char* host = nullptr;
        int display = 0;
        if (!xcb_parse_display(nullptr, &host, &display, &number)) number = 0;
        std::free(host);
        parsedFor = connection;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < number && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    return screens.data;
}

xcb_window_t X11Root()
{
    const xcb_screen_t* screen = X11Screen();
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

void WatchRoot(uint32_t Mask)
{
    xcb_connection_t* connection = X11Connection();
    if (!connection) return;
    const xcb_window_t root = X11Root();
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, root), nullptr);
    const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | Mask;
    std::free(attributes);
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

xcb_atom_t Atom(xcb_connection_t* Connection, const char* Name)
{
    // The 0 asks the server to create a name it doesn't know, so none comes back only on failure.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        Connection, xcb_intern_atom(Connection, 0, static_cast<uint16_t>(qstrlen(Name)), Name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

QByteArray PropertyBytes(xcb_connection_t* Connection, xcb_window_t Window, xcb_atom_t Name,
                         xcb_atom_t Type, uint8_t& Format)
{
    // The length counts 4-byte units: at most 16384 bytes, or 4096 atoms, are read, and the rest
    // is cut off. A property of another type gives its own format but no bytes, so check the size
    // too.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        Connection, xcb_get_property(Connection, 0, Window, Name, Type, 0, 4096), nullptr);
    QByteArray bytes;
    Format = 0;
    if (reply) {
        Format = reply->format;
        // The value's length is in bytes already, whatever the format.
        bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    }
    std::free(reply);
    return bytes;
}
