#pragma once

#include "TSizeLimits.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

// Where the main window stands and how large it is, from its first frame on:
// the state it starts in, its size limits in every state (with the window
// manager's decoration), and the place it falls back to where a window manager
// cannot hold a maximised window within its limits.
class TPlacement : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    // NormalOuter: the bounds in the normal state of a window that starts maximised.
    TPlacement(QWidget* Window, QSize MinOuter, QSize MaxOuter, QRect NormalOuter);
    ~TPlacement() override;

    // Shows the window for the first time, already in its final state and
    // place: maximised where the window manager keeps a maximised window within
    // its limits, otherwise in the normal state at the screen's top-left at the
    // largest size. Shown runs once it is.
    void ShowAtStart(std::function<void()> Shown);

    // The outer rectangle as the window system has it now.
    QRect Outer() const { return Limits->Outer(); }

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr* Result) override;

  private:
    // Where the window manager cannot keep a maximised window within the
    // limits, the window stands where a maximised one would, in the normal state.
    bool MaximisedWithinLimits() const;
    QRect FallbackOuter() const;
    void FallBack();
    // Falls back, once the event loop is free, where the window is maximised
    // past its limits.
    void FallBackSoon();
    void ShowInFallbackPlace(const std::function<void()>& Shown);
    // Where the window manager refuses to maximise the window, a request to
    // maximise it (a pager's, a task bar's) takes it to the fallback place.
    void WatchMaximiseRequests();
    // Another window manager takes the window on as it stands, state and all.
    void FollowWindowManager();

    QWidget* Window;
    QSize MinOuter;
    QSize MaxOuter;
    QRect NormalOuter;
    TSizeLimits* Limits;
    bool Started = false;
    bool FallBackPending = false;
    bool WatchingMaximiseRequests = false;
    uint32_t StateAtom = 0;
    uint32_t MaximisedAtoms[2] = {0, 0};
};
