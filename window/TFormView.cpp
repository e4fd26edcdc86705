#include "TFormView.h"

#include "TDesktopServices.h"
#include "WindowSystem.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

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
        // One rectangle around all changes until the next paint: a region of
        // many is flushed to the window system piece by piece.
        Pending |= QRectF(from, to).toAlignedRect();
        update(Pending);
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
    Pending = QRect();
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
    const QTransform toLogical = QTransform::fromScale(1 / ratio, 1 / ratio);
    auto toDevice = [ratio](const QRect& Logical) {
        const QRectF r(Logical);
        return QRect(QPoint(static_cast<int>(std::floor(r.left() * ratio)),
                            static_cast<int>(std::floor(r.top() * ratio))),
                     QPoint(static_cast<int>(std::ceil(r.right() * ratio)) - 1,
                            static_cast<int>(std::ceil(r.bottom() * ratio)) - 1));
    };
    // A plain copy of each rectangle to be drawn, in bands of a few rows.
    // Under a clip of several rectangles, or over many rows, Qt's raster
    // engine hands the copy to threads of its pool and waits for them: slower,
    // and for ever where a thread cannot start (little address space). Each
    // clip is set in the widget's own coordinates, as Qt's clip of the region
    // is, so that at any scale the two meet to the pixel.
    for (const QRect& r : Event->region()) {
        painter.resetTransform();
        painter.setClipRect(r);
        painter.setWorldTransform(toLogical);
        const QRect area = toDevice(r);
        for (int top = area.top(); top <= area.bottom(); top += BandRows) {
            const QRect band(area.left(), top, area.width(),
                             std::min(BandRows, area.bottom() + 1 - top));
            painter.drawImage(band.topLeft(), Canvas.Image(), band);
        }
    }
    painter.setClipping(false);
    painter.setWorldTransform(toLogical);
    // The canvas covers the client area; a rounding past it is background.
    const QRegion beyond = QRegion(toDevice(Event->rect())) - QRegion(Canvas.Image().rect());
    for (const QRect& r : beyond)
        painter.fillRect(r, palette().window());
    // Only once the picture is drawn: a background set before the window is
    // mapped would be the server's first frame, all green, under the picture.
    if (std::exchange(ErasePast, false)) ErasePastWidget(window(), ToRgb(Canvas.Background()));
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
    ErasePast = true;
    Invalidate();
}

void TFormView::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::WindowStateChange) Invalidate();
}
