#pragma once

#include "TCanvas.h"

#include <QWidget>

#include <functional>

class TDesktopServices;

// The client area of a form: shows the form's canvas. Drawing done by the
// program reaches the screen as it happens; a repaint that the window system
// asks for (expose, resize, restore, maximise) first rebuilds the whole
// picture through OnPaint, so that every repaint shows the state as it is.
class TFormView : public QWidget {
    Q_OBJECT
  public:
    TFormView(TCanvas& Canvas, TDesktopServices& Desktop, QWidget* Parent = nullptr);

    std::function<void()> OnPaint;
    std::function<void()> OnMouseMove;
    std::function<void(QMouseEvent*)> OnMouseDown;
    std::function<void(QKeyEvent*)> OnKeyDown;

    // Rebuild the picture at the next paint, as for a window-system repaint.
    void Invalidate();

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
    bool NeedsFormPaint = true;
    bool Painting = false;
    QObject* WatchedWindow = nullptr;
};
