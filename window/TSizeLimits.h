#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

#include "WindowManager.h"

#include <cstdint>
#include <functional>

class QWidget;

// Holds a top-level window's outer size (decoration included) within limits in
// every state, and places it by its outer rectangle. Qt limits and places the
// inside of the decoration, and a window manager gives each state a decoration
// of its own (a maximised window often loses its borders), so the limits follow
// the decoration of the state the window is in, and change whenever the window
// manager changes it.
class TSizeLimits : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    TSizeLimits(QWidget* Window, QSize MinOuter, QSize MaxOuter);
    ~TSizeLimits() override;

    // The outer rectangle as the window system has it now.
    QRect Outer() const;
    // The window stands by its decoration's corner at Place's and is no
    // larger than Place, as the X server has it: Qt keeps the widget within
    // its limits where a window manager makes the window larger.
    bool StandsWithin(const QRect& Place) const;
    void Apply();
    // Places the decoration's corner at Outer's and sizes the window so that
    // its decoration, as the window manager gives or will give it, fits Outer.
    void PlaceOuter(const QRect& Outer);
    // Places the window so in the normal state, and again whenever the window
    // manager changes its decoration there (one that comes late, or the normal
    // one after a maximised one) or moves it while it settles, until the
    // window is maximised again.
    void HoldOuter(const QRect& Outer);
    // Sizes the window, before it is shown, by the decoration (in the
    // screen's pixels) a window manager that tells its own only once it shows
    // the window is assumed to give, and puts the decoration's corner at
    // Outer's: the window manager keeps that corner where asked.
    void PlaceByAssumedDecoration(const QRect& Outer, const QMargins& Assumed);
    const TWindowManager& WindowManager() const { return Manager; }
    // Runs Show once the window manager has told the decoration it will give
    // the window in the normal state, so that the window can be placed by its
    // outer rectangle before it is ever shown. Asks only a window manager
    // known to answer; otherwise Show runs once a shown window's decoration
    // is reported, and at once where none can come.
    void WhenDecorationKnown(std::function<void()> Show);
    // Runs Show once the window manager has told the decoration it will give
    // the window maximised, so that the limits of a window shown maximised
    // hold it from its first frame; at once where none is asked for.
    void WhenMaximisedDecorationKnown(std::function<void()> Show);
    // The decoration has been reported for the window.
    bool DecorationKnown() const;

  signals:
    // Another window manager has taken the screen: WindowManager() names it.
    void WindowManagerChanged();
    // The window manager has made the window larger than its limits; Qt is
    // not told, and draws nothing there.
    void SizedPastLimits();

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr* Result) override;

  private:
    QMargins Decoration() const;
    // On X11 at a scale: the limits and places in the screen's own pixels.
    bool Scaled() const;
    QMargins DeviceDecoration() const;
    QSize DeviceSize(QSize Logical) const;
    // A logical rectangle in the screen's pixels, rounded once.
    QRect DeviceRect(const QRect& Logical) const;
    // The outer rectangle in the screen's pixels, as the X server has it now,
    // around the decoration given.
    QRect DeviceOuter(const QMargins& Decoration) const;
    // True where Qt's own hints had to be replaced. ByInside: the window is
    // to be placed by its inside's corner next (static gravity).
    bool SendDeviceLimits(bool ByInside = false);
    // The normal bounds in screen pixels are still being settled.
    bool Settling() const;
    void SendDeviceGeometry(const QRect& Outer, const QMargins& Decoration);
    void ApplySoon();
    // Of another window than the game's: its stand-in.
    void RequestDecoration(uint32_t Of = 0);
    void TakeStandInDecoration();
    void DropStandIn();
    void RunPendingShow();
    void ReadWindowManagerSoon();
    // The window manager made the window Size (the screen's pixels) in the
    // normal state; past the limits it is asked back within them.
    void HoldWithinLimits(QSize Size);
    // Size (the screen's pixels) is larger than the window's limits allow.
    bool PastLimits(QSize Size) const;
    // A place the window is held to, asked again of the X server itself.
    void HoldAgainPastLimits();
    // The window manager still holds the window maximised.
    bool MaximisedOnServer() const;

    QWidget* Window;
    QSize MinOuter;
    QSize MaxOuter;
    TWindowManager Manager;
    bool ApplyQueued = false;
    bool ManagerReadQueued = false;
    int PastLimitRequests = 0;
    bool Reported = false;
    std::function<void()> PendingShow;
    uint32_t StandIn = 0;
    // Shown, and not yet mapped by the window manager: the decoration known
    // when shown holds until then.
    bool AwaitingMap = false;
    QMargins ShownDecoration;
    // The normal bounds, to be given in screen pixels once the window is in the normal state.
    QRect NormalTarget;
    QMargins NormalDecoration;
    QRect SettleTarget;
    QElapsedTimer SettleSince;
    QRect HeldOuter;
    QMargins HeldDecoration;
    int HeldPlacements = 0;
    QElapsedTimer HeldSince;
};
