#include "DialogPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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
