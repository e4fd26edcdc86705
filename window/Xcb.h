#pragma once

#include <xcb/xcb.h>

// The game's X connection and atoms, for window/ alone: none where the
// platform is no X server (Wayland, offscreen).
xcb_connection_t* X11Connection();
xcb_atom_t Atom(xcb_connection_t* Connection, const char* Name);
