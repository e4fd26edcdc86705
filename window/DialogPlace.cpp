#include "DialogPlace.h"

#include "WindowManager.h"
#include "Xcb.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstdlib>

namespace {

// The start of an outer extent Size centred on the area from Start of extent
// Area; when it does not fit, the part from KeepFrom to KeepTo (outer
// coordinates) stays inside, with as much as can be of the part before it.
int Centred(int Start, int Area, int Size, int KeepFrom, int KeepTo)
{
    if (Size <= Area) return Start + (Area - Size) / 2;
    int at = Start;
    if (at + KeepTo > Start + Area) at = Start + Area - KeepTo;
    if (at + KeepFrom < Start) at = Start - KeepFrom;
    return at;
}

// The outer top-left of a shown window. Where the window manager reports no
// decoration, Qt takes the window's parents for one (weston's frame window,
// its invisible shadow included) and keeps the place it asked for, not the
// one it was given: the X server has the client area, which is then the
// whole window, as the game's placement takes it.
QPoint OuterTopLeft(const QWidget& Window)
{
    xcb_connection_t* connection = X11Connection();
    if (!connection || !Window.windowHandle() || CurrentWindowManager().ReportsDecoration())
        return Window.frameGeometry().topLeft();
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, static_cast<xcb_window_t>(Window.internalWinId()),
                                  X11Root(), 0, 0),
        nullptr);
    if (!reply) return Window.frameGeometry().topLeft();
    const qreal ratio = Window.devicePixelRatioF();
    const QPoint at(qRound(reply->dst_x / ratio), qRound(reply->dst_y / ratio));
    std::free(reply);
    return at;
}

} // namespace

void CentreOnScreen(QWidget& Dialog, const QRect& Keep)
{
    const QWidget* owner = Dialog.parentWidget() ? Dialog.parentWidget()->window() : nullptr;
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // Until the dialog has been shown its frame is unknown; the owner's is the best guess.
    QSize frame = Dialog.frameGeometry().size() - Dialog.size();
    QPoint inside = Dialog.geometry().topLeft() - Dialog.frameGeometry().topLeft();
    if (frame.isEmpty() && owner && owner->isVisible()) {
        frame = owner->frameGeometry().size() - owner->size();
        inside = owner->geometry().topLeft() - owner->frameGeometry().topLeft();
    }
    const QSize outer = Dialog.size() + frame;
    const QRect area = screen->availableGeometry();
    const QRect keep = Keep.translated(inside);
    Dialog.move(Centred(area.x(), area.width(), outer.width(), keep.left(), keep.right() + 1),
                Centred(area.y(), area.height(), outer.height(), keep.top(), keep.bottom() + 1));
}

void PlaceInside(QWidget& Window, const QWidget& Owner, QPoint Offset)
{
    Window.move(OuterTopLeft(Owner) + Offset);
}
