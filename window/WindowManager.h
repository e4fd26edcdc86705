#pragma once

#include <QMargins>
#include <QString>
#include <QStringList>

// What an X11 window manager announces of itself (the window named by the
// root's _NET_SUPPORTING_WM_CHECK, its _NET_WM_NAME, the root's _NET_SUPPORTED),
// and what the game may expect of it, read before the window is first mapped.
// What each window manager does is known here alone: placement asks only
// about what it can expect.
struct TWindowManager {
    bool Running = false;
    QString Name;
    QStringList Supported;

    // Keeps a maximised window within its size limits at the screen's
    // top-left; the others make it as large as the screen.
    bool HonoursLimitsWhenMaximised() const;
    // Answers _NET_REQUEST_FRAME_EXTENTS at once, so that the decoration is
    // known before the window is mapped.
    bool AnswersDecorationRequest() const;
    // Reports its decoration in _NET_FRAME_EXTENTS. Without it a window's
    // parents (weston's carry an invisible shadow) tell nothing about it.
    bool ReportsDecoration() const;
    // Refuses to maximise a window whose size limits are smaller than the
    // screen, from its own Maximise button and from a request alike (xfwm4).
    bool RefusesMaximisePastLimits() const;
    // Makes a maximised window as large as the screen, past its limits, for
    // the moment until the game falls back (metacity, mutter, fluxbox); not
    // one that keeps it so (a tiling one).
    bool MaximisesPastLimits() const;
    // Maximises a window from its own button past its limits without saying
    // so in _NET_WM_STATE (weston's X11 window manager).
    bool MaximisesWithoutState() const;
    // The decoration, in the screen's pixels, that one which answers no
    // request gives a window in the normal state, until it reports it: the
    // first frame is sized by it, never past the limits.
    QMargins DecorationUntilReported() const;

    bool operator==(const TWindowManager&) const = default;
};

// The window manager of the X display the application runs on; not running
// on other platforms and where none announces itself.
TWindowManager CurrentWindowManager();

// The X server is XWayland (it offers the XWAYLAND extension or names its
// screen so), which ignores a program's pointer warps.
bool XServerIsXWayland();
