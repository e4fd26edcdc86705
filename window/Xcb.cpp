/*
 * Wraps blocking round trips to the X server, each request waiting for its reply, and turns a
 * failed one into a null, none or empty result.
 */
#include "Xcb.h"

#include <QGuiApplication>

#include <cstdlib>

xcb_connection_t* X11Connection()
{
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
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
