#include "TFormView.h"

#include "TDesktopServices.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

TFormView::TFormView(TCanvas& ACanvas, TDesktopServices& ADesktop, QWidget* Parent)
    : QWidget(Parent), Canvas(ACanvas), Desktop(ADesktop)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a button pressed tell that the player took the mouse.
    setMouseTracking(true);
    Canvas.Changed = [this](const QRect& Area) {
        if (!Painting) update(Area);
    };
}

void TFormView::Invalidate()
{
    NeedsFormPaint = true;
    update();
}

bool TFormView::event(QEvent* Event)
{
    // Expose events reach the top-level window, not this widget: watch it.
    if (Event->type() == QEvent::Show || Event->type() == QEvent::ParentChange) {
        QWindow* handle = window()->windowHandle();
        if (handle && handle != WatchedWindow) {
            if (WatchedWindow) WatchedWindow->removeEventFilter(this);
            handle->installEventFilter(this);
            WatchedWindow = handle;
        }
        Invalidate();
    }
    // Tab and Backtab are keys of the game window, not focus moves.
    if (Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(Event);
}

bool TFormView::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == WatchedWindow && Event->type() == QEvent::Expose) Invalidate();
    return QWidget::eventFilter(Watched, Event);
}

void TFormView::paintEvent(QPaintEvent* Event)
{
    Desktop.StartupPhase("to the first paint event (expose, polish, layout)");
    if (NeedsFormPaint && OnPaint) {
        NeedsFormPaint = false;
        Painting = true;
        OnPaint();
        Painting = false;
    }
    QPainter painter(this);
    const QRect area = Event->rect();
    painter.drawImage(area.topLeft(), Canvas.Image(), area);
    // The canvas is the largest client area; anything beyond it is background.
    const QRegion beyond = QRegion(area) - QRegion(Canvas.Image().rect());
    for (const QRect& r : beyond)
        painter.fillRect(r, palette().window());
}

void TFormView::enterEvent(QEnterEvent*)
{
    // The pointer coming over the board is a move too; Wayland reports no motion with it.
    if (OnMouseMove) OnMouseMove();
}

void TFormView::mouseMoveEvent(QMouseEvent*)
{
    if (OnMouseMove) OnMouseMove();
}

void TFormView::mousePressEvent(QMouseEvent* Event)
{
    if (OnMouseDown) OnMouseDown(Event);
}

void TFormView::keyPressEvent(QKeyEvent* Event)
{
    if (OnKeyDown)
        OnKeyDown(Event);
    else
        QWidget::keyPressEvent(Event);
}

void TFormView::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    Invalidate();
}

void TFormView::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::WindowStateChange) Invalidate();
}
