#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

// The game's X connection and atoms, for window/ alone: none where the
// platform is no X server (Wayland, offscreen).
xcb_connection_t* X11Connection();
xcb_atom_t Atom(xcb_connection_t* Connection, const char* Name);
// A property's value as it is stored, whatever its format (0 when unset).
QByteArray PropertyBytes(xcb_connection_t* Connection, xcb_window_t Window, xcb_atom_t Name,
                         xcb_atom_t Type, uint8_t& Format);
