#pragma once

#include <QColor>
#include <QMargins>
#include <QSize>
#include <QString>

class QWidget;

// The window systems that differ for the game: where the window may stand and
// whether the pointer can be moved by the program.
enum class TWindowSystem {
    X11,      // an X server of its own: the window manager places, the pointer follows warps
    XWayland, // X11 served by a Wayland compositor, which ignores pointer warps
    Wayland,  // native Wayland: the compositor places and the pointer stays the player's
    Other,    // offscreen and the like
};

// Before the application object exists: on a Wayland desktop the game runs
// through XWayland where an X display is reachable, since only X11 lets it
// stand maximised at its exact size; native Wayland remains the fallback.
// A platform the user chose (QT_QPA_PLATFORM) is kept.
void ChooseWindowSystem();
// After the application object exists: programs the game starts (browser,
// mail program) see the user's own environment again.
void ForgetWindowSystemChoice();

TWindowSystem CurrentWindowSystem();

// On X11 all of the window past the widget's own size is Color, now and
// whenever the X server exposes it: a tiling window manager keeps the window
// at its tile, larger than the limits, where Qt keeps the widget at the size
// the program last asked for and draws nothing past it.
void ErasePastWidget(QWidget* Window, QRgb Color);

// Whether a pointer put in place by the program shows where it is on the screen.
bool PointerFollowsWarp(TWindowSystem System);

// On native Wayland the compositor is told the designed outer limits, which
// for Qt's own drawn decoration are not the client-area limits that Qt sends.
// Call after every change of the window's own size limits.
void SendOuterSizeLimits(QWidget* Window, QSize MaxOuter);

// Native Wayland, where the compositor makes a maximised window as large as the
// screen and weston ends a client whose maximised surface is smaller: when the
// screen is larger than MaxOuter, the window is shown in the normal state at
// MaxOuter and leaves a maximised state at once. Returns whether it did so.
bool ShowAtLimitInsteadOfMaximised(QWidget* Window, QSize MaxOuter);

// The part of the above that keeps the window out of a maximised state once
// it is shown, lifting the outer limit while the compositor has it maximised.
void HoldNormalState(QWidget* Window, QSize MaxOuter);

// The Wayland compositor's process name (kwin_wayland, mutter, weston...);
// empty where it cannot be read.
QString WaylandCompositorName();

// The decoration a Wayland compositor draws around Window where Qt draws none
// (KWin's Breeze, in logical pixels); none elsewhere, or where it cannot be known.
QMargins CompositorDecoration(const QWidget* Window);
