#include "TFormView.h"

#include "TDesktopServices.h"
#include "WindowSystem.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {
// Rows drawn at a time: fewer than Qt's raster engine splits among threads.
constexpr int BandRows = 64;
} // namespace

TFormView::TFormView(TCanvas& ACanvas, TDesktopServices& ADesktop, TFormEvents& AForm,
                     QWidget* Parent)
    : QWidget(Parent), Canvas(ACanvas), Desktop(ADesktop), Form(AForm), LeastCanvas(ACanvas.Size())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a button pressed tell that the player took the mouse.
    setMouseTracking(true);
    Canvas.Changed = [this](const QRect& Area) {
        if (Painting) return;
        const QPointF from = FromCanvas(Area.topLeft());
        const QPointF to = FromCanvas(Area.bottomRight() + QPoint(1, 1));
        update(QRectF(from, to).toAlignedRect());
    };
}

void TFormView::Invalidate()
{
    NeedsFormPaint = true;
    update();
}

QPointF TFormView::FromCanvas(const QPointF& Point) const
{
    const double ratio = devicePixelRatioF();
    return {Point.x() * Canvas.ScaleX() / ratio, Point.y() * Canvas.ScaleY() / ratio};
}

QPointF TFormView::ToCanvas(const QPointF& Point) const
{
    const double ratio = devicePixelRatioF();
    return {Point.x() * ratio / Canvas.ScaleX(), Point.y() * ratio / Canvas.ScaleY()};
}

bool TFormView::MatchScreen()
{
    const double ratio = devicePixelRatioF();
    const double sx = LatticeScale(ratio, Lattice.width());
    const double sy = LatticeScale(ratio, Lattice.height());
    const QSize needed(static_cast<int>(std::ceil(width() * ratio / sx)),
                       static_cast<int>(std::ceil(height() * ratio / sy)));
    const QSize size = LeastCanvas.expandedTo(needed);
    if (sx == Canvas.ScaleX() && sy == Canvas.ScaleY() && size == Canvas.Size()) return false;
    Canvas.SetScale(sx, sy);
    Canvas.Resize(size);
    NeedsFormPaint = true;
    return true;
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
    // A screen of another scale: draw the picture again at its pixels.
    if (Event->type() == QEvent::ScreenChangeInternal) Invalidate();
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
    // A new scale or a larger client area is all to be drawn again.
    if (MatchScreen()) update();
    if (NeedsFormPaint) {
        NeedsFormPaint = false;
        Painting = true;
        Form.OnPaint();
        Painting = false;
    }
    QPainter painter(this);
    const double ratio = devicePixelRatioF();
    // Rectangle by rectangle, each clipped to itself, in bands of a few rows:
    // under a clip of several rectangles, or over many rows, Qt's raster
    // engine hands the work to threads of its pool and waits for them, for
    // ever where a thread cannot start (little address space). So drawing
    // never needs another thread.
    for (const QRect& logical : Event->region()) {
        painter.setWorldTransform(QTransform());
        painter.setClipRect(logical);
        // Device pixels, one canvas pixel for one screen pixel: nothing is resampled.
        painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
        const QRectF exact(logical);
        const QRect area(QPoint(static_cast<int>(std::floor(exact.left() * ratio)),
                                static_cast<int>(std::floor(exact.top() * ratio))),
                         QPoint(static_cast<int>(std::ceil(exact.right() * ratio)) - 1,
                                static_cast<int>(std::ceil(exact.bottom() * ratio)) - 1));
        for (int top = area.top(); top <= area.bottom(); top += BandRows) {
            const QRect band(area.left(), top, area.width(),
                             std::min(BandRows, area.bottom() + 1 - top));
            painter.drawImage(band.topLeft(), Canvas.Image(), band);
        }
        // The canvas covers the client area; a rounding past it is background.
        const QRegion beyond = QRegion(area) - QRegion(Canvas.Image().rect());
        for (const QRect& r : beyond)
            painter.fillRect(r, palette().window());
    }
}

void TFormView::enterEvent(QEnterEvent*)
{
    // The pointer coming over the board is a move too; Wayland reports no motion with it.
    Form.OnMouseMove();
}

void TFormView::mouseMoveEvent(QMouseEvent*)
{
    Form.OnMouseMove();
}

void TFormView::mousePressEvent(QMouseEvent* Event)
{
    if (ToCanvas(Event->position()) == Event->position()) {
        Form.OnMouseDown(*Event);
        return;
    }
    // The form hit-tests in canvas pixels.
    QMouseEvent onCanvas(Event->type(), ToCanvas(Event->position()), Event->scenePosition(),
                         Event->globalPosition(), Event->button(), Event->buttons(),
                         Event->modifiers(), Event->pointingDevice());
    Form.OnMouseDown(onCanvas);
}

void TFormView::keyPressEvent(QKeyEvent* Event)
{
    Form.OnKeyDown(*Event);
}

void TFormView::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    ErasePastWidget(window(), ToRgb(Canvas.Background()));
    Invalidate();
}

void TFormView::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::WindowStateChange) Invalidate();
}
