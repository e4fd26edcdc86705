#pragma once

#include <QObject>
#include <QSize>

class QWidget;

// Holds a top-level window's outer size (frame included) within limits in every
// state. Qt limits the inside of the frame, so the frame that the window system
// reports is taken off the limits whenever it becomes known or changes.
class TSizeLimits : public QObject {
    Q_OBJECT
  public:
    TSizeLimits(QWidget* Window, QSize MinOuter, QSize MaxOuter);

    QSize FrameExtra() const { return Extra; }
    void Apply();

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

  private:
    QWidget* Window;
    QSize MinOuter;
    QSize MaxOuter;
    QSize Extra{-1, -1};
};
