#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

// The game's X connection and atoms, for window/ alone: none where the
// platform is no X server (Wayland, offscreen).
xcb_connection_t* X11Connection();
// The screen the game's connection is on, the display's default one: the
// root its windows stand on and its window manager. None without a connection.
const xcb_screen_t* X11Screen();
// The root window of that screen; none without a connection.
xcb_window_t X11Root();
// Adds Mask to the events of the root window this client is told of, keeping Qt's own.
void WatchRoot(uint32_t Mask);
xcb_atom_t Atom(xcb_connection_t* Connection, const char* Name);
// A property's value as it is stored, whatever its format (0 when unset).
QByteArray PropertyBytes(xcb_connection_t* Connection, xcb_window_t Window, xcb_atom_t Name,
                         xcb_atom_t Type, uint8_t& Format);
