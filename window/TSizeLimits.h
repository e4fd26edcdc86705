#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

// Holds a top-level window's outer size (frame included) within limits in every
// state, and places it by its outer rectangle. Qt limits and places the inside
// of the frame, and a window manager gives each state a frame of its own (a
// maximised window often loses its borders), so the limits follow the frame of
// the state the window is in, and change whenever the window manager changes it.
class TSizeLimits : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    TSizeLimits(QWidget* Window, QSize MinOuter, QSize MaxOuter);
    ~TSizeLimits() override;

    QSize FrameExtra() const { return Extra; }
    // The outer rectangle as the window system has it now.
    QRect Outer() const;
    void Apply();
    // The window manager has been told smaller limits and has yet to fit the
    // window to them.
    bool Fitting() const;
    // Places the frame's corner at Outer's and sizes the window so that its
    // frame, as the window manager gives or will give it, fits Outer.
    void PlaceOuter(const QRect& Outer);
    // Places the window so in the normal state, and again whenever the window
    // manager changes its frame there (a frame that comes late, or the normal
    // frame after a maximised one) or moves it while it settles, until the
    // window is maximised again.
    void HoldOuter(const QRect& Outer);
    // A window manager runs that may still be changing the window.
    bool Managed() const { return WindowManaged; }
    // Runs Show once the window manager has told the frame it will give the
    // window in the normal state, so that the window can be placed by its
    // outer rectangle before it is ever shown; at once where no window manager
    // tells.
    void WhenFrameKnown(std::function<void()> Show);

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr* Result) override;

  private:
    QMargins Frame() const;
    void ApplySoon();
    bool RequestFrame();
    void FrameKnown();

    QWidget* Window;
    QSize MinOuter;
    QSize MaxOuter;
    QSize Extra{-1, -1};
    bool ApplyQueued = false;
    std::function<void()> PendingShow;
    bool WindowManaged = false;
    QRect HeldOuter;
    QMargins HeldFrame;
    int HeldPlacements = 0;
    QElapsedTimer HeldSince;
};
