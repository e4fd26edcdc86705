#pragma once

#include "TCanvas.h"

#include <QWidget>

class QKeyEvent;
class QMouseEvent;
class TDesktopServices;

// What reaches a form through its client area.
class TFormEvents {
  public:
    // Draws the whole picture on the canvas again.
    virtual void OnPaint() = 0;
    virtual void OnMouseMove() = 0;
    // At the canvas pixel the button went down on.
    virtual void OnMouseDown(const QMouseEvent& Event) = 0;
    virtual void OnKeyDown(const QKeyEvent& Event) = 0;

  protected:
    ~TFormEvents() = default;
};

// The client area of a form: shows the form's canvas. Drawing done by the
// program reaches the screen as it happens; a repaint that the window system
// asks for (expose, resize, restore, maximise) first rebuilds the whole
// picture through the form's OnPaint, so that every repaint shows the state
// as it is.
//
// The canvas is drawn at the screen's device pixels and shown pixel for
// pixel; it is redrawn whole when the window's scale changes, and grows with
// the client area so that all of it is the form's own background.
class TFormView : public QWidget {
    Q_OBJECT
  public:
    TFormView(TCanvas& Canvas, TDesktopServices& Desktop, TFormEvents& Form,
              QWidget* Parent = nullptr);

    // Rebuild the picture at the next paint, as for a window-system repaint.
    void Invalidate();

    // Canvas pixels between objects that must look alike wherever they stand
    // (the board's pitch): at a fractional scale each step is rounded to whole
    // device pixels. Empty: the canvas takes the screen's scale as it is.
    QSize Lattice;
    // A canvas point in this widget's coordinates, and back: they differ
    // where the lattice rounds the scale.
    QPointF FromCanvas(const QPointF& Point) const;
    QPointF ToCanvas(const QPointF& Point) const;
    // Matches the canvas to the screen's scale and the client area's size;
    // true when it had to be redrawn. Every paint does this first.
    bool MatchScreen();

  protected:
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;

  private:
    TCanvas& Canvas;
    TDesktopServices& Desktop;
    TFormEvents& Form;
    // The smallest canvas, in canvas pixels: the size the form made it.
    QSize LeastCanvas;
    bool NeedsFormPaint = true;
    bool Painting = false;
    // The window's background and what lies past the widget, erased at the next paint.
    bool ErasePast = false;
    // What the program changed since the last paint.
    QRect Pending;
    QObject* WatchedWindow = nullptr;
};
